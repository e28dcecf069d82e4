#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Velmora need.
# Idempotent and quiet: prints nothing when every package is already there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libturbojpeg0-dev libminizip-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
  clang-14 libfuzzer-14-dev libclang-rt-14-dev
  xvfb xauth
  ccache
  lld  # links the many test programs in a third of GNU ld's time
  libimage-exiftool-perl
  poppler-utils  # pdfinfo, pdftotext, pdftocairo: the map printout tests read the PDF pages
  proj-bin  # PROJ's "proj": the calibration accuracy test projects its maps with it
  libexpat1-dev  # GPX and KML reading
  gpsbabel  # the GPX/KML export and NMEA import comparisons
  nettle-dev  # SHA-256 of imported photo files (duplicates)
  libexiv2-dev  # positions written into exported photos (src/exiv)
  chromium tidy  # tests/web/browser_check.sh: web albums in a headless browser and the HTML validator
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
