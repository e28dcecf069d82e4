#!/usr/bin/env bash
# The project's whole gate: installs what is missing, builds everything with
# warnings as errors and runs every test, then the Qt-free libraries and their
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, then every
# fuzz target for a few seconds on its corpus. Prints the seconds of each
# stage as it ends and all of them at the end, so that a slow stage shows.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

times=()
gate_start=$SECONDS
# The figures are printed on failure too: a stage that ran out of time shows.
print_times() {
    echo "== seconds per stage"
    printf '%s\n' "${times[@]}"
    echo "total                        $((SECONDS - gate_start))s"
}
trap print_times EXIT
# quiet COMMAND...: runs the command with its standard output dropped.
quiet() { "$@" >/dev/null; }
# stage NAME COMMAND...: runs the command and notes its seconds.
stage() {
    local name=$1 start=$SECONDS
    shift
    echo "== $name"
    "$@"
    times+=("$(printf '%-28s %5ds' "$name" $((SECONDS - start)))")
    echo "-- $name: $((SECONDS - start))s"
}

stage "dependencies" ./scripts/install-deps.sh

stage "configure" quiet cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=ON \
  -DVELMORA_WITH_QT=ON -DVELMORA_TESTS=ON -DVELMORA_BENCH=ON
stage "build" cmake --build build -j "$jobs"
stage "test" ctest --test-dir build -j "$jobs" --timeout 600
if command -v chromium >/dev/null; then
  stage "web albums in a browser" ./tests/web/browser_check.sh build
else
  echo "skipped: chromium not installed (web albums in a browser)"
fi

stage "sanitizers: configure" quiet cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DVELMORA_WITH_QT=OFF -DVELMORA_BENCH=OFF -DVELMORA_WERROR=ON \
  -DCMAKE_CXX_FLAGS="-O1 -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
stage "sanitizers: build" cmake --build build-asan -j "$jobs"
stage "sanitizers: test" env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --timeout 900

# A short run per target here (24 targets: the whole gate stays near 30 minutes
# on a fresh 2-core machine); FUZZ_SECONDS=300 ./scripts/fuzz.sh fuzzes deeply.
stage "fuzzing" env FUZZ_SECONDS="${FUZZ_SECONDS:-5}" ./scripts/fuzz.sh

echo "== all passed"
