#!/bin/sh
# The Debian package on a system that has never seen the project: a fresh Debian 12 root (debootstrap, minbase)
# in a folder under /tmp, the package installed there with apt from Debian alone, the game run by a new user
# with the command of its menu entry (without a display that is the headless demo) and through one level with
# a bot, then purged with apt. Nothing may be left: the root's files are the same as before the install.
# Needs root (debootstrap, chroot, a /proc mount) and Debian's mirror; exit status 77 (skipped) without root.
# Usage: debootstrap_check.sh DEB_DIR [MIRROR]   (DEB_DIR holds plumtarn_VERSION_ARCH.deb)
set -eu

[ $# -ge 1 ] || { echo "usage: debootstrap_check.sh DEB_DIR [MIRROR]" >&2; exit 2; }
mirror=${2:-http://deb.debian.org/debian}
if [ "$(id -u)" -ne 0 ] || ! command -v debootstrap >/dev/null; then
  echo "debootstrap check: needs root and debootstrap; skipped"
  exit 77
fi
deb=$(ls "$1"/plumtarn_*_"$(dpkg --print-architecture)".deb | head -n 1)
[ -f "$deb" ] || { echo "debootstrap check: no package in $1" >&2; exit 1; }

work=$(mktemp -d /tmp/plumtarn-debootstrap-XXXXXX)
root="$work/root"
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT INT TERM

started=$(date +%s)
step() { echo "== $(($(date +%s) - started)) s: $*"; }
fail() { echo "debootstrap check: $*" >&2; exit 1; }
in_root() { DEBIAN_FRONTEND=noninteractive chroot "$root" "$@"; }
# The player: a new account, a login's plain environment and Debian's PATH for users (which has /usr/games).
as_player() {
  chroot --userspec=player:player "$root" env -i HOME=/home/player USER=player LANG=C.UTF-8 \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games SDL_AUDIODRIVER=dummy sh -c "cd && $1"
}
# Every path of the root but the ones a running system changes by itself (logs, caches, apt's and dpkg's
# records, the player's home, /tmp).
files() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./run -o -path ./tmp -o -path ./home \
    -o -path ./root -o -path ./var/log -o -path ./var/cache -o -path ./var/lib/apt -o -path ./var/lib/dpkg \) \
    -prune -o -print | LC_ALL=C sort)
}

step "debootstrap bookworm (minbase) from $mirror into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" > "$work/debootstrap.log" 2>&1 ||
  { tail -n 20 "$work/debootstrap.log"; fail "debootstrap failed"; }
mount -t proc proc "$root/proc"
# What every installed system has, before the snapshot: a hosts file, the player's account.
printf '127.0.0.1\tlocalhost\n::1\tlocalhost\n' > "$root/etc/hosts"
in_root useradd --create-home --shell /bin/sh player
files > "$work/before.txt"
packages_before=$(in_root dpkg-query -W -f '.\n' | wc -l)

step "apt-get install $(basename "$deb")"
cp "$deb" "$root/tmp/"
in_root apt-get update -q > "$work/apt.log" 2>&1 || { tail -n 20 "$work/apt.log"; fail "apt-get update failed"; }
in_root apt-get install -y -q "/tmp/$(basename "$deb")" >> "$work/apt.log" 2>&1 ||
  { tail -n 30 "$work/apt.log"; fail "the package does not install"; }
packages_after=$(in_root dpkg-query -W -f '.\n' | wc -l)
echo "installed plumtarn and $((packages_after - packages_before - 1)) packages it needs, all from $mirror;" \
  "the root holds $(du -smx "$root" | cut -f1) MB"

entry="$root/usr/share/applications/com.velmora.plumtarn.desktop"
[ -f "$entry" ] || fail "no menu entry $entry"
command=$(sed -n 's/^Exec=//p' "$entry")
step "the menu entry's command, as the new user without a display: $command"
as_player "$command" > "$work/demo.log" 2>&1 || { cat "$work/demo.log"; fail "the game failed"; }
cat "$work/demo.log"
[ "$(head -c 4 "$root/home/player/plumtarn-demo.png" | tail -c 3)" = PNG ] || fail "no demo screenshot"
[ -f "$root/home/player/.local/share/plumtarn/UserData.db" ] || fail "no progress store in ~/.local/share/plumtarn"

step "one level with the greedy bot"
as_player "PLUMTARN_DEBUG=1 plumtarn --headless --level 1 --bot greedy --seed 7 --report level1.json" \
  > "$work/level.log" 2>&1 || { cat "$work/level.log"; fail "the level failed"; }
if grep -q "archive\|Load Failed" "$work/level.log"; then cat "$work/level.log"; fail "the game missed its content"; fi
grep -q '"result":"won"' "$root/home/player/level1.json" || { cat "$root/home/player/level1.json"; fail "not won"; }
cat "$root/home/player/level1.json"

step "apt-get purge plumtarn, then autoremove what came with it"
in_root apt-get purge -y -q plumtarn > "$work/purge.log" 2>&1 || { tail -n 20 "$work/purge.log"; fail "purge failed"; }
# Without the two options apt keeps what Debian's base packages recommend or suggest (apt recommends
# ca-certificates, for one) although only the game pulled it in.
in_root apt-get autoremove --purge -y -q -o APT::AutoRemove::RecommendsImportant=false \
  -o APT::AutoRemove::SuggestsImportant=false >> "$work/purge.log" 2>&1 ||
  { tail -n 20 "$work/purge.log"; fail "autoremove failed"; }
if in_root dpkg-query -W -f '${Status}\n' plumtarn 2>/dev/null | grep -q .; then
  fail "dpkg still knows plumtarn: $(in_root dpkg-query -W -f '${Status}' plumtarn)"
fi
files > "$work/after.txt"
if ! diff "$work/before.txt" "$work/after.txt"; then fail "the purge left the root changed (above)"; fi
echo "nothing left: the same $(wc -l < "$work/after.txt") paths as before the install," \
  "$(in_root dpkg-query -W -f '.\n' | wc -l) packages as before ($packages_before)"
step "done"
