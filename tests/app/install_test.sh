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

# check_tree ROOT: the installed files under ROOT (the prefix as seen on disk).
check_tree() {
  local root="$1"
  [ -x "$root/libexec/velkor/velkor" ] || fail "no program in $root/libexec/velkor"
  [ -s "$root/libexec/velkor/RGD_DIC.TXT" ] || fail "no RGD_DIC.TXT beside the program"
  [ -L "$root/bin/velkor" ] || fail "no link $root/bin/velkor"
  [ "$(readlink "$root/bin/velkor")" = "../libexec/velkor/velkor" ] || fail "the link is not relative"
  [ "$(readlink -f "$root/bin/velkor")" = "$(readlink -f "$root/libexec/velkor/velkor")" ] ||
    fail "the link does not lead to the program"
  local entry="$root/share/applications/velkor.desktop"
  [ -f "$entry" ] || fail "no menu entry"
  desktop-file-validate "$entry" || fail "the menu entry is not valid"
  grep -qx 'Exec=velkor %f' "$entry" || fail "the menu entry does not pass the file"
  grep -qx 'MimeType=application/x-velkor-rgd;' "$entry" || fail "the menu entry does not open .rgd files"
  grep -qx 'Icon=velkor' "$entry" || fail "the menu entry has no icon"
  [ -f "$root/share/mime/packages/velkor.xml" ] || fail "no file type"
  grep -q '<glob pattern="\*.rgd"/>' "$root/share/mime/packages/velkor.xml" || fail "the file type is not for *.rgd"
  local icon="$root/share/icons/hicolor/scalable/apps/velkor.svg"
  [ -f "$icon" ] || fail "no icon"
  grep -q '<svg' "$icon" || fail "the icon is no SVG"
}

# Straight into a prefix: the desktop's caches are brought up to date as well.
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "install failed"; }
check_tree "$prefix"
grep -qx 'application/x-velkor-rgd:\*.rgd' <(cut -d: -f2- "$prefix/share/mime/globs2") ||
  fail "the file type database does not know *.rgd"
grep -q '^application/x-velkor-rgd=.*velkor.desktop' "$prefix/share/applications/mimeinfo.cache" ||
  fail "the desktop does not offer Velkor for .rgd files"

# Staged for a package (DESTDIR): everything under the stage, no caches touched.
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/stage.log" 2>&1 ||
  { cat "$work/stage.log" >&2; fail "staged install failed"; }
check_tree "$work/stage/usr"
[ ! -e "$work/stage/usr/share/mime/mime.cache" ] || fail "a staged install ran the file type database"
echo "1 passed, 0 failed"
