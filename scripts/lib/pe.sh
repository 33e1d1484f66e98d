# Checks of Windows executables, for the Windows stage and the tests of the zips.
# Each prints what it found and returns non-zero, with the reason on stderr, on a fault.

# check_self_contained EXE FORMAT SUBSYSTEM: the executable is for the expected machine
# (pei-i386, pei-x86-64) and subsystem ("Windows GUI", "Windows CUI") and imports only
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

# check_version_record EXE VERSION: the executable's version record holds VERSION as its
# file version and "Velkor" as its product name.
check_version_record() {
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
  echo "$exe: file version $version, product name Velkor"
}

# check_icon EXE: the executable carries an icon (resource type 14, an icon group).
check_icon() {
  if ! grep -q '^[0-9a-f]*   Entry: ID: 0x00000e,' <<<"$(x86_64-w64-mingw32-objdump -p "$1")"; then
    echo "$1 has no icon" >&2
    return 1
  fi
  echo "$1: an icon"
}
