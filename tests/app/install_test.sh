#!/usr/bin/env bash
# cmake --install lays out what a desktop needs: the program in a folder of its own with
# RGD_DIC.TXT beside it, a link to it among the programs, a valid menu entry that opens
# .rgd files, the file type of .rgd files and the icon.
# Usage: install_test.sh BUILD_DIR
set -uo pipefail
build="$1"

for tool in desktop-file-validate update-mime-database update-desktop-database; do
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
  grep -q '<match type="string" value="Relic Chunky" offset="0"/>' "$root/share/mime/packages/velkor.xml" ||
    fail "the file type does not know the files' first bytes"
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
grep -qx 'application/x-velkor-rgd:\*.rgd' <(cut -d: -f2- "$prefix/share/mime/globs2") ||
  fail "the file type database does not know *.rgd"
grep -q '^application/x-velkor-rgd=.*velkor.desktop' "$prefix/share/applications/mimeinfo.cache" ||
  fail "the desktop does not offer Velkor for .rgd files"

# Staged for a package (DESTDIR): everything under the stage, no caches touched.
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/stage.log" 2>&1 ||
  { cat "$work/stage.log" >&2; fail "staged install failed"; }
check_tree "$work/stage/usr" "Exec=/usr/bin/velkor %f"
[ ! -e "$work/stage/usr/share/mime/mime.cache" ] || fail "a staged install ran the file type database"
echo "1 passed, 0 failed"
