#!/usr/bin/env bash
# Windows builds with mingw-w64, each a single statically linked executable.
#  - build-win32: velkor.exe (the window) and velkor-dump.exe for 32-bit Windows, built
#    and checked only (32-bit Windows code does not run natively on these machines).
#  - build-win64: the core, its tests, velkor.exe, velkor-dump.exe and the Windows-only
#    tests, run under wine64 through CTest; velkor.exe is driven in Xvfb. The wine
#    prefix lives in build-win64/wineprefix and is made here on the first run, then reused.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root="$PWD"

common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DVELKOR_BUILD_APP=ON -DVELKOR_BUILD_BENCH=OFF -DVELKOR_BUILD_FUZZ=OFF)

# Fails unless the executable is for the expected machine and subsystem and imports only
# DLLs that every Windows has.
check_self_contained() {
  local exe="$1" format="$2" subsystem="$3" dlls
  if ! x86_64-w64-mingw32-objdump -f "$exe" | grep -q "file format $format\$"; then
    echo "$exe is not $format: $(x86_64-w64-mingw32-objdump -f "$exe" | grep 'file format')" >&2
    return 1
  fi
  local headers
  headers="$(x86_64-w64-mingw32-objdump -p "$exe")"
  if ! grep -q "^Subsystem[[:space:]].*($subsystem)\$" <<<"$headers"; then
    echo "$exe is not for the $subsystem subsystem: $(grep '^Subsystem' <<<"$headers")" >&2
    return 1
  fi
  dlls="$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")"
  local bad
  bad="$(grep -viE '^(kernel32|msvcrt|ucrtbase|user32|gdi32|comdlg32|comctl32|advapi32|shell32|ole32|ws2_32|api-ms-win-[a-z0-9-]+)\.dll$' <<<"$dlls" || true)"
  if [ -n "$bad" ]; then
    echo "$exe needs DLLs that are not part of Windows: $bad" >&2
    return 1
  fi
  echo "$exe: $format, $subsystem, $(stat -c %s "$exe") bytes, imports $(tr '\n' ' ' <<<"$dlls")"
}

# Fails unless the executable's version record holds the project's version as its file
# version and "Velkor" as its product name, and the executable carries an icon.
check_window_resources() {
  local exe="$1" expected="$2" offset ms ls version
  # The fixed part of the version record begins with its signature, 0xFEEF04BD.
  offset="$(LC_ALL=C grep -m 1 -obUaP '\xBD\x04\xEF\xFE' "$exe" | cut -d: -f1)"
  if [ -z "$offset" ]; then
    echo "$exe has no version record" >&2
    return 1
  fi
  read -r ms ls < <(od -An -tu4 -j $((offset + 8)) -N 8 "$exe")
  version="$((ms >> 16)).$((ms & 0xFFFF)).$((ls >> 16)).$((ls & 0xFFFF))"
  if [ "$version" != "$expected" ]; then
    echo "$exe has the file version $version, not $expected" >&2
    return 1
  fi
  # The texts of the record are UTF-16.
  if ! LC_ALL=C grep -qaP 'P\x00r\x00o\x00d\x00u\x00c\x00t\x00N\x00a\x00m\x00e\x00(\x00\x00)+V\x00e\x00l\x00k\x00o\x00r\x00\x00' "$exe"; then
    echo "$exe has no product name \"Velkor\"" >&2
    return 1
  fi
  # Resource type 14: an icon group.
  if ! grep -q '^[0-9a-f]*   Entry: ID: 0x00000e,' <<<"$(x86_64-w64-mingw32-objdump -p "$exe")"; then
    echo "$exe has no icon" >&2
    return 1
  fi
  echo "$exe: file version $version, product name Velkor, an icon"
}

# The one version of the project, as CMake configured it.
project_version() { sed -n 's/^#define VELKOR_VERSION "\(.*\)"$/\1/p' "$1/generated/VelkorVersion.h"; }

echo "--- 32-bit: velkor.exe, velkor-dump.exe, velkor-patch.exe"
cmake -S . -B build-win32 "${common[@]}" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-i686.cmake" \
  -DVELKOR_BUILD_TESTS=OFF >/dev/null
cmake --build build-win32 --target velkor velkor-dump velkor-patch
check_self_contained build-win32/bin/velkor.exe pei-i386 "Windows GUI"
check_window_resources build-win32/bin/velkor.exe "$(project_version build-win32)"
check_self_contained build-win32/bin/velkor-dump.exe pei-i386 "Windows CUI"
check_self_contained build-win32/bin/velkor-patch.exe pei-i386 "Windows CUI"

echo "--- 64-bit: core, tests, velkor.exe, velkor-dump.exe, velkor-patch.exe"
cmake -S . -B build-win64 "${common[@]}" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DVELKOR_BUILD_TESTS=ON >/dev/null
# Only what the tests run: no example or benchmark generators.
cmake --build build-win64 --target velkor velkor-dump velkor-patch velkor-gtests window-probe
check_self_contained build-win64/bin/velkor.exe pei-x86-64 "Windows GUI"
check_window_resources build-win64/bin/velkor.exe "$(project_version build-win64)"
check_self_contained build-win64/bin/velkor-dump.exe pei-x86-64 "Windows CUI"
check_self_contained build-win64/bin/velkor-patch.exe pei-x86-64 "Windows CUI"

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
