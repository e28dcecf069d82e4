#!/usr/bin/env bash
# The project's whole gate: installs what is missing, builds everything with
# warnings as errors and runs every test, then the Qt-free libraries and their
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, then every
# fuzz target for a few seconds on its corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=ON \
  -DVELMORA_WITH_QT=ON -DVELMORA_TESTS=ON -DVELMORA_BENCH=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --timeout 600

echo "== sanitizers"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_WITH_QT=OFF \
  -DVELMORA_BENCH=OFF -DVELMORA_WERROR=ON \
  -DCMAKE_CXX_FLAGS="-O1 -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --timeout 900

echo "== fuzzing"
./scripts/fuzz.sh
echo "== all passed"
