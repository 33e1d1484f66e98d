#!/usr/bin/env bash
# Windows builds with mingw-w64, each a single statically linked executable.
#  - build-win32: velkor.exe (the window) and velkor-dump.exe for 32-bit Windows, built
#    and checked only (32-bit Windows code does not run natively on these machines).
#  - build-win64: the core, its tests, velkor.exe, velkor-dump.exe and the Windows-only
#    tests, run under wine64 through CTest; velkor.exe is driven in Xvfb. The wine
#    prefix lives in build-win64/wineprefix, is made on the first run (scripts/lib/wineprefix.sh),
#    then reused.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root="$PWD"

source scripts/lib/builds.sh
source scripts/lib/pe.sh

echo "--- 32-bit: velkor.exe, velkor-dump.exe, velkor-patch.exe"
configure_win32
cmake --build build-win32 --target velkor velkor-dump velkor-patch
version="$(project_version build-win32)"
check_self_contained build-win32/bin/velkor.exe pei-i386 "Windows GUI"
check_icon build-win32/bin/velkor.exe
check_self_contained build-win32/bin/velkor-dump.exe pei-i386 "Windows CUI"
check_self_contained build-win32/bin/velkor-patch.exe pei-i386 "Windows CUI"
for exe in build-win32/bin/velkor.exe build-win32/bin/velkor-dump.exe build-win32/bin/velkor-patch.exe; do
  check_version_record "$exe" "$version"
done

echo "--- 64-bit: core, tests, velkor.exe, velkor-dump.exe, velkor-patch.exe"
configure_win64
# Only what the tests run: no example or benchmark generators.
cmake --build build-win64 --target velkor velkor-dump velkor-patch velkor-gtests window-probe
check_self_contained build-win64/bin/velkor.exe pei-x86-64 "Windows GUI"
check_icon build-win64/bin/velkor.exe
check_self_contained build-win64/bin/velkor-dump.exe pei-x86-64 "Windows CUI"
check_self_contained build-win64/bin/velkor-patch.exe pei-x86-64 "Windows CUI"
for exe in build-win64/bin/velkor.exe build-win64/bin/velkor-dump.exe build-win64/bin/velkor-patch.exe; do
  check_version_record "$exe" "$version"
done

wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver="$(command -v wineserver)"
export WINEPREFIX="$root/build-win64/wineprefix"
export WINEDEBUG=-all
export WINEARCH=win64
# No .NET or HTML engine installers, no debugger on a crash: nothing waits for a user.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

# Made beside the earlier stages by scripts/test.sh; made here when this stage runs alone.
bash scripts/lib/wineprefix.sh "$WINEPREFIX"

# One wine server for the whole run (each test case is a process of its own); ended
# when this stage ends, however it ends.
"$wineserver" -p 2>/dev/null || echo "a wine server already runs for $WINEPREFIX: the tests use it"
trap '"$wineserver" -k 2>/dev/null || true' EXIT

echo "--- 64-bit tests under wine64"
ctest --test-dir build-win64 --output-on-failure -j2
