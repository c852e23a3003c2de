#!/bin/sh
# Installs every Debian package Plumtarn needs to build, test, play and regenerate its content; with the
# argument "deb", only what `make deb` needs: dpkg-dev and the Build-Depends of debian/control.
# Safe to run again: when everything is present it returns at once without touching apt.
#
# With the argument "arm64" (make test-arm64) it also installs the cross toolchain, qemu-user and the arm64 builds
# of the game's libraries beside the machine's own. That adds the arm64 architecture to dpkg's configuration (and
# upgrades the machine's own packages to the versions the arm64 ones are built from), so only that target asks
# for it. It never removes a package of the machine's own to make room: apt stops instead, and so does the script.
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
libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libx11-dev libjack-jackd2-dev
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

# The SDL_mixer package pulls JACK in through FluidSynth; apt only finds the arm64 one when it is named, and
# the machine's own is named above as the same JACK (jackd2): left to itself apt takes the older JACK for the
# machine, which the arm64 one then replaces. SQLCipher's development package is not installable for two
# architectures at once: only the arm64 run-time library (the cross build links it with the machine's own
# headers). Nothing here may take a package of the machine's away: apt is told to stop rather than remove one.
ARM64_PACKAGES="
g++-aarch64-linux-gnu qemu-user
libbox2d-dev:arm64 libsqlcipher0:arm64 libtinyxml2-dev:arm64 zlib1g-dev:arm64 libminizip-dev:arm64
libsdl2-dev:arm64 libsdl2-image-dev:arm64 libsdl2-mixer-dev:arm64 libsdl2-ttf-dev:arm64 libjack-jackd2-dev:arm64
libx11-dev:arm64
libgles-dev:arm64 libegl-dev:arm64
libgtest-dev:arm64 libgmock-dev:arm64
"
if [ "${1:-}" = arm64 ]; then
  PACKAGES="$PACKAGES $ARM64_PACKAGES"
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
if [ "${1:-}" = arm64 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "install-deps: adding the arm64 architecture to dpkg"
  $SUDO dpkg --add-architecture arm64
fi
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
if [ -n "$missing" ] && [ "${1:-}" = arm64 ]; then
  # shellcheck disable=SC2086
  if ! $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends --no-remove $missing; then
    echo "install-deps: apt could not add the arm64 packages without removing packages of this machine's" >&2
    echo "install-deps: own (apt-get install -s$missing shows which); nothing was removed" >&2
    exit 1
  fi
elif [ -n "$missing" ]; then
  # shellcheck disable=SC2086
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
fi
if [ "${1:-}" = deb ]; then
  # The source package's own list of what it needs to build (apt reads debian/control in this folder).
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q --no-install-recommends ./
fi
