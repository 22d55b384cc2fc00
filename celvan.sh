#!/usr/bin/env bash
# Sets up, builds and runs Celvan from the repository root, where celvan.ini and the default data
# directories (./data/, ./textures/, ...) are: the Debian packages that are missing (root is asked
# for only then), the build, the default catalogues and textures the first time, then the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCELVAN_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target celvan
# The default catalogues and textures are built once from the installed public packages.
[ -f data/hip.dat ] || scripts/build-data data build
[ -f textures/earth.jpg ] || scripts/build-textures textures data build
# A process of its own: CELVAN_TRACE counts start-up from the process start, which an exec
# would leave at this script's (before the build).
build/celvan "$@"
