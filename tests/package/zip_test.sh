#!/usr/bin/env bash
# A Windows zip as a user gets it: one folder named for the version and the machine,
# holding the programs, RGD_DIC.TXT, README.txt and LICENSE.txt (CR LF line ends); each
# program self-contained, with the project's version in its version record. With a wine
# runner given (64-bit only), velkor-dump.exe runs where it was unpacked and lists the
# examples byte for byte, its dictionary found beside it.
# Usage: zip_test.sh ZIP SOURCE_DIR VERSION [WINE-RUN PREFIX]
set -uo pipefail
zip="$(realpath "$1")"
src="$(realpath "$2")"
version="$3"
wine_run="${4:-}"
prefix="${5:-}"

source "$src/scripts/lib/pe.sh"
work="$(mktemp -d "${TMPDIR:-/tmp}/velkor-zip.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

case "$(basename "$zip")" in
"velkor-$version-win64.zip") bits=64 format=pei-x86-64 ;;
"velkor-$version-win32.zip") bits=32 format=pei-i386 ;;
*)
  echo "FAIL: $(basename "$zip") is not named velkor-$version-win64.zip or -win32.zip" >&2
  exit 1
  ;;
esac
folder="velkor-$version-win$bits"

(cd "$work" && cmake -E tar xf "$zip") || {
  echo "FAIL: cannot unpack $zip" >&2
  exit 1
}
[ "$(cd "$work" && ls -A)" = "$folder" ] || fail "the zip does not hold just the folder $folder: $(cd "$work" && ls -A | tr '\n' ' ')"
dir="$work/$folder"
files="$(cd "$dir" && LC_ALL=C ls -A | tr '\n' ' ')"
echo "$folder: $files"
for file in velkor.exe velkor-dump.exe velkor-patch.exe RGD_DIC.TXT README.txt LICENSE.txt; do
  [ -f "$dir/$file" ] || fail "no $file in the zip"
done
for file in "$dir"/*; do
  case "$(basename "$file")" in
  *.exe | RGD_DIC.TXT | README.txt | LICENSE.txt) ;;
  *) fail "$(basename "$file") does not belong in the zip" ;;
  esac
done

cmp -s "$dir/RGD_DIC.TXT" "$src/examples/RGD_DIC.TXT" || fail "RGD_DIC.TXT is not the examples' dictionary"
# Text for Notepad: every line ends in CR LF, and there is text.
for text in README.txt LICENSE.txt; do
  [ -s "$dir/$text" ] || fail "$text is empty"
  [ "$(tr -cd '\n' <"$dir/$text" | wc -c)" = "$(grep -c $'\r$' "$dir/$text")" ] ||
    fail "$text has a line break that is not CR LF"
  [ "$(tail -c 2 "$dir/$text" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$text does not end in CR LF"
done
grep -qF "Velkor $version"$'\r' "$dir/README.txt" || fail "README.txt does not name version $version"
# README.txt is a Windows user's guide: which zip, a Command Prompt in the folder, the
# round trip with Windows paths, the encodings of an edited listing, the dictionary.
while IFS= read -r phrase; do
  grep -qF -- "$phrase" "$dir/README.txt" || fail "README.txt does not say: $phrase"
done <<PHRASES
velkor-$version-win64.zip
velkor-$version-win32.zip
type  cmd  and press Enter
velkor-dump.exe --out-dir edits C:\\Games\\Game\\data
velkor-patch.exe --edits edits --out-dir mod C:\\Games\\Game\\data
(Notepad: "UTF-8 with BOM")
A listing saved as UTF-8 without the mark (Notepad: "UTF-8") is refused,
read the RGD_DIC.TXT in their own folder
that holds a NUL byte
PHRASES

# Every program: self-contained, for this machine, with the version record.
check_self_contained "$dir/velkor.exe" "$format" "Windows GUI" || fail "velkor.exe is not a self-contained window program"
check_icon "$dir/velkor.exe" || fail "velkor.exe has no icon"
for exe in "$dir"/*.exe; do
  if [ "$(basename "$exe")" != velkor.exe ]; then
    check_self_contained "$exe" "$format" "Windows CUI" || fail "$(basename "$exe") is not a self-contained console program"
  fi
  check_version_record "$exe" "$version" || fail "$(basename "$exe") lacks the version record of $version"
done

if [ -n "$wine_run" ]; then
  # Run from the unpacked folder: no dictionary is named, so it must be the one beside it.
  cd "$dir" || exit 1
  # Each command-line program tells the zip's version.
  for exe in *.exe; do
    [ "$exe" != velkor.exe ] || continue
    out="$("$wine_run" "$prefix" "./$exe" --version 2>&1 | tr -d '\r')"
    [ "$out" = "${exe%.exe} $version" ] || fail "$exe --version: $out"
  done
  for example in values plain nested; do
    cp "$src/examples/$example.rgd" "$work/$example.rgd"
    "$wine_run" "$prefix" ./velkor-dump.exe "../$example.rgd" >"$work/$example.txt" 2>"$work/err.txt" ||
      fail "velkor-dump.exe $example.rgd: $(cat "$work/err.txt")"
    cmp -s "$work/$example.txt" "$src/tests/e2e/golden/$example.txt" ||
      fail "velkor-dump.exe's listing of $example.rgd differs from the golden one"
  done
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "1 passed, 0 failed"
