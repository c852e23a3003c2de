#!/bin/sh
# The engine core builds, and its tests that need no backend pass, with nothing of a platform to be found:
# pkg-config sees only the core's libraries (no SDL, OpenGL ES, EGL), and no JDK is looked for.
#   engine_core_alone.sh SOURCE_DIR WORK_DIR C_COMPILER CXX_COMPILER
set -eu
source=$1 work=$2
rm -rf "$work"
mkdir -p "$work/pkgconfig"
for lib in minizip tinyxml2 zlib; do
  ln -s "$(pkg-config --variable=pcfiledir "$lib")/$lib.pc" "$work/pkgconfig/$lib.pc"
done
PKG_CONFIG_LIBDIR="$work/pkgconfig" cmake -S "$source" -B "$work/build" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER="$3" -DCMAKE_CXX_COMPILER="$4" -DPLUMTARN_ENGINE_CORE_ONLY=ON -DPLUMTARN_WERROR=ON >"$work/configure.log"
cmake --build "$work/build" --target test_engine_core -j2 >"$work/build.log"
"$work/build/tests/engine/test_engine_core" --gtest_brief=1
