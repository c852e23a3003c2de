#!/bin/sh
# Builds Box2D for arm64 from Debian's source package, with the float arithmetic of the game's own code: no
# multiply and add fused into one instruction. Debian's arm64 build fuses them (amd64 has no such instruction),
# so the same world steps to other positions in the last bits and a level played on arm64 drifts away from the
# same level on amd64. The version is that of the machine's libbox2d-dev.
#
# The source comes through apt's own source download, with an apt configuration of our own under the cache
# folder (the machine's apt sources are read, never changed). The result is cached outside the checkout, keyed by
# the version, the compiler's and this script's contents; a second run prints the folder at once:
#
#     ${XDG_CACHE_HOME:-~/.cache}/plumtarn/arm64-box2d/<key>/   with include/ and lib/
#
# Usage: build-arm64-box2d.sh   (prints the folder, the prefix for CMAKE_PREFIX_PATH, on standard output)
set -eu

say() { echo "build-arm64-box2d: $*" >&2; }

version=$(dpkg-query -W -f='${source:Version}\n' libbox2d-dev:arm64 | head -1)
compiler=$(aarch64-linux-gnu-g++ -dumpfullversion)
key=$( (echo "$version $compiler"; cat "$0") | sha256sum | cut -c1-16)
root=${XDG_CACHE_HOME:-$HOME/.cache}/plumtarn/arm64-box2d
prefix=$root/$key
if [ -f "$prefix/lib/cmake/box2d/box2dConfig.cmake" ]; then
  echo "$prefix"
  exit 0
fi

work=$root/work-$key
rm -rf "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src"

# The machine's Debian archives as deb-src lines.
sources=$work/apt/sources.list
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  awk '/^URIs:/ {u=$2} /^Suites:/ {s=""; for (i = 2; i <= NF; i++) s = s " " $i}
       /^Components:/ {c=""; for (i = 2; i <= NF; i++) c = c " " $i}
       /^Signed-By:/ {k=$2}
       /^$/ {if (u != "") {n = split(s, ss, " "); for (i = 1; i <= n; i++) print "deb-src [signed-by=" k "] " u " " ss[i] c}; u=""}
       END {if (u != "") {n = split(s, ss, " "); for (i = 1; i <= n; i++) print "deb-src [signed-by=" k "] " u " " ss[i] c}}' \
    "$f" >>"$sources"
done
[ -f /etc/apt/sources.list ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >>"$sources"
if [ ! -s "$sources" ]; then
  say "no Debian archive in the machine's apt sources"
  exit 1
fi
apt="apt-get -q -o Dir::Etc::SourceList=$sources -o Dir::Etc::SourceParts=/dev/null
  -o Dir::State::Lists=$work/apt/lists -o Dir::Cache=$work/apt/cache -o Debug::NoLocking=1"

say "fetching the source of box2d $version"
$apt update >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; exit 1; }
(cd "$work/src" && $apt source "box2d=$version" >>"$work/apt.log" 2>&1) || { cat "$work/apt.log" >&2; exit 1; }
tree=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'box2d-*' | head -1)

say "building it for arm64"
here=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$tree" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/aarch64-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-ffp-contract=off -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=ON -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
  -DBOX2D_BUILD_DOCS=OFF >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }
cmake --build "$work/build" -j"$(nproc)" >>"$work/build.log" 2>&1 || { tail -50 "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" >>"$work/build.log" 2>&1 || { tail -50 "$work/build.log" >&2; exit 1; }
rm -rf "$work"
echo "$prefix"
