#!/usr/bin/env bash
# Runs a 64-bit Windows program under wine64: wine-run.sh PREFIX PROGRAM [ARGS...]
# Used as CMAKE_CROSSCOMPILING_EMULATOR, so CTest and test discovery run the
# cross-built programs through it. PREFIX is a private wine prefix (made by
# wineboot --init on first use); a crash exits with an error instead of starting
# wine's debugger, and wine's own diagnostics stay off stdout and stderr.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 WINEPREFIX PROGRAM [ARGS...]" >&2
  exit 2
fi
mkdir -p "$1"
export WINEPREFIX="$(cd "$1" && pwd)"
shift
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
export WINEARCH=win64
wine64="${VELKOR_WINE64:-}"
if [ -z "$wine64" ]; then
  for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then wine64="$candidate"; break; fi
  done
fi
if [ -z "$wine64" ]; then
  echo "wine-run.sh: wine64 not found (install Debian's wine64)" >&2
  exit 127
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine64" wineboot --init >/dev/null 2>&1
fi
exec "$wine64" "$@"
