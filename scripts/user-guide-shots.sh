#!/usr/bin/env bash
# Takes the pictures of docs/user-guide.md (docs/images/guide-*.png) from the
# program running on the demo database under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target user_guide_shots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
xvfb-run -a -s '-screen 0 1280x1024x24' build/tests/ui/main/user_guide_shots data "$work/run" "$work/out"
mkdir -p docs/images
for name in album map database; do
  cp "$work/out/$name.png" "docs/images/guide-$name.png"
done
echo "docs/images/guide-{album,map,database}.png written"
