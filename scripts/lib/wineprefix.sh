#!/usr/bin/env bash
# Makes the wine prefix PREFIX for the 64-bit Windows programs, unless it is made already.
# A prefix is made when PREFIX/.made exists, written only after wineboot made it and the
# wine server that wineboot started has ended (everything it had to write is written);
# any other prefix is made anew. Several callers at once (the test runner's set-up, a
# stage, cmake/toolchains/wine-run.sh) make it once, under a lock.
# Usage: wineprefix.sh PREFIX
set -euo pipefail
prefix="$1"
[ -f "$prefix/.made" ] && exit 0

wine64=/usr/lib/wine/wine64
[ -x "$wine64" ] || wine64="$(command -v wine64)"
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver="$(command -v wineserver)"
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
[ -f "$prefix/.made" ] && exit 0

export WINEPREFIX="$(cd "$(dirname "$prefix")" && pwd)/$(basename "$prefix")"
export WINEDEBUG=-all
export WINEARCH=win64
# No .NET or HTML engine installers, no debugger on a crash: nothing waits for a user.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
# A server left from a half-made prefix ends before the prefix is made anew.
if [ -d "$WINEPREFIX" ]; then "$wineserver" -k 2>/dev/null || true; fi
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
start=$SECONDS
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
"$wine64" wineboot --init >"$log" 2>&1 || status=$?
"$wineserver" -w
if [ "$status" -ne 0 ] || [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wineprefix.sh: wineboot --init failed to make $WINEPREFIX (status $status):" >&2
  cat "$log" >&2
  exit 1
fi
: >"$WINEPREFIX/.made"
echo "wine prefix $prefix made in $((SECONDS - start)) s"
