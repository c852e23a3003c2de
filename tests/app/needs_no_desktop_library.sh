#!/bin/sh
# The libraries a shared library loads, as the dynamic loader lists them, hold no desktop library: no SDL, no X11
# (nor its xcb), no Wayland, no PulseAudio.
#   needs_no_desktop_library.sh LIBRARY LISTER...   (LISTER: ldd, or the target's loader with --list)
set -eu
library=$1
shift
list=$("$@" "$library")
echo "$list"
desktop=$(echo "$list" | grep -i -E 'libSDL|libX11|libxcb|wayland|pulse' || true)
echo "$(echo "$list" | grep -c '=>') libraries"
if [ -n "$desktop" ]; then
  echo "desktop libraries:"
  echo "$desktop"
  exit 1
fi
