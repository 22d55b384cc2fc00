#!/usr/bin/env bash
# Builds Celvan and runs it from the data/ directory.
set -euo pipefail
cd "$(dirname "$0")"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCELVAN_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target celvan
mkdir -p data
cd data
exec ../build/celvan "$@"
