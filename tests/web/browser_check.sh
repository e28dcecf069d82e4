#!/usr/bin/env bash
# Publishes the demo database with every template package of data/templates
# and looks at the albums as a browser and a validator do:
#   - headless Chromium opens the index, a photo page and the overview page at
#     390 x 844 (a phone) and 1440 x 900 (a desktop) and saves screenshots;
#     a message on the page's console (a script error) fails the check;
#   - every file a page refers to (src and href, and url() of style sheets)
#     must exist in the album: Chromium does not report missing local files;
#   - tidy reads every page: an error fails the check, warnings are shown
#     as a count.
# Usage: tests/web/browser_check.sh [BUILD_DIR]   (default: build)
# Screenshots and albums stay in BUILD_DIR/web-check for looking at.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cli="$build/src/cli/velmora-cli"

for tool in chromium tidy; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool not installed (scripts/install-deps.sh installs it)"
    exit 0
  fi
done
[[ -x "$cli" ]] || { echo "FAIL: $cli not built"; exit 1; }
params=$(ls data/*.tvweb 2>/dev/null | head -n 1 || true)
[[ -n "$params" ]] || { echo "FAIL: no parameter file (*.tvweb) for the demo in data/"; exit 1; }

out="$build/web-check"
rm -rf "$out"
mkdir -p "$out/home" "$out/source"
out=$(cd "$out" && pwd)
export VELMORA_HOME="$out/home" VELMORA_SETTINGS="$out/velmora.conf" QT_QPA_PLATFORM=offscreen
"$cli" demo "$out" >/dev/null 2>"$out/demo.log" || { cat "$out/demo.log"; echo "FAIL: velmora-cli demo"; exit 1; }
db="$out/Velmora demo"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The demo's parameters with another package, an empty source folder (so
# only the package's templates count) and the overview page among the
# additional pages.
make_params() {
  local name=$1
  awk -v name="$name" -v src="$out/source" '
    /<template>/    { sub(/<template>.*<\/template>/, "<template>" name "</template>") }
    /<templatedir>/ { sub(/<templatedir>.*<\/templatedir>/, "<templatedir>" src "</templatedir>") }
    /<addhtmlfiles/ { print "<addhtmlfiles nrfiles=\"2\">"; print "index.html=template_toc.html"
                      print "overview.html=template_overview.html"; skip = 1; next }
    skip && /<\/addhtmlfiles>/ { skip = 0 }
    !skip { print }' "$params"
}

# Local files that the page (or style sheet) $1 refers to and that are missing.
missing_references() {
  local file=$1 dir
  dir=$(dirname "$file")
  { grep -oiE '(src|href)="[^"]*"' "$file" | sed -E 's/^[^"]*"//; s/"$//' || true
    grep -oiE 'url\([^)]*\)' "$file" | sed -E 's/^url\(["'\'']?//; s/["'\'']?\)$//' || true
  } | while IFS= read -r ref; do
    case "$ref" in ''|'#'*|http:*|https:*|mailto:*|data:*|javascript:*) continue ;; esac
    ref=${ref%%#*}; ref=${ref%%\?*}; ref=${ref//%20/ }
    [[ -e "$dir/$ref" ]] || echo "$ref"
  done
}

# Opens $2 at the size $3 and saves the screenshot $1; console messages fail.
shoot() {
  local png=$1 page=$2 size=$3 log
  log="$out/chromium.log"
  timeout 120 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --no-first-run \
    --user-data-dir="$out/chromium-profile" --force-device-scale-factor=1 \
    --window-size="$size" --virtual-time-budget=3000 --enable-logging=stderr --v=0 \
    --screenshot="$png" "file://$page" >"$log" 2>&1 || true
  [[ -s "$png" ]] || fail "no screenshot of $page at $size"
  if grep -q ':CONSOLE' "$log"; then
    fail "console messages on $page:"
    grep ':CONSOLE' "$log" | sed 's/^/    /'
  fi
}

mapfile -t packages < <(find data/templates -name description.html -printf '%h\n' | sort)
[[ ${#packages[@]} -gt 0 ]] || fail "no template packages in data/templates"
for folder in "${packages[@]}"; do
  pkg=$(basename "$folder")
  title=$(tr '\n' ' ' <"$folder/description.html" | sed -nE 's/.*<title>[[:space:]]*([^<]*[^[:space:]<])[[:space:]]*<\/title>.*/\1/p')
  echo "== $pkg/$title"
  album="$out/$pkg"
  make_params "$pkg/$title" >"$out/$pkg.tvweb"
  if ! "$cli" publish "$db" --params "$out/$pkg.tvweb" --dest "$album" --templates data/templates \
      >"$out/$pkg.publish.log" 2>&1; then
    sed 's/^/    /' "$out/$pkg.publish.log"
    fail "publishing with $pkg"
    continue
  fi

  pages=("$album"/*.html)
  photo=$(ls "$album"/*.html | grep -v -e '/index.html$' -e '/overview.html$' | sed -n 2p)
  for page in "$album/index.html" "$album/overview.html" "$photo"; do
    [[ -f "$page" ]] || { fail "$pkg: page ${page:-(photo)} not written"; continue; }
    for size in 390,844 1440,900; do
      shoot "$out/$pkg-$(basename "$page" .html)-${size/,/x}.png" "$page" "$size"
    done
  done

  warnings=0
  for page in "${pages[@]}" "$album"/*.css; do
    [[ -f "$page" ]] || continue
    missing=$(missing_references "$page")
    [[ -z "$missing" ]] || fail "$(basename "$page") refers to missing files: $(echo $missing)"
    [[ "$page" == *.html ]] || continue
    set +e
    report=$(tidy -q -e -utf8 "$page" 2>&1)
    status=$?
    set -e
    if [[ $status -ge 2 ]]; then
      fail "tidy finds errors in $(basename "$page"):"
      echo "$report" | grep -i error | sed 's/^/    /'
    fi
    warnings=$((warnings + $(echo "$report" | grep -c -i warning || true)))
  done
  echo "   ${#pages[@]} pages, tidy warnings: $warnings; screenshots: $out/$pkg-*.png"
done

if [[ $failures -gt 0 ]]; then
  echo "web albums: $failures problems"
  exit 1
fi
echo "web albums: all pages load cleanly and pass tidy"
