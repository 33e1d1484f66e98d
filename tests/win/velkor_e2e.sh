#!/usr/bin/env bash
# The Windows window, velkor.exe, under wine64 in an X server (Xvfb), driven as a user
# drives it: Open RGD through the system's file dialog, Copy, Save TXT through the file
# dialog, Open RGD on a file that is no game-data file, Exit. The clipboard and the saved
# file must hold velkor-dump's listing of the same file, the bad file must give the
# "Error" box, and the program must end with exit code 0.
# Usage: velkor_e2e.sh WINE-RUN PREFIX VELKOR.EXE WINDOW-PROBE.EXE VELKOR-DUMP.EXE FILE.rgd
# WINE-RUN is cmake/toolchains/wine-run.sh, PREFIX the build's wine prefix. With
# VELKOR_SCREENSHOT=FILE.png set, a picture of the window showing the listing is kept.
# There is no window manager: wine draws the windows' frames itself, and keys go to the
# window given the focus. Wine's file dialog takes a Windows path (Z: is the Unix root).
set -uo pipefail

if [ "${1:-}" != "--inside-x" ]; then
  for tool in xvfb-run xdotool xclip iconv; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
  done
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
click() { xdotool mousemove --sync --window "$main" $(($1 + border)) $(($2 + top)) click 1; }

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

# The listing velkor-dump writes for the file, with the same dictionary beside it.
"$wine_run" "$prefix" "$dump" -o "$(windows_path "$work/dump.txt")" "$(windows_path "$rgd")" ||
  fail "velkor-dump.exe could not list $rgd"

cd "$work" || fail "no work folder"
start_velkor() {
  "$wine_run" "$prefix" "$velkor" >"$work/out.txt" 2>"$work/err.txt" &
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
box="$(wait_for_window Error)" || exit 1
"$wine_run" "$prefix" "$probe" texts Error >"$work/box.txt" || fail "the \"Error\" box cannot be read"
grep -qx $'Does not seem to be an RGD file, sorry.\r\\?' "$work/box.txt" ||
  fail "the \"Error\" box says: $(tr '\r\n' '  ' <"$work/box.txt")"
echo "Open RGD on plain text: \"Error\" box, \"Does not seem to be an RGD file, sorry.\""
box_gone() { [ -z "$(visible_window Error)" ]; }
for attempt in 1 2 3; do
  xdotool windowfocus --sync "$box" 2>/dev/null
  xdotool key Return
  wait_until 5 box_gone && break
done
box_gone || fail "the \"Error\" box did not close"
no_box

# Exit at (4, 120): the program ends by itself with code 0.
click 41 131
ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_until 20 ended || fail "the program did not end after Exit"
wait "$pid"
rc=$?
pid=""
[ "$rc" -eq 0 ] || fail "exit code $rc"
echo "Exit: code 0"
echo "1 passed, 0 failed"
