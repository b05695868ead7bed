#!/usr/bin/env bash
# Checks the Debian package on the machine it is run on, as a player's
# machine sees it: apt-get installs it and pulls in its dependencies; a
# player starts the game with vx from the PATH, headless from a script, and
# makes a pilot; a second install over the first, and a remove followed by
# a new install, keep the player's files; apt-get remove leaves nothing of
# the package behind but the player's game folder; lintian passes.
#
#   tests/package_check.sh [vx_VERSION_ARCH.deb]
#
# Without an argument the package is built first with ./build.sh package.
# Run it as root on a fresh Debian 12 machine (or chroot): it installs and
# removes packages, and adds the user vx-player, removed again at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "package_check: run as root" >&2; exit 2; }

step() { echo "package_check: $*"; }
fail() {
    echo "package_check: FAILED: $*" >&2
    exit 1
}

if [ $# -gt 0 ]; then
    deb=$(readlink -f "$1")
else
    ./build.sh package
    deb=$(readlink -f "$(ls -t vx_*.deb | head -n 1)")
fi
[ -f "$deb" ] || fail "no package $deb"
name=$(dpkg-deb -f "$deb" Package)
step "checking $deb"

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
installed() { dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null | grep -q '^ii'; }

# The dependencies, by name (alternatives and versions left out).
depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/^ *//; s/[ :(].*//' | sort -u)
[ -n "$depends" ] || fail "the package declares no dependencies"
missing=()
for d in $depends; do installed "$d" || missing+=("$d"); done
step "dependencies not yet installed: ${missing[*]:-none}"

install_package() {
    apt-get install -y -q --no-install-recommends "$@" "$deb" >/dev/null || fail "apt-get install $* $deb"
    installed "$name" || fail "$name is not installed after apt-get install"
    for d in $depends; do installed "$d" || fail "dependency $d was not installed"; done
    for p in $(dpkg -L "$name"); do [ -e "$p" ] || fail "$p of the package is missing"; done
    if ldd /usr/libexec/vx/VT_M | grep -q 'not found'; then fail "libraries not found: $(ldd /usr/libexec/vx/VT_M)"; fi
}

player=vx-player
id "$player" >/dev/null 2>&1 && fail "the user $player is there already"
work=$(mktemp -d)
cleanup() {
    userdel -r "$player" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
useradd -m -s /bin/sh "$player"

install_package
step "installed with apt-get; every dependency installed, every file in place"
files=$work/files
dpkg -L "$name" >"$files"
folder=/home/$player/.local/share/vx

# Runs vx as the player from a login shell (the PATH a player has), in the
# player's home, with a headless script named relative to it.
play() {
    printf '%s\n' "$@" >"/home/$player/session.txt"
    chown "$player:" "/home/$player/session.txt"
    runuser -l "$player" -c 'command -v vx && vx --headless --script session.txt' >"$work/out.txt" 2>&1 ||
        fail "vx as $player: $(cat "$work/out.txt")"
}
player_files() { (cd "$folder" && sha256sum -- *); }

play 'expect VT_M' 'run 30' 'type ACE' 'key ENTER' 'run 30' 'text' 'quit'
[ "$(head -n 1 "$work/out.txt")" = /usr/games/vx ] || fail "vx is not /usr/games/vx on the player's PATH: $(cat "$work/out.txt")"
grep -q 'ACTIVE PILOT: ACE' "$work/out.txt" || fail "no pilot ACE made: $(cat "$work/out.txt")"
for f in VX.CFG PILOT.DAT CURRENT.VTX CAMP1.VTX ACE.PLT ACE.AVE; do [ -f "$folder/$f" ] || fail "$folder/$f missing"; done
[ "$(stat -c %U "$folder/ACE.PLT")" = "$player" ] || fail "the player's files are not the player's"
before=$(player_files)
step "vx ran headless as $player from a script and made the pilot ACE in $folder"

install_package --reinstall
[ "$(player_files)" = "$before" ] || fail "the second install changed the player's files"
play 'run 30' 'text' 'quit'
grep -q 'ACTIVE PILOT: ACE' "$work/out.txt" || fail "the pilot is gone after the second install: $(cat "$work/out.txt")"
step "a second install over the first kept the player's files"

# Removed, nothing of the package stays: its files are gone, and so is
# every folder of its own (a folder another package holds may stay).
removed_check() {
    if dpkg-query -W -f='${db:Status-Abbrev}' "$name" 2>/dev/null | grep -q '^[^u]'; then
        fail "$name is still known to dpkg: $(dpkg-query -W -f='${db:Status-Abbrev}' "$name")"
    fi
    while read -r p; do
        if [ "$p" = /. ]; then
            continue
        elif [ -d "$p" ]; then
            dpkg-query -S "$p" >/dev/null 2>&1 || fail "$p is left behind"
        elif [ -e "$p" ] || [ -L "$p" ]; then
            fail "$p is left behind"
        fi
    done <"$files"
}
after=$(player_files)
apt-get remove -y -q "$name" >/dev/null || fail "apt-get remove $name"
removed_check
[ "$(player_files)" = "$after" ] || fail "the player's folder changed when the package was removed"
step "apt-get remove left nothing of the package; the player's folder stays"

install_package
play 'run 30' 'text' 'quit'
grep -q 'ACTIVE PILOT: ACE' "$work/out.txt" || fail "the pilot is gone after installing again: $(cat "$work/out.txt")"
apt-get remove -y -q "$name" >/dev/null || fail "apt-get remove $name"
removed_check
step "installed again after the remove, the game found the player's files"

if ! command -v lintian >/dev/null; then apt-get install -y -q --no-install-recommends lintian >/dev/null; fi
lintian --fail-on error,warning "$deb" || fail "lintian"
step "lintian passed"
step "all checks passed"
