#!/usr/bin/env bash
# The real program in a real X server, driven as a user drives it.
# First without a window manager: Open RGD through the file dialog, Copy, then Exit. The
# clipboard must hold the file's listing and the program must end with exit code 0.
# Windows stay where the program puts them, have no caption bar, and keys go to the
# window given the focus.
# Then under a window manager (openbox): `velkor FILE` opens FILE at start; the window is
# a normal top-level window of fixed size with a close box, and Copy gives velkor-dump's
# listing of FILE, a CR and an LF inside a string included.
# Usage: window_e2e.sh VELKOR VELKOR-DUMP FILE.rgd GOLDEN.txt
# GOLDEN.txt is the listing as Save TXT writes it (Windows-1252, CR LF between lines).
set -uo pipefail

if [ "${1:-}" != "--inside-x" ]; then
  for tool in xvfb-run xdotool xclip xprop iconv openbox; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
  done
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash "$0" --inside-x "$@"
fi
shift
velkor="$1"
dump="$2"
rgd="$3"
golden="$4"

work="$(mktemp -d "${TMPDIR:-/tmp}/velkor-window-e2e.XXXXXX")"
pid=""
wm=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null; fi
  if [ -n "$wm" ] && kill -0 "$wm" 2>/dev/null; then kill "$wm" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The real platform, not the offscreen one the other tests use; no desktop theme, so the
# file dialog is the toolkit's own.
export QT_QPA_PLATFORM=xcb
unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE
# In a sanitizer build: the X keyboard library copies strings by their length, which the
# strict string checks take for reads past a string's end.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"; fi
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# A settings folder of its own, to see that the program stores nothing there.
export XDG_CONFIG_HOME="$work/config"
mkdir "$XDG_CONFIG_HOME"
no_settings() {
  local stored
  stored="$(find "$XDG_CONFIG_HOME" -mindepth 1 -not -path "$XDG_CONFIG_HOME/openbox*" | head -n 5)"
  [ -z "$stored" ] || fail "settings were stored: $stored"
}

source "$(dirname "${BASH_SOURCE[0]}")/../support/x11.sh"

# click WINDOW X Y: a left click at the point inside the window's client area.
click() { click_at "$@"; }

"$velkor" >"$work/out.txt" 2>"$work/err.txt" &
pid=$!

main="$(wait_for_window 'Velkor 0\.2')"
geometry="$(xdotool getwindowgeometry "$main")"
echo "$geometry"
grep -q 'Geometry: 792x573' <<<"$geometry" || fail "the window is not 792 x 573: $geometry"
# Centred on the 1024 x 768 screen.
grep -q 'Position: 116,97' <<<"$geometry" || fail "the window is not centred: $geometry"

# Open RGD... (4, 24, 75 x 23): the file dialog; type the path and press Return.
click "$main" 41 35
dialog="$(wait_for_window 'Open')"
# Without a window manager the focus goes only where it is put, and only once the
# dialog can take it: put it there until it stays. Inside the dialog, Alt+N ("File
# name:") puts the keys into the name field whatever took the focus first there, and
# Ctrl+A replaces what an earlier try left in it.
dialog_focused() {
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$dialog" ]
}
dialog_gone() { [ -z "$(visible_window 'Open')" ]; }
for attempt in 1 2 3; do
  wait_until 10 dialog_focused || fail "the file dialog did not take the focus"
  xdotool key alt+n ctrl+a
  xdotool type --delay 2 "$rgd"
  xdotool key Return # a first Return may only close the name completion list
  wait_until 3 dialog_gone && break
  xdotool key Return
  wait_until 3 dialog_gone && break
done
dialog_gone || fail "the file dialog did not take the typed path"
sleep 0.2
no_box
# With VELKOR_SCREENSHOT=FILE.png set, a picture of the window showing the listing is kept.
if [ -n "${VELKOR_SCREENSHOT:-}" ]; then import -window "$main" "$VELKOR_SCREENSHOT" || fail "no screenshot"; fi

# Copy (4, 144, 75 x 23), then read the clipboard back.
click "$main" 41 155
wait_until 10 clipboard_filled || fail "nothing came to the clipboard"
clipboard_is "$golden" "the golden listing $golden"

# exit_by_button: Exit (4, 120, 75 x 23); the program ends by itself with code 0.
exit_by_button() {
  click "$main" 41 131
  ended() { ! kill -0 "$pid" 2>/dev/null; }
  wait_until 20 ended || fail "the program did not end after Exit${1:+ ($1)}"
  wait "$pid"
  local rc=$?
  pid=""
  [ "$rc" -eq 0 ] || fail "exit code $rc, stderr: $(cat "$work/err.txt")"
}
exit_by_button
# The file dialog's folder lived as long as the program, and no longer.
no_settings

# --- Under a window manager, with a file named on the command line. ---

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# wm_up: the window manager runs, or has ended (it gave up on the display; on a loaded
# machine it once did so right after the first program left it).
wm_up() { wm_running || ! kill -0 "$wm" 2>/dev/null; }
for attempt in 1 2 3; do
  openbox --sm-disable >"$work/openbox.txt" 2>&1 &
  wm=$!
  wait_until 30 wm_up
  wm_running && break
  echo "the window manager did not start (attempt $attempt): $(cat "$work/openbox.txt")" >&2
  kill "$wm" 2>/dev/null
  sleep 1
done
wm_running || fail "the window manager did not start: $(cat "$work/openbox.txt")"

# A file whose strings hold a CR and an LF inside a line, bytes 0x80 and up, quotes and
# a tab: a header of 52 bytes, then a table of three entries (key, type, offset) and its
# data (an 8-bit string, a 16-bit string, a float). The keys are named in RGD_DIC.TXT.
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
{
  printf 'Relic Chunky'
  printf "$(le32 0)$(le32 0)$(le32 0)"
  printf 'DATAAEGD'
  printf "$(le32 0)$(le32 0)$(le32 0)$(le32 0)$(le32 0)"
  printf "$(le32 3)"
  printf "$(le32 0x2F4A9C01)$(le32 3)$(le32 0)"
  printf "$(le32 0x5B13E7A2)$(le32 4)$(le32 12)"
  printf "$(le32 0x8C0D3F14)$(le32 0)$(le32 24)"
  printf 'a\rb\nc"d"\t\xe9\x80\x00'
  printf 'x\x00\n\x00y\x00\r\x00z\x00\x00\x00'
  printf '\x00\x00\x20\x40'
} >"$work/breaks.rgd"
"$dump" "$work/breaks.rgd" >"$work/breaks.txt" || fail "velkor-dump refused the file it was given"
grep -q $'a\rb' "$work/breaks.txt" || fail "the file made here lists no CR inside a line"

"$velkor" "$work/breaks.rgd" >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
main="$(wait_for_window 'Velkor 0\.2')"

# A normal top-level window, not a dialog, transient for no window, among the managed
# clients; fixed in size (no resize, no maximise), with a close box.
type="$(xprop -id "$main" _NET_WM_WINDOW_TYPE)"
echo "$type"
grep -q '= _NET_WM_WINDOW_TYPE_NORMAL$' <<<"$type" || fail "the window is not of the normal type: $type"
transient="$(xprop -id "$main" WM_TRANSIENT_FOR)"
grep -q 'not found' <<<"$transient" || fail "the window is transient: $transient"
clients="$(xprop -root _NET_CLIENT_LIST)"
grep -qiw "$(printf '0x%x' "$main")" <<<"$clients" || fail "the window is not in the client list: $clients"
hints="$(xprop -id "$main" WM_NORMAL_HINTS)"
grep -q 'minimum size: 792 by 573' <<<"$hints" && grep -q 'maximum size: 792 by 573' <<<"$hints" ||
  fail "the window's size is not fixed: $hints"
actions_known() { xprop -id "$main" _NET_WM_ALLOWED_ACTIONS 2>/dev/null | grep -q '_NET_WM_ACTION_CLOSE'; }
wait_until 10 actions_known || fail "the window manager offers no close box"
actions="$(xprop -id "$main" _NET_WM_ALLOWED_ACTIONS)"
echo "$actions"
if grep -qE '_NET_WM_ACTION_(RESIZE|MAXIMIZE_HORZ|MAXIMIZE_VERT)' <<<"$actions"; then
  fail "the window can be resized or maximised: $actions"
fi
xdotool getwindowgeometry "$main" | grep -q 'Geometry: 792x573' || fail "the window is not 792 x 573"
# The program's own icon, which the window manager and the task list show.
icon="$(xprop -id "$main" _NET_WM_ICON | head -c 200)"
grep -q 'Icon (' <<<"$icon" || fail "the window has no icon: $icon"
no_box

# Copy: the clipboard holds velkor-dump's listing of the file, LF between its lines.
xclip -selection clipboard -i </dev/null
click "$main" 41 155
wait_until 10 clipboard_filled || fail "nothing came to the clipboard"
# No line of this listing ends in a CR of its own, so each CR LF is a line break.
clipboard_is "$work/breaks.txt" "velkor-dump's listing"
exit_by_button
no_settings

# velkor NAME of a file that is not there: the window comes up and a box says why; the
# window goes on once it is closed.
"$velkor" "$work/missing.rgd" >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
main="$(wait_for_window 'Velkor 0\.2')"
box="$(wait_for_window 'Velkor')"
# Escape, which closes the box and does nothing in the window if it reaches it as well.
xdotool windowactivate --sync "$box" 2>/dev/null
xdotool key Escape
box_gone() { [ -z "$(visible_window 'Velkor')" ]; }
wait_until 10 box_gone || fail "the box did not close"
# The window takes clicks again once it is the active one.
main_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ]; }
wait_until 10 main_active || fail "the window did not become active again after the box"
no_box
exit_by_button "after the box for a missing file"

# velkor NAME.txt: opened as text, as a dropped text file is.
printf 'first line\r\nsecond line' >"$work/notes.txt"
"$velkor" "$work/notes.txt" >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
main="$(wait_for_window 'Velkor 0\.2')"
sleep 0.5
no_box
xclip -selection clipboard -i </dev/null
click "$main" 41 155
wait_until 10 clipboard_filled || fail "nothing came to the clipboard"
clipboard_is "$work/notes.txt" "the text file"
exit_by_button "after a text file given on the command line"
no_settings
echo "1 passed, 0 failed"
