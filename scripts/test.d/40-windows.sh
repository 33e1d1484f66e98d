#!/usr/bin/env bash
# Windows builds with mingw-w64, each a single statically linked executable.
#  - build-win32: velkor-dump.exe for 32-bit Windows, built only (32-bit Windows code
#    does not run natively on these machines).
#  - build-win64: the core, its tests, velkor-dump.exe and the Windows-only tests, run
#    under wine64 through CTest. The wine prefix lives in build-win64/wineprefix and is
#    made here on the first run, then reused.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root="$PWD"

common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DVELKOR_BUILD_APP=OFF -DVELKOR_BUILD_BENCH=OFF -DVELKOR_BUILD_FUZZ=OFF)

# Fails unless the executable is for the expected machine and imports only DLLs that
# every Windows has.
check_self_contained() {
  local exe="$1" format="$2" dlls
  if ! x86_64-w64-mingw32-objdump -f "$exe" | grep -q "file format $format\$"; then
    echo "$exe is not $format: $(x86_64-w64-mingw32-objdump -f "$exe" | grep 'file format')" >&2
    return 1
  fi
  dlls="$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')"
  local bad
  bad="$(grep -viE '^(kernel32|msvcrt|ucrtbase|user32|advapi32|shell32|ole32|ws2_32|api-ms-win-[a-z0-9-]+)\.dll$' <<<"$dlls" || true)"
  if [ -n "$bad" ]; then
    echo "$exe needs DLLs that are not part of Windows: $bad" >&2
    return 1
  fi
  echo "$exe: $format, $(stat -c %s "$exe") bytes, imports $(tr '\n' ' ' <<<"$dlls")"
}

echo "--- 32-bit: velkor-dump.exe"
cmake -S . -B build-win32 "${common[@]}" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-i686.cmake" \
  -DVELKOR_BUILD_TESTS=OFF >/dev/null
cmake --build build-win32 --target velkor-dump
check_self_contained build-win32/bin/velkor-dump.exe pei-i386

echo "--- 64-bit: core, tests, velkor-dump.exe"
cmake -S . -B build-win64 "${common[@]}" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DVELKOR_BUILD_TESTS=ON >/dev/null
# Only what the tests run: no example or benchmark generators.
cmake --build build-win64 --target velkor-dump velkor-gtests
check_self_contained build-win64/bin/velkor-dump.exe pei-x86-64

wine64=/usr/lib/wine/wine64
[ -x "$wine64" ] || wine64="$(command -v wine64)"
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver="$(command -v wineserver)"
export WINEPREFIX="$root/build-win64/wineprefix"
export WINEDEBUG=-all
export WINEARCH=win64
# No .NET or HTML engine installers, no debugger on a crash: nothing waits for a user.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

# The prefix was made completely when system.reg exists; a half-made one is made anew.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "--- making the wine prefix"
  rm -rf "$WINEPREFIX"
  start=$SECONDS
  "$wine64" wineboot --init >/dev/null 2>&1
  "$wineserver" -w
  echo "wine prefix made in $((SECONDS - start)) s"
fi

# One wine server for the whole run (each test case is a process of its own); ended
# when this stage ends, however it ends.
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true' EXIT

echo "--- 64-bit tests under wine64"
ctest --test-dir build-win64 --output-on-failure -j2
