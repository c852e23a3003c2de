#!/bin/sh
# The Java host's library alone (PLUMTARN_HOST=java, make jni) configures with nothing of a desktop to be found:
# pkg-config sees only the libraries of the engine core, the game's store and OpenGL ES (no SDL).
#   java_host_alone.sh SOURCE_DIR WORK_DIR C_COMPILER CXX_COMPILER
set -eu
source=$1 work=$2
rm -rf "$work"
mkdir -p "$work/pkgconfig"
for lib in minizip tinyxml2 zlib sqlcipher glesv2; do
  ln -s "$(pkg-config --variable=pcfiledir "$lib")/$lib.pc" "$work/pkgconfig/$lib.pc"
done
PKG_CONFIG_LIBDIR="$work/pkgconfig" cmake -S "$source" -B "$work/build" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER="$3" -DCMAKE_CXX_COMPILER="$4" -DPLUMTARN_HOST=java >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; exit 1; }
grep -q "plumtarn_jni" "$work/build/Makefile" || { echo "no plumtarn_jni target"; exit 1; }
echo "configured without SDL: $(grep -c 'Checking for module' "$work/configure.log") modules looked for"
