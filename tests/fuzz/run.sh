#!/usr/bin/env bash
# Builds the image-reader, network receive and 3DS model fuzzers with clang in their own build directory and runs each for a
# bounded number of runs on a fresh seed corpus. Usage: tests/fuzz/run.sh [runs per target]
# (FUZZ_BUILD_DIR overrides the build directory).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${FUZZ_BUILD_DIR:-$here/../../build-fuzz}
runs=${1:-${FUZZ_RUNS:-20000}}
# A bound in time as well: some inputs decode slowly, and CI must end.
seconds=${FUZZ_SECONDS:-60}
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ is not installed: fuzzers skipped"
  exit 0
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j4
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
rm -rf "$build/corpus"
"$build/make_seeds" "$build/corpus"
for format in tga bmp png jpeg; do
  echo "== fuzz $format: $runs runs =="
  "$build/fuzz_$format" -runs="$runs" -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
    -artifact_prefix="$build/crash_${format}_" -print_final_stats=1 "$build/corpus/$format" \
    2>&1 | tail -n 15
done
echo "== fuzz node receive: $runs runs =="
"$build/node_seeds" "$build/corpus/node"
"$build/fuzz_node_receive" -runs="$runs" -max_total_time="$seconds" -max_len=8192 -timeout=20 \
  -rss_limit_mb=2048 -artifact_prefix="$build/crash_node_" -print_final_stats=1 "$build/corpus/node" \
  2>&1 | tail -n 15
echo "== fuzz 3DS models: $runs runs =="
"$build/model_seeds" "$build/corpus/3ds"
"$build/fuzz_model_3ds" -runs="$runs" -max_total_time="$seconds" -max_len=65536 -timeout=20 \
  -rss_limit_mb=2048 -artifact_prefix="$build/crash_3ds_" -print_final_stats=1 "$build/corpus/3ds" \
  2>&1 | tail -n 15
echo "fuzzers: all clean"
