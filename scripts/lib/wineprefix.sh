#!/usr/bin/env bash
# Makes the wine prefix PREFIX for the 64-bit Windows programs, unless it is made already.
# The prefix was made completely when system.reg exists; a half-made one is made anew.
# Usage: wineprefix.sh PREFIX
set -euo pipefail
prefix="$1"
[ -f "$prefix/system.reg" ] && exit 0

wine64=/usr/lib/wine/wine64
[ -x "$wine64" ] || wine64="$(command -v wine64)"
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver="$(command -v wineserver)"
rm -rf "$prefix"
mkdir -p "$prefix"
export WINEPREFIX="$(cd "$prefix" && pwd)"
export WINEDEBUG=-all
export WINEARCH=win64
# No .NET or HTML engine installers, no debugger on a crash: nothing waits for a user.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
start=$SECONDS
"$wine64" wineboot --init >/dev/null 2>&1
"$wineserver" -w
echo "wine prefix made in $((SECONDS - start)) s"
