#!/usr/bin/env bash
# Runs a 64-bit Windows program under wine64: wine-run.sh PREFIX PROGRAM [ARGS...]
# Used as CMAKE_CROSSCOMPILING_EMULATOR, so CTest runs the cross-built programs through
# it. PREFIX is a private wine prefix, made completely on first use
# (scripts/lib/wineprefix.sh) before any program runs in it; a crash exits with an error
# instead of starting wine's debugger, and wine's own diagnostics stay off stdout and
# stderr. A run that failed in wine rather than in the program (see wine_failed) says so
# on stderr and is run once more, so no failure is silent and none of wine's is the test's.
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
# Wine spells Windows file names on disk in the Unix locale's character set, which in
# the C locale holds nothing beyond ASCII: wine gets a UTF-8 locale then. (The programs'
# own C runtime locale is "C" whatever the Unix locale is.)
case "${LC_ALL:-${LC_CTYPE:-${LANG:-}}}" in
*.UTF-8 | *.utf8 | *.UTF8 | *.utf-8) ;;
*) export LC_ALL=C.UTF-8 ;;
esac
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
if [ ! -f "$WINEPREFIX/.made" ]; then
  bash "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/wineprefix.sh" "$WINEPREFIX" >/dev/null
fi
# The program's output goes through files, not straight to the caller: the background
# processes wine starts with the first program of a session inherit that program's
# descriptors and would keep the caller's pipes open, so it would wait for them.
out="$(mktemp)"
err="$(mktemp)"
trap 'rm -f "$out" "$err"' EXIT

# run_program: runs the program once, its output in $out and $err, its status in $status.
run_program() {
  status=0
  start=$(date +%s%N)
  "$wine64" "$@" >"$out" 2>"$err" || status=$?
}

# wine_failed: the run failed in wine, not in the program, and says how. Two ways are
# known: wine's loader ends before the program starts, having printed nothing; and at the
# end of a program that ran, the C library's exit code finds the list of loaded libraries
# changed under it while wine tears the process down ("Inconsistency detected by ld.so"),
# and the process ends with status 127 whatever the program's own result was. Both come
# about once in a few thousand starts, and a second run does not meet them again.
wine_failed() {
  if grep -q '^Inconsistency detected by ld.so' "$err"; then
    echo "wine's teardown of $1 failed (the C library's exit check, status $status)"
  elif [ "$status" -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ]; then
    echo "$1 ended with status $status after $((($(date +%s%N) - start) / 1000000)) ms having printed nothing:" \
      "wine did not start it"
  else
    return 1
  fi
}

run_program "$@"
# A program whose second run would do something the first did not undo (a window a test
# drives) is run once: VELKOR_WINE_RUN_ONCE=1, and the caller reads what failed.
if [ "${VELKOR_WINE_RUN_ONCE:-0}" != 1 ] && failure="$(wine_failed "$1")"; then
  echo "wine-run.sh: $failure (prefix $WINEPREFIX); running it again" >&2
  run_program "$@"
fi
cat "$out"
cat "$err" >&2
if failure="$(wine_failed "$1")"; then echo "wine-run.sh: $failure (prefix $WINEPREFIX)" >&2; fi
exit "$status"
