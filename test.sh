#!/usr/bin/env bash
# Sets up and builds Celvan as ./celvan.sh does, then runs every test, those that read the
# default catalogues and textures included (CELVAN_DATA_DIR and CELVAN_TEXTURE_DIR, when set,
# name others). Usage: ./test.sh [build-dir] [extra cmake options...]
set -euo pipefail
cd "$(dirname "$0")"
build=${1:-build}
shift || true
scripts/install-deps
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
if [ -z "${CELVAN_DATA_DIR:-}" ]; then
  [ -f data/hip.dat ] || scripts/build-data data "$build"
  export CELVAN_DATA_DIR=$PWD/data
fi
if [ -z "${CELVAN_TEXTURE_DIR:-}" ]; then
  [ -f textures/earth.jpg ] || scripts/build-textures textures "$CELVAN_DATA_DIR" "$build"
  export CELVAN_TEXTURE_DIR=$PWD/textures
fi
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
export SDL_AUDIODRIVER=dummy
# No shader cache on disk: tests leave nothing in the home directory, and LeakSanitizer's exit
# check has crashed on the cache's writer thread.
export MESA_SHADER_CACHE_DISABLE=true
# System libraries keep some allocations for the life of the process; see tests/lsan.supp.
# Thread-local storage is not scanned: GCC 12's leak checker crashes, depending on the process
# layout, on the dynamic TLS of Mesa's software driver. Unscanned roots can only add reports.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0:use_tls=0}
ctest_cmd=(ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300)
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "${ctest_cmd[@]}"
else
  "${ctest_cmd[@]}"
fi
