#!/usr/bin/env bash
# cmake --install lays out what a desktop needs: the program in a folder of its own with
# RGD_DIC.TXT beside it, a link to it among the programs, a valid menu entry that opens
# .rgd files, the file type of .rgd files (by name, and by content only for the chunk type
# Velkor reads) and the icon. The installed programs read the user's own RGD_DIC.TXT
# ($XDG_DATA_HOME/velkor, by default ~/.local/share/velkor) before the one beside them.
# Usage: install_test.sh BUILD_DIR
set -uo pipefail
build="$1"

for tool in desktop-file-validate update-mime-database update-desktop-database gio; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done
work="$(mktemp -d "${TMPDIR:-/tmp}/velkor-install.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# check_tree ROOT EXEC: the installed files under ROOT (the prefix as seen on disk); EXEC
# is the menu entry's Exec line, which names the program by its installed full path.
check_tree() {
  local root="$1" exec="$2"
  [ -x "$root/libexec/velkor/velkor" ] || fail "no program in $root/libexec/velkor"
  [ -s "$root/libexec/velkor/RGD_DIC.TXT" ] || fail "no RGD_DIC.TXT beside the program"
  [ -L "$root/bin/velkor" ] || fail "no link $root/bin/velkor"
  [ "$(readlink "$root/bin/velkor")" = "../libexec/velkor/velkor" ] || fail "the link is not relative"
  [ "$(readlink -f "$root/bin/velkor")" = "$(readlink -f "$root/libexec/velkor/velkor")" ] ||
    fail "the link does not lead to the program"
  local entry="$root/share/applications/velkor.desktop"
  [ -f "$entry" ] || fail "no menu entry"
  desktop-file-validate "$entry" || fail "the menu entry is not valid"
  grep -qxF "$exec" "$entry" || fail "the menu entry does not run the installed program: $(grep '^Exec' "$entry")"
  # Found without PATH, and not hidden when the programs' folder is not on it.
  ! grep -q '^TryExec=' "$entry" || fail "the menu entry depends on PATH: $(grep '^TryExec' "$entry")"
  grep -qx 'MimeType=application/x-velkor-rgd;' "$entry" || fail "the menu entry does not open .rgd files"
  grep -qx 'Icon=velkor' "$entry" || fail "the menu entry has no icon"
  [ -f "$root/share/mime/packages/velkor.xml" ] || fail "no file type"
  grep -q '<glob pattern="\*.rgd"/>' "$root/share/mime/packages/velkor.xml" || fail "the file type is not for *.rgd"
  grep -q '<match type="string" value="Relic Chunky" offset="0">' "$root/share/mime/packages/velkor.xml" ||
    fail "the file type does not know the files' first bytes"
  grep -q '<match type="string" value="DATAAEGD" offset="24"/>' "$root/share/mime/packages/velkor.xml" ||
    fail "the file type does not know the chunk type"
  local icon="$root/share/icons/hicolor/scalable/apps/velkor.svg"
  [ -f "$icon" ] || fail "no icon"
  grep -q '<svg' "$icon" || fail "the icon is no SVG"
}

# Straight into a prefix (with a space in its name, as a user's folder may have): the
# desktop's caches are brought up to date as well.
prefix="$work/my prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "install failed"; }
check_tree "$prefix" "Exec=\"$prefix/bin/velkor\" %f"
# Everything installed is listed, for uninstalling and packaging.
for file in bin/velkor libexec/velkor/velkor libexec/velkor/RGD_DIC.TXT share/applications/velkor.desktop \
  share/mime/packages/velkor.xml share/icons/hicolor/scalable/apps/velkor.svg; do
  grep -qxF "$prefix/$file" "$build/install_manifest.txt" || fail "install_manifest.txt does not list $file"
done
grep -aq 'Relic Chunky' "$prefix/share/mime/magic" || fail "the file type database does not know the first bytes"
# The window's man page names every other program's under SEE ALSO, and each is installed.
for program in "$prefix"/bin/*; do
  name="$(basename "$program")"
  [ "$name" != velkor ] || continue
  [ -f "$prefix/share/man/man1/$name.1" ] || fail "no man page of $name"
  sed -n '/^\.SH SEE ALSO/,$p' "$prefix/share/man/man1/velkor.1" | grep -qF ".BR ${name//-/\\-} (1)" ||
    fail "velkor(1) does not name $name(1) under SEE ALSO"
done

# chunky TYPE: a small game-data file whose chunk type is the eight bytes TYPE (NUL-padded),
# with one float, 2.5, under the key 0x11.
chunky() {
  printf 'Relic Chunky'
  head -c 12 /dev/zero
  printf '%s' "$1"
  head -c $((8 - ${#1})) /dev/zero
  head -c 20 /dev/zero
  printf '\001\0\0\0\021\0\0\0\0\0\0\0\0\0\0\0\0\0\040\100'
}
# By content, as a file manager tells a file without the .rgd name: only the chunk type
# Velkor reads is its file type; other chunky files, which it refuses, are not.
mkdir "$work/types"
content_type() {
  XDG_DATA_HOME="$prefix/share" XDG_DATA_DIRS=/usr/share gio info -a standard::content-type "$1" 2>/dev/null |
    sed -n 's/^ *standard::content-type: //p'
}
while read -r name type expected; do
  chunky "$type" >"$work/types/$name"
  [ "$(content_type "$work/types/$name")" = "$expected" ] ||
    fail "$name (chunk type $type) is of the file type $(content_type "$work/types/$name"), not $expected"
done <<'CASES'
data.bin DATAAEGD application/x-velkor-rgd
folder.bin FOLDINFO application/octet-stream
lower.bin dataaegd application/octet-stream
short.bin DATA application/octet-stream
named.rgd FOLDINFO application/x-velkor-rgd
CASES
grep -qx 'application/x-velkor-rgd:\*.rgd' <(cut -d: -f2- "$prefix/share/mime/globs2") ||
  fail "the file type database does not know *.rgd"
grep -q '^application/x-velkor-rgd=.*velkor.desktop' "$prefix/share/applications/mimeinfo.cache" ||
  fail "the desktop does not offer Velkor for .rgd files"

# The installed dictionary lies in a folder the user may not write; the user's own, in the
# data folder, comes first for velkor-dump and velkor-patch (and the window, which the
# window's tests show), and an explicit --dictionary before both.
chunky DATAAEGD >"$work/one.rgd"
# The user's dictionary names the key as another key's hash would be listed: a dictionary
# that does not name the key takes any name for it but another key's hash, so velkor-patch
# takes the edit below only from this dictionary.
printf '#RGD_DIC\r\n0x00000011=0x00000022\r\n' >"$work/mine.txt"
cp "$prefix/libexec/velkor/RGD_DIC.TXT" "$work/installed.txt"
# The listing made with the user's dictionary, its value edited: velkor-patch takes it only
# when it reads the same dictionary.
"$prefix/bin/velkor-dump" --dictionary "$work/mine.txt" "$work/one.rgd" | sed 's/2\.500000/7.5/' >"$work/edit.txt"
grep -q '^GameData\["0x00000022"\] = 7.5' "$work/edit.txt" || fail "velkor-dump --dictionary does not name the key"
# dictionary_case XDG_DATA_HOME WHERE [OPTION...]: the user's dictionary put in WHERE (home,
# data or none), the two programs run with XDG_DATA_HOME so ("unset" for none); prints
# "mine" when the user's dictionary named the key, "installed" otherwise.
dictionary_case() {
  local xdg="$1" where="$2"
  shift 2
  rm -rf "$work/home" "$work/data"
  mkdir -p "$work/home" "$work/data"
  case "$where" in
  home) mkdir -p "$work/home/.local/share/velkor" && cp "$work/mine.txt" "$work/home/.local/share/velkor/RGD_DIC.TXT" ;;
  data) mkdir -p "$work/data/velkor" && cp "$work/mine.txt" "$work/data/velkor/RGD_DIC.TXT" ;;
  esac
  local env=(env -u XDG_DATA_HOME HOME="$work/home")
  [ "$xdg" = unset ] || env+=(XDG_DATA_HOME="$xdg")
  local dumped patched
  dumped="$("${env[@]}" "$prefix/bin/velkor-dump" "$@" "$work/one.rgd" 2>&1)" || fail "velkor-dump failed: $dumped"
  if "${env[@]}" "$prefix/bin/velkor-patch" --dry-run "$@" "$work/one.rgd" "$work/edit.txt" >"$work/patch.log" 2>&1; then
    patched=mine
  else
    patched=installed
  fi
  case "$dumped" in
  *'GameData["0x00000022"] = 2.500000'*) dumped=mine ;;
  *'Could not load'*) fail "velkor-dump found no dictionary: $dumped" ;;
  *) dumped=installed ;;
  esac
  [ "$dumped" = "$patched" ] || fail "velkor-dump read the $dumped dictionary, velkor-patch the $patched: $(cat "$work/patch.log")"
  echo "$dumped"
}
while read -r xdg where expected options; do
  [ "$xdg" = "-" ] && xdg=""
  # shellcheck disable=SC2086 # the options are words
  got="$(dictionary_case "${xdg//WORK/$work}" "$where" ${options//WORK/$work})" || exit 1
  [ "$got" = "$expected" ] ||
    fail "XDG_DATA_HOME ${xdg:-(empty)}, the user's dictionary in $where, $options: the $got dictionary was read, not the $expected"
done <<'CASES'
unset none installed
unset home mine
- none installed
- home mine
relative home mine
WORK/data none installed
WORK/data data mine
WORK/data home installed
unset home installed --dictionary WORK/installed.txt
WORK/data data installed --dictionary WORK/installed.txt
CASES

# Staged for a package (DESTDIR): everything under the stage, no caches touched.
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/stage.log" 2>&1 ||
  { cat "$work/stage.log" >&2; fail "staged install failed"; }
check_tree "$work/stage/usr" "Exec=/usr/bin/velkor %f"
[ ! -e "$work/stage/usr/share/mime/mime.cache" ] || fail "a staged install ran the file type database"
echo "1 passed, 0 failed"
