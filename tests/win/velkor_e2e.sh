#!/usr/bin/env bash
# The Windows window, velkor.exe, under wine64 in an X server (Xvfb), driven as a user
# drives it: Enter at start, which presses Open RGD, and a name typed in its dialog without
# .rgd; Open RGD through the system's file dialog, Copy, Save TXT through the file
# dialog, Open RGD on a file that is no game-data file, Open TXT and Save TXT of every byte
# and a long line, Exit. The clipboard and the saved file must hold velkor-dump's listing
# of the same file, the bad file must give the "Error" box, the text file must come back
# byte for byte, and the program must end with exit code 0.
# Usage: velkor_e2e.sh WINE-RUN PREFIX VELKOR.EXE WINDOW-PROBE.EXE VELKOR-DUMP.EXE FILE.rgd
# WINE-RUN is cmake/toolchains/wine-run.sh, PREFIX the build's wine prefix. With
# VELKOR_SCREENSHOT=FILE.png set, a picture of the window showing the listing is kept.
# There is no window manager: wine draws the windows' frames itself, and keys go to the
# window given the focus. Wine's file dialog takes a Windows path (Z: is the Unix root).
set -uo pipefail

# With VELKOR_E2E_DISPLAY set, the window is driven on that X server, on which the wine
# session's desktop was started (the Windows stage's); otherwise on a fresh Xvfb.
if [ "${1:-}" != "--inside-x" ]; then
  for tool in xvfb-run xdotool xclip iconv; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
  done
  if [ -n "${VELKOR_E2E_DISPLAY:-}" ]; then
    export DISPLAY="$VELKOR_E2E_DISPLAY"
    exec bash "$0" --inside-x "$@"
  fi
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash "$0" --inside-x "$@"
fi
shift
wine_run="$1"
prefix="$2"
velkor="$3"
probe="$4"
dump="$5"
rgd="$6"

work="$(mktemp -d "${TMPDIR:-/tmp}/velkor-win-e2e.XXXXXX")"
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/err.txt" ] && sed 's/^/velkor.exe: /' "$work/err.txt" >&2
  exit 1
}

# windows_path PATH: the path as a Windows program names it.
windows_path() { printf 'Z:%s' "$(realpath -m "$1" | tr / '\\')"; }

source "$(dirname "${BASH_SOURCE[0]}")/../support/x11.sh"

# The frame wine draws around the client area: its left (and right and bottom) border
# and its top, caption bar included.
border=0
top=0
# click X Y: a left click at the point of the main window's client area.
click() { click_at "$main" $(($1 + border)) $(($2 + top)); }

# choose_in_dialog TITLE PATH: types the path into the file dialog and confirms it.
choose_in_dialog() {
  local dialog
  dialog="$(wait_for_window "$1")" || exit 1
  dialog_focused() {
    xdotool windowfocus --sync "$dialog" 2>/dev/null
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$dialog" ]
  }
  dialog_gone() { [ -z "$(visible_window "$1")" ]; }
  local attempt
  for attempt in 1 2 3; do
    wait_until 10 dialog_focused || fail "the \"$1\" dialog did not take the focus"
    # Alt+N: the "File name:" field, whatever took the focus first; Ctrl+A: replace what is there.
    xdotool key alt+n ctrl+a
    xdotool type --delay 2 "$2"
    xdotool key Return
    wait_until 5 dialog_gone "$1" && return 0
  done
  fail "the \"$1\" dialog did not take the typed path"
}

# close_with KEY NAME ID: presses the key in the window named NAME until it is gone.
close_with() {
  local attempt
  window_gone() { [ -z "$(visible_window "$1")" ]; }
  for attempt in 1 2 3; do
    xdotool windowfocus --sync "$3" 2>/dev/null
    xdotool key "$1"
    wait_until 5 window_gone "$2" && return 0
  done
  fail "the \"$2\" window did not close"
}

# box_says NAME PATTERN: waits for the box named NAME and fails unless its text matches
# the extended regular expression; prints the box's id.
box_says() {
  local id
  id="$(wait_for_window "$1")" || exit 1
  "$wine_run" "$prefix" "$probe" texts "$1" >"$work/box.txt" || fail "the \"$1\" box cannot be read"
  grep -qE "$2" "$work/box.txt" || fail "the \"$1\" box says: $(tr '\r\n' '  ' <"$work/box.txt")"
  echo "$id"
}

# The listing velkor-dump writes for the file, with the same dictionary beside it.
"$wine_run" "$prefix" "$dump" -o "$(windows_path "$work/dump.txt")" "$(windows_path "$rgd")" ||
  fail "velkor-dump.exe could not list $rgd"

cd "$work" || fail "no work folder"
# The window is started once: a second start after wine failed would leave a window the
# test did not expect (exit_by_button reads a failure of wine's own).
start_velkor() {
  VELKOR_WINE_RUN_ONCE=1 "$wine_run" "$prefix" "$velkor" "$@" >"$work/out.txt" 2>"$work/err.txt" &
  pid=$!
}
start_velkor
main="$(timeout 30 xdotool search --sync --onlyvisible --name '^Velkor 0\.2$' 2>/dev/null | head -n 1)"
if [ -z "$main" ]; then
  # Wine shows every window of a session through one desktop process, which took the X
  # display of the program that started it. One left from an earlier run, its display
  # gone, ends shortly: start the program once more on a desktop of this display.
  echo "no window after 30 s; starting velkor.exe again" >&2
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  sleep 5
  start_velkor
  main="$(wait_for_window 'Velkor 0\.2')" || exit 1
fi
geometry="$(xdotool getwindowgeometry "$main")"
read -r width height < <(sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p' <<<"$geometry")
read -r left upper < <(sed -n 's/.*Position: \([0-9-]*\),\([0-9-]*\).*/\1 \2/p' <<<"$geometry")
border=$(((width - 792) / 2))
top=$((height - 573 - border))
echo "window ${width}x${height} at $left,$upper; client 792x573 inside a frame of $border, $top"
[ "$border" -ge 0 ] && [ "$top" -gt "$border" ] && [ $((width - 2 * border)) -eq 792 ] ||
  fail "the client area is not 792 x 573: $geometry"
# Centred on the 1024 x 768 screen.
[ "$left" -eq $(((1024 - width) / 2)) ] && [ "$upper" -eq $(((768 - height) / 2)) ] ||
  fail "the window is not centred: $geometry"

# The controls velkor.exe made, against the shared description of the form.
"$wine_run" "$prefix" "$probe" form >"$work/form.txt" || fail "the window differs from the form: $(cat "$work/form.txt")"
cat "$work/form.txt"

# memo_is EXPECTED WHAT: fails unless the text area holds EXPECTED (UTF-8, CR LF breaks).
memo_is() {
  "$wine_run" "$prefix" "$probe" memo 'Velkor 0.2' >"$work/memo.txt" || fail "the text area cannot be read"
  if ! cmp -s "$work/memo.txt" <(printf '%s' "$1"); then
    diff <(printf '%s' "$1" | od -c) <(od -c "$work/memo.txt") | head -20 >&2
    fail "the text area differs: $2"
  fi
}
# focus_is CONTROL: fails unless the control ("Class Text") has the keyboard focus.
focus_is() {
  local focus
  focus="$("$wine_run" "$prefix" "$probe" focus 'Velkor 0.2' | tr -d '\r')"
  [ "$focus" = "$1" ] || fail "the focus is on \"$focus\", not on \"$1\""
}

# Enter, the first key pressed, presses the button that has the focus at start, Open RGD;
# its dialog adds .rgd to a name typed without it.
focus_is "Button Open RGD..."
cp "$rgd" "$work/typed.rgd"
# The window given the keyboard, as a window manager gives it to a new window.
xdotool windowfocus --sync "$main" 2>/dev/null
xdotool key Return
choose_in_dialog Open "$(windows_path "$work/typed")"
typed_open() { "$wine_run" "$prefix" "$probe" memo 'Velkor 0.2' 2>/dev/null | head -c 1 | grep -q .; }
wait_until 20 typed_open || fail "Open RGD of a name typed without .rgd showed no listing"
no_box
memo_is "$(iconv -f CP1252 -t UTF-8 "$work/dump.txt")" "after Open RGD of a name typed without .rgd"
echo "Enter at start: Open RGD; a name typed without .rgd opens the .rgd file"
# A name that names no file, with .rgd or without: the window says so and asks again;
# cancelled, nothing changes.
xdotool key Return
choose_in_dialog Open "$(windows_path "$work/nothing")"
box="$(box_says Velkor 'nothing(\.rgd)?"\. There is no such file\.')" || exit 1
close_with Return Velkor "$box"
dialog="$(wait_for_window Open)" || exit 1
close_with Escape Open "$dialog"
no_box
memo_is "$(iconv -f CP1252 -t UTF-8 "$work/dump.txt")" "after Open RGD of a name that names no file"
echo "Open RGD of a name that names no file: a box says so, and the dialog asks again"

# Paste at (4, 168): any CR, LF or CR LF a line break; a character Windows-1252 lacks,
# an emoji too, one "?".
printf 'one\rtwo\nthree\r\nfour \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80 caf\xc3\xa9 \xe2\x82\xac' |
  xclip -selection clipboard -i
click 41 179
# Wine takes the X clipboard through its desktop process, which a loaded machine may
# start late: Paste again (it replaces the whole text) until the text comes.
memo_filled() { "$wine_run" "$prefix" "$probe" memo 'Velkor 0.2' 2>/dev/null | head -c 1 | grep -q .; }
for attempt in 1 2 3 4 5; do
  wait_until 4 memo_filled && break
  click 41 179
done
memo_is $'one\r\ntwo\r\nthree\r\nfour ?? ? caf\xc3\xa9 \xe2\x82\xac' "after Paste"
echo "Paste: CR, LF and CR LF are breaks; characters Windows-1252 lacks are one \"?\" each"

# The keyboard in the text area: Tab types a tab; Shift+Tab and Ctrl+Tab leave it.
click 400 300
focus_is Edit
xdotool key ctrl+End Tab
focus_is Edit
memo_is $'one\r\ntwo\r\nthree\r\nfour ?? ? caf\xc3\xa9 \xe2\x82\xac\t' "after Tab"
xdotool key shift+Tab
focus_is "Button Paste"
click 400 300
xdotool key ctrl+Tab
focus_is "Button Open RGD..."
echo "Keyboard: Tab types a tab in the text area, Shift+Tab and Ctrl+Tab leave it"

# A file dropped on the window: a .txt opens as Open TXT would, any other as Open RGD.
printf 'dropped\nline' >"$work/dropped.txt"
"$wine_run" "$prefix" "$probe" drop 'Velkor 0.2' "$(windows_path "$work/dropped.txt")" || fail "cannot drop a file"
dropped() { "$wine_run" "$prefix" "$probe" memo 'Velkor 0.2' 2>/dev/null | grep -q dropped; }
wait_until 20 dropped || fail "the dropped .txt file was not opened"
memo_is $'dropped\r\nline' "after a .txt file was dropped"
no_box
echo "Drop: a .txt file opens as Open TXT would"

# Open RGD... at (4, 24), 75 x 23.
click 41 35
choose_in_dialog Open "$(windows_path "$rgd")"
sleep 0.3
no_box
if [ -n "${VELKOR_SCREENSHOT:-}" ]; then import -window "$main" "$VELKOR_SCREENSHOT" || fail "no screenshot"; fi

# Copy at (4, 144). The clipboard holds the text as UTF-8 with LF between lines.
xclip -selection clipboard -i /dev/null
click 41 155
# Wine's clipboard reaches X through its desktop process, which a loaded machine may start
# late: Copy again (it changes nothing) before giving up.
if ! wait_until 10 clipboard_filled; then
  click 41 155
  wait_until 20 clipboard_filled || fail "nothing came to the clipboard"
fi
clipboard_is "$work/dump.txt" "velkor-dump's listing"
echo "Copy: the clipboard holds velkor-dump's listing"

# Save TXT... at (4, 48), into a new file.
click 41 59
choose_in_dialog 'Save As' "$(windows_path "$work/saved.txt")"
saved() { [ -s "$work/saved.txt" ]; }
wait_until 10 saved || fail "Save TXT wrote no file"
if ! cmp "$work/dump.txt" "$work/saved.txt"; then
  fail "the saved file differs from velkor-dump's output"
fi
echo "Save TXT: the file is velkor-dump's output, byte for byte"
no_box

# Open RGD on a file that is no game-data file: the "Error" box, its text read from
# inside the session.
printf 'This is plain text, and no game-data file at all: no magic here.\r\n' >"$work/plain.rgd"
click 41 35
choose_in_dialog Open "$(windows_path "$work/plain.rgd")"
box="$(box_says Error $'^Does not seem to be an RGD file, sorry\\.\r?$')" || exit 1
echo "Open RGD on plain text: \"Error\" box, \"Does not seem to be an RGD file, sorry.\""
close_with Return Error "$box"
no_box

# Open RGD on a valid file whose listing is more than the text area takes (50,000 floats,
# about 1.9 MB of text): the "Error" box says the size velkor-dump.exe lists and that it
# writes such a listing, at once rather than after the control has laid the text out; the
# text area stays hidden and empty, and the window answers the next Open RGD. Open TXT
# refuses the listing as a text file.
python3 - "$work/large.rgd" <<'PY' || fail "cannot make a file with a large listing"
import struct, sys
count = 50000
header = b"Relic Chunky" + bytes(12) + b"DATAAEGD" + bytes(20)
entries = b"".join(struct.pack("<IiI", 0x51000000 + i, 0, 4 * i) for i in range(count))
values = b"".join(struct.pack("<f", i + 0.5) for i in range(count))
open(sys.argv[1], "wb").write(header + struct.pack("<I", count) + entries + values)
PY
"$wine_run" "$prefix" "$dump" -o "$(windows_path "$work/large.txt")" "$(windows_path "$work/large.rgd")" ||
  fail "velkor-dump.exe could not list the large file"
large_bytes=$(wc -c <"$work/large.txt")
large_lines=$(($(tr -cd '\n' <"$work/large.txt" | wc -c) + 1))
[ "$large_bytes" -gt 1000000 ] && [ "$large_bytes" -lt 2000000 ] ||
  fail "the large listing is $large_bytes bytes, not just over the text area's 1,000,000"
# grouped N: the count with a comma between groups of three digits.
grouped() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }
click 41 35
choose_in_dialog Open "$(windows_path "$work/large.rgd")"
box="$(box_says Error "^This file is valid, but its listing of $(grouped "$large_lines") lines \\($(grouped "$large_bytes") bytes\\) is too large to show here\\. velkor-dump\\.exe can write it to a file\\."$'\r?$')" ||
  exit 1
close_with Return Error "$box"
no_box
memo_is "" "after the refused Open RGD"
click 41 35
choose_in_dialog Open "$(windows_path "$rgd")"
shown() { "$wine_run" "$prefix" "$probe" memo 'Velkor 0.2' 2>/dev/null | head -c 1 | grep -q .; }
wait_until 20 shown || fail "Open RGD after the refused one showed no listing"
memo_is "$(iconv -f CP1252 -t UTF-8 "$work/dump.txt")" "after Open RGD following the refused one"
no_box
echo "Open RGD on a listing of $large_bytes bytes: \"Error\" box with its size, and the window goes on"
# The same listing as a text file: Open TXT clears the text area and refuses it alike.
click 41 83
choose_in_dialog Open "$(windows_path "$work/large.txt")"
box="$(box_says Velkor "large\\.txt\" as text\\. It is $(grouped "$large_bytes") bytes long, more than the 1,000,000 the text area takes\\.")" ||
  exit 1
close_with Return Velkor "$box"
no_box
memo_is "" "after the refused Open TXT"
echo "Open TXT on the same listing: refused with a box that says its size, the text area cleared"

# Open TXT at (4, 72) on a file holding a NUL byte: refused with a box that says why,
# and the text area stays cleared rather than holding half the file.
printf 'before\0after\r\n' >"$work/with-zero.txt"
click 41 83
choose_in_dialog Open "$(windows_path "$work/with-zero.txt")"
box="$(box_says Velkor 'with-zero\.txt" as text\. It holds a NUL byte \(at offset 6\), which the text area cannot hold\.')" ||
  exit 1
close_with Return Velkor "$box"
memo_is "" "after the refused Open TXT"
echo "Open TXT on a file holding a NUL byte: refused with a box, nothing half loaded"
no_box

# Every byte but NUL through the text area and back: Open TXT of a file holding bytes 1 to
# 255 on one line (CR and LF only in its CR LF breaks), then a line of $long_line
# characters, then a short one; Save TXT writes the same bytes back. Inside, each byte is
# its Windows-1252 character, and the five bytes the code page leaves undefined are
# U+0081, U+008D, U+008F, U+0090 and U+009D.
long_line=70000
every_byte=""
every_char=""
for byte in $(seq 1 255); do
  [ "$byte" -eq 10 ] || [ "$byte" -eq 13 ] && continue
  escape="$(printf '\\0%03o' "$byte")"
  every_byte+="$(printf '%b' "$escape")"
  if [ "$byte" -lt 128 ]; then
    every_char+="$(printf '%b' "$escape")"
  else
    case "$byte" in
    129 | 141 | 143 | 144 | 157) every_char+="$(printf '%b' "\\0302$escape")" ;;
    *) every_char+="$(printf '%b' "$escape" | iconv -f CP1252 -t UTF-8)" ;;
    esac
  fi
done
[ "$(printf '%s' "$every_byte" | wc -c)" -eq 253 ] || fail "the line of every byte is not 253 bytes long"
long_text="$(printf 'word a %.0s' $(seq 1 $((long_line / 7))))"
printf '%s\r\n%s\r\nend' "$every_byte" "$long_text" >"$work/bytes.txt"
click 41 83
choose_in_dialog Open "$(windows_path "$work/bytes.txt")"
bytes_open() { "$wine_run" "$prefix" "$probe" memo 'Velkor 0.2' 2>/dev/null | tail -c 3 | grep -q end; }
wait_until 120 bytes_open || fail "the text file of every byte was not opened"
no_box
memo_is "$every_char"$'\r\n'"$long_text"$'\r\nend' "after Open TXT of every byte and a long line"
click 41 59
choose_in_dialog 'Save As' "$(windows_path "$work/bytes-saved.txt")"
bytes_saved() { [ -s "$work/bytes-saved.txt" ]; }
wait_until 60 bytes_saved || fail "Save TXT wrote no file of every byte"
cmp "$work/bytes.txt" "$work/bytes-saved.txt" || fail "Save TXT changed the bytes Open TXT read"
no_box
echo "Open TXT and Save TXT: bytes 1 to 255 and a line of $long_line characters come back byte for byte"

# exit_by_button: Exit at (4, 120); the program ends by itself with code 0.
exit_by_button() {
  click 41 131
  ended() { ! kill -0 "$pid" 2>/dev/null; }
  wait_until 20 ended || fail "the program did not end after Exit"
  wait "$pid"
  rc=$?
  pid=""
  # Wine's teardown may fail after the program ended (wine-run.sh says so): its own exit
  # code is lost then, and nothing of the window's is in question.
  if [ "$rc" -ne 0 ] && grep -q "^wine-run.sh: wine's teardown" "$work/err.txt"; then
    echo "Exit: the program ended; then $(grep "^wine-run.sh" "$work/err.txt")"
    return
  fi
  [ "$rc" -eq 0 ] || fail "exit code $rc"
  echo "Exit: code 0"
}
exit_by_button

# A file on the command line, named beyond the ANSI code page, opens as Open RGD would.
wide="$work/"$'\xe6\x97\xa5\xe6\x9c\xac \xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf.rgd'
cp "$rgd" "$wide"
start_velkor "$(windows_path "$wide")"
main="$(wait_for_window 'Velkor 0\.2')" || exit 1
# The listing in the text area is velkor-dump's, as UTF-8 text.
listed() { "$wine_run" "$prefix" "$probe" memo 'Velkor 0.2' 2>/dev/null | head -c 1 | grep -q .; }
wait_until 20 listed || fail "the file on the command line was not opened"
no_box
memo_is "$(iconv -f CP1252 -t UTF-8 "$work/dump.txt")" "the listing of the file on the command line"
echo "Command line: a file named beyond the ANSI code page opens as Open RGD would"
exit_by_button

# A missing file on the command line says why.
start_velkor "$(windows_path "$work/missing.rgd")"
box="$(box_says Velkor 'missing\.rgd"\. There is no such file\.')" || exit 1
close_with Return Velkor "$box"
main="$(wait_for_window 'Velkor 0\.2')" || exit 1
exit_by_button
echo "Command line: a missing file gives a box that says why"
echo "1 passed, 0 failed"
