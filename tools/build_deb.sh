#!/bin/sh
# Builds the Debian packages plumtarn and plumtarn-dbgsym with dpkg-buildpackage, away from the checkout: the
# checkout's files (those git tracks and new ones it does not ignore) are copied to OUT/plumtarn-VERSION and
# built there, so the packages, the .buildinfo and the .changes land in OUT.
# Usage: build_deb.sh OUT [JOBS]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: build_deb.sh OUT [JOBS]" >&2; exit 2; }
mkdir -p "$1"
out=$(cd "$1" && pwd)
jobs=${2:-$(nproc)}
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
tree="$out/plumtarn-$version"

rm -rf "$tree"
rm -f "$out"/plumtarn_"$version"_* "$out"/plumtarn-dbgsym_"$version"_*
mkdir -p "$tree"
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard | tar --null -T - --ignore-failed-read -cf -) |
    tar -xf - -C "$tree"
else
  (cd "$root" && tar --exclude='./build*' -cf - .) | tar -xf - -C "$tree"
fi

cd "$tree"
# The build makes its own parallel jobs, whoever calls it.
unset MAKEFLAGS MFLAGS MAKELEVEL
DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc -b
ls -l "$out"/plumtarn*_"$version"_*
