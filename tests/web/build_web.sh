#!/bin/sh
# Builds the web target into WEB_DIR: the wasm libraries (cached outside the checkout by their versions), then
# the game with Debian's emscripten. Usage: build_web.sh SOURCE_DIR WEB_DIR RESOURCES_ZIP [JOBS]
set -eu
src=$1 web=$2 zip=$3 jobs=${4:-$(nproc)}
deps=$(/usr/bin/python3 "$src/scripts/build-web-deps.py" --jobs "$jobs")
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$src" -B "$web" -DCMAKE_BUILD_TYPE=Release -DPLUMTARN_WEB_DEPS="$deps" \
  -DPLUMTARN_WEB_RESOURCES_ZIP="$zip" -DPLUMTARN_WERROR=ON >/dev/null
cmake --build "$web" -j"$jobs"
