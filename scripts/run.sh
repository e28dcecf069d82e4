#!/usr/bin/env bash
# Builds Velmora and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WITH_QT=ON >/dev/null
cmake --build build -j "$(nproc)" --target velmora
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "velmora: there is no display to show the window on." >&2
  echo "Run it under a virtual X server instead:" >&2
  echo "  xvfb-run -a -s '-screen 0 1280x1024x24' $PWD/build/src/app/velmora" >&2
  exit 1
fi
exec ./build/src/app/velmora "$@"
