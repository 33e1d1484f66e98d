#!/usr/bin/env bash
# Windows builds with mingw-w64, each a single statically linked executable.
#  - build-win64: the core, its tests, velkor.exe, velkor-dump.exe, velkor-patch.exe and
#    the Windows-only tests, run under wine64 through CTest; velkor.exe is driven in Xvfb.
#    The wine prefix lives in build-win64/wineprefix, is made once (scripts/lib/wineprefix.sh),
#    then reused.
#  - build-win32: velkor.exe, velkor-dump.exe and velkor-patch.exe for 32-bit Windows,
#    built and checked only (32-bit Windows code does not run natively on these machines),
#    beside the 64-bit tests, which spend most of their time waiting for wine and the window.
# needs: build windows x11 wineprefix
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root="$PWD"

source scripts/lib/builds.sh
source scripts/lib/pe.sh

# check_programs FOLDER FORMAT: the three programs of a Windows build folder are
# self-contained, of the right subsystem, with the project's version; the window has its icon.
check_programs() {
  local dir="$1" format="$2" version exe
  version="$(project_version "$dir")"
  check_self_contained "$dir/bin/velkor.exe" "$format" "Windows GUI"
  check_icon "$dir/bin/velkor.exe"
  check_self_contained "$dir/bin/velkor-dump.exe" "$format" "Windows CUI"
  check_self_contained "$dir/bin/velkor-patch.exe" "$format" "Windows CUI"
  for exe in "$dir/bin/velkor.exe" "$dir/bin/velkor-dump.exe" "$dir/bin/velkor-patch.exe"; do
    check_version_record "$exe" "$version"
  done
}

echo "--- 64-bit: core, tests, velkor.exe, velkor-dump.exe, velkor-patch.exe"
configure_win64
# Only what the tests run: no example or benchmark generators.
cmake --build build-win64 --target velkor velkor-dump velkor-patch velkor-gtests window-probe
check_programs build-win64 pei-x86-64

mkdir -p build-win32
win32_log=build-win32/check.log
(
  configure_win32
  nice -n 10 cmake --build build-win32 --target velkor velkor-dump velkor-patch
  check_programs build-win32 pei-i386
) >"$win32_log" 2>&1 &
win32_pid=$!

wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver="$(command -v wineserver)"
export WINEPREFIX="$root/build-win64/wineprefix"
export WINEDEBUG=-all
export WINEARCH=win64
# No .NET or HTML engine installers, no debugger on a crash: nothing waits for a user.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

# Made completely beside the earlier stages by scripts/test.sh; here when this stage runs alone.
bash scripts/lib/wineprefix.sh "$WINEPREFIX"

# One X server for the stage. The session's desktop process, started with the session
# below, shows every window of the session on the display it was started with: started
# without one, the window's test would wait in vain for its first window. So the session
# starts on this display, and the window's test drives it (VELKOR_E2E_DISPLAY).
display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
[ -s "$display_file" ] || {
  echo "40-windows: Xvfb did not start" >&2
  exit 1
}
export DISPLAY=":$(head -n 1 "$display_file")"
export VELKOR_E2E_DISPLAY="$DISPLAY"
rm -f "$display_file"

# One wine server and one session for the whole run (each test is a process of its own):
# the server is started persistently, and one program is run to its end before any test,
# so the session's own processes are up and no test's start races the server's or the
# session's start. Both are checked; the server and the X server end when this stage
# ends, however it ends.
"$wineserver" -p 2>/dev/null || echo "a wine server already runs for $WINEPREFIX: the tests use it"
trap '"$wineserver" -k 2>/dev/null || true; kill "$win32_pid" "$xvfb_pid" 2>/dev/null || true' EXIT
if ! started="$(bash cmake/toolchains/wine-run.sh "$WINEPREFIX" cmd /c echo session started)" ||
  ! grep -q 'session started' <<<"$started"; then
  echo "40-windows: wine could not start a program in $WINEPREFIX: $started" >&2
  exit 1
fi

echo "--- 64-bit tests under wine64"
status=0
ctest --test-dir build-win64 --output-on-failure -j2 || status=1

echo "--- 32-bit: velkor.exe, velkor-dump.exe, velkor-patch.exe"
wait "$win32_pid" || status=1
cat "$win32_log"
exit $status
