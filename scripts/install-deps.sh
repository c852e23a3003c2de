#!/bin/sh
# Installs every Debian package Plumtarn needs to build, test, play and regenerate its content; with the
# argument "deb", only what `make deb` needs: dpkg-dev and the Build-Depends of debian/control.
# Safe to run again: when everything is present it returns at once without touching apt.
set -eu

cd "$(dirname "$0")/.."

if [ "${1:-}" = deb ]; then
  if command -v dpkg-checkbuilddeps >/dev/null 2>&1 && dpkg-checkbuilddeps debian/control 2>/dev/null; then
    exit 0
  fi
  PACKAGES="dpkg-dev"
else
  PACKAGES="
build-essential cmake pkg-config
libbox2d-dev libsqlcipher-dev libtinyxml2-dev zlib1g-dev libminizip-dev
libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libx11-dev
libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
default-jdk-headless
libgtest-dev libgmock-dev googletest libbenchmark-dev
clang clang-format libclang-rt-14-dev
xvfb xauth xdotool openbox
xdg-utils
fonts-wqy-microhei fonts-comic-neue fonts-dejavu-core
lame sox
python3 python3-pil python3-fonttools
dpkg-dev debhelper lintian appstream man-db debootstrap
emscripten libstb-dev tcl
chromium chromium-driver python3-selenium
"
fi

missing=""
for p in $PACKAGES; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $p" ;;
  esac
done

if [ -z "$missing" ] && [ "${1:-}" != deb ]; then
  exit 0
fi

echo "install-deps: installing$missing${1:+ and the build dependencies of debian/control}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1; then
  SUDO="sudo"
else
  echo "install-deps: need root or sudo to install:$missing" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
if [ -n "$missing" ]; then
  # shellcheck disable=SC2086
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
fi
if [ "${1:-}" = deb ]; then
  # The source package's own list of what it needs to build (apt reads debian/control in this folder).
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q --no-install-recommends ./
fi
