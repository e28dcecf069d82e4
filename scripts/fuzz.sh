#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ and runs every one of them
# (build-fuzz/fuzz/*_fuzz) for a short while on a working copy of its seed
# corpus fuzz/corpus/<name without _fuzz>/. Crash inputs land in
# build-fuzz/fuzz-artifacts/<target>/, each target's log beside them
# (<target>.log). Exits non-zero when a target fails.
#
#   FUZZ_SECONDS   seconds per target (default 20)
#   FUZZ_BUILD_DIR build folder (default build-fuzz in the repository)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-20}

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORA_WITH_QT=OFF -DVELMORA_FUZZ=ON >/dev/null
build_start=$SECONDS
# Only the fuzz targets and the libraries they link: the rest of the tree is
# built and tested by the other stages of the gate.
ninja -C "$build" -j "$(nproc)" fuzzers
echo "-- fuzz targets built: $((SECONDS - build_start))s"

# The targets run inside the build folder: libFuzzer writes files of its own
# into the current folder (fuzz-N.log with -jobs), and they belong to the
# build, never to the repository.
build=$(cd "$build" && pwd)
cd "$build"
status=0
found=0
for target in "$build"/fuzz/*_fuzz; do
    [[ -f $target && -x $target ]] || continue
    found=1
    name=$(basename "$target")
    corpus=${name%_fuzz}
    # The working corpus keeps what earlier runs found; the seeds are added
    # anew so that the repository's folder is never written.
    work=$build/corpus-work/$corpus
    artifacts=$build/fuzz-artifacts/$name
    mkdir -p "$work" "$artifacts"
    if [[ -d $root/fuzz/corpus/$corpus ]]; then
        cp -R "$root/fuzz/corpus/$corpus/." "$work/"
    else
        echo "note: $name has no seed corpus (fuzz/corpus/$corpus/)"
    fi
    log=$build/fuzz-artifacts/$name.log
    echo "== $name: ${seconds}s on $work"
    if "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -artifact_prefix="$artifacts/" -print_final_stats=1 "$work" >"$log" 2>&1; then
        grep -E '^stat::number_of_executed_units|^Done' "$log" || true
    else
        status=1
        echo "!! $name failed; log: $log; inputs in $artifacts/"
        grep -E 'ERROR|SUMMARY|invariant violated|Test unit written' "$log" | head -n 20 || true
    fi
done

if [[ $found -eq 0 ]]; then
    echo "no fuzz targets in $build/fuzz" >&2
    exit 1
fi
exit $status
