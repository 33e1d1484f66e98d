#!/usr/bin/env bash
# The Debian package as a user gets it: named for the project's version, its control data
# naming the libraries the programs really need, accepted by lintian and by apt, every
# program with a compressed man page, and its programs working from the unpacked tree:
# velkor-dump lists an example byte for byte, the window opens a file in an X server.
# Usage: deb_test.sh VELKOR.deb SOURCE_DIR VERSION
set -uo pipefail
deb="$(realpath "$1")"
src="$(realpath "$2")"
version="$3"

for tool in dpkg-deb lintian apt-get; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done
work="$(mktemp -d "${TMPDIR:-/tmp}/velkor-deb.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# The programs read the dictionary beside them, not one of the user's.
export XDG_DATA_HOME="$work/no-data-home"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# --- The name and the control data.
[ "$(basename "$deb")" = "velkor_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "the package is named $(basename "$deb"), not for version $version"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = velkor ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ -n "$(field Section)" ] && [ -n "$(field Priority)" ] || fail "no Section or Priority"
grep -qE '^.+ <[^ @]+@[^ @]+>$' <<<"$(field Maintainer)" || fail "Maintainer is no name and address: $(field Maintainer)"
# Depends names each package the programs need: those of the libraries they link, found
# by dpkg-shlibdeps, and the toolkit's platform plugins, which it loads at run time.
depends="$(field Depends)"
echo "Depends: $depends"
names=" $(sed 's/([^)]*)//g; s/,/ /g' <<<"$depends" | tr -s ' ') "
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins; do
  [[ "$names" == *" $package "* ]] || fail "Depends does not name $package"
done
# ...and only libraries and the platform plugins.
for package in $names; do
  case "$package" in
  qt6-qpa-plugins | lib*) ;;
  *) fail "Depends names $package, which is neither a library nor the platform plugins" ;;
  esac
done

# --- Debian's checks: lintian finds no error or warning; apt would install it here.
if ! lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1; then
  cat "$work/lintian.txt" >&2
  fail "lintian rejects the package"
fi
if ! apt-get install --simulate -q "$deb" >"$work/apt.txt" 2>&1; then
  cat "$work/apt.txt" >&2
  fail "apt would not install the package"
fi

# --- The files.
root="$work/root"
dpkg-deb -x "$deb" "$root" || {
  fail "dpkg-deb cannot unpack the package"
  exit 1
}
expect_file() { [ -f "$root/$1" ] || fail "no $1 in the package"; }
for file in usr/libexec/velkor/velkor usr/libexec/velkor/RGD_DIC.TXT usr/share/applications/velkor.desktop \
  usr/share/mime/packages/velkor.xml usr/share/icons/hicolor/scalable/apps/velkor.svg \
  usr/share/doc/velkor/copyright usr/share/doc/velkor/changelog.gz; do
  expect_file "$file"
done
cmp -s "$root/usr/libexec/velkor/RGD_DIC.TXT" "$src/examples/RGD_DIC.TXT" || fail "RGD_DIC.TXT is not the examples' dictionary"
zcat "$root/usr/share/doc/velkor/changelog.gz" | head -n 1 | grep -qF "velkor ($version)" ||
  fail "the changelog's last entry is not for $version"
# Every program among the programs is there with a man page, and the window and
# velkor-dump are among them.
programs=()
for program in "$root"/usr/bin/*; do
  name="$(basename "$program")"
  programs+=("$name")
  [ -x "$program" ] || fail "usr/bin/$name does not run"
  expect_file "usr/share/man/man1/$name.1.gz"
  gzip -t "$root/usr/share/man/man1/$name.1.gz" 2>/dev/null || fail "the man page of $name is not gzipped"
  # Each command-line program tells the package's version.
  if [ "$name" != velkor ]; then
    [ "$("$program" --version 2>&1)" = "$name $version" ] || fail "$name --version: $("$program" --version 2>&1)"
  fi
done
echo "programs: ${programs[*]}"
[[ " ${programs[*]} " == *" velkor "* ]] || fail "the window is not among the programs"
[[ " ${programs[*]} " == *" velkor-dump "* ]] || fail "velkor-dump is not among the programs"
# The description and the window's man page name every other program.
for name in "${programs[@]}"; do
  [ "$name" != velkor ] || continue
  grep -qw -- "$name" <<<"$(field Description)" || fail "the package's description does not name $name"
  zcat "$root/usr/share/man/man1/velkor.1.gz" | sed -n '/^\.SH SEE ALSO/,$p' | grep -qF ".BR ${name//-/\\-} (1)" ||
    fail "velkor(1) does not name $name(1) under SEE ALSO"
done
# A file is in md5sums exactly when it is in the package.
dpkg-deb -e "$deb" "$work/control"
diff <(cd "$root" && find . -type f | sed 's|^\./||' | sort) <(awk '{print $2}' "$work/control/md5sums" | sort) >&2 ||
  fail "md5sums does not list the package's files"
(cd "$root" && md5sum --quiet -c "$work/control/md5sums") >&2 || fail "a file differs from its md5sum"

# --- The programs, run from the unpacked tree; each finds the dictionary beside it.
dump="$root/usr/bin/velkor-dump"
if [ -x "$dump" ]; then
  for example in values plain nested; do
    "$dump" "$src/examples/$example.rgd" >"$work/$example.txt" 2>"$work/err.txt" || fail "velkor-dump $example.rgd: $(cat "$work/err.txt")"
    cmp -s "$work/$example.txt" "$src/tests/e2e/golden/$example.txt" ||
      fail "velkor-dump's listing of $example.rgd differs from the golden one"
  done
fi
# The window: opened empty, Open RGD through the file dialog, and `velkor FILE`, each
# compared with the golden listing.
bash "$src/tests/app/window_e2e.sh" "$root/usr/bin/velkor" "$dump" "$src/examples/values.rgd" \
  "$src/tests/e2e/golden/values.txt" || fail "the unpacked window failed its end-to-end test"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "1 passed, 0 failed"
