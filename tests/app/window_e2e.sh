#!/usr/bin/env bash
# The real program in a real X server, driven as a user drives it: Open RGD through the
# file dialog, Copy, then Exit. The clipboard must hold the file's listing and the
# program must end with exit code 0.
# Usage: window_e2e.sh VELKOR FILE.rgd GOLDEN.txt
# GOLDEN.txt is the listing as Save TXT writes it (Windows-1252, CR LF between lines).
# There is no window manager: windows stay where the program puts them, have no caption
# bar, and keys go to the window given the focus.
set -uo pipefail

if [ "${1:-}" != "--inside-x" ]; then
  for tool in xvfb-run xdotool xclip iconv; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
  done
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash "$0" --inside-x "$@"
fi
shift
velkor="$1"
rgd="$2"
golden="$3"

work="$(mktemp -d "${TMPDIR:-/tmp}/velkor-window-e2e.XXXXXX")"
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null; fi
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

# visible_window NAME: the id of a visible window whose name matches ^NAME$, if any.
visible_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }

# wait_for_window NAME: waits up to 30 s for the window and prints its id.
wait_for_window() {
  local id
  id="$(timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)"
  [ -n "$id" ] || fail "no window named \"$1\" came up"
  echo "$id"
}

# wait_until SECONDS COMMAND...: polls the command every 0.1 s until it succeeds.
wait_until() {
  local tries=$(($1 * 10))
  shift
  while ! "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

no_box() {
  local name
  for name in Warning Error Velkor; do
    [ -z "$(visible_window "$name")" ] || fail "an unexpected \"$name\" box came up"
  done
}

# click WINDOW X Y: a left click at the point inside the window's client area.
click() { xdotool mousemove --sync --window "$1" "$2" "$3" click 1; }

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
clipboard_filled() { [ -n "$(xclip -o -selection clipboard 2>/dev/null | head -c 1)" ]; }
wait_until 10 clipboard_filled || fail "nothing came to the clipboard"
xclip -o -selection clipboard >"$work/clipboard.txt" || fail "cannot read the clipboard"

# The clipboard holds the text area's text: UTF-8 with LF between lines. The golden
# listing is Windows-1252 with CR LF between lines (no line of it holds a CR of its own),
# so each side is brought to the text area's form: the clipboard to Windows-1252, the
# golden without the CR before each LF.
iconv -f UTF-8 -t CP1252 "$work/clipboard.txt" >"$work/clipboard.cp1252" ||
  fail "the clipboard holds characters outside Windows-1252"
sed 's/\r$//' "$golden" >"$work/golden.lf"
if ! cmp -s "$work/clipboard.cp1252" "$work/golden.lf"; then
  diff <(od -c "$work/golden.lf") <(od -c "$work/clipboard.cp1252") | head -20 >&2
  fail "the clipboard differs from the golden listing $golden"
fi

# Exit (4, 120, 75 x 23): the program ends by itself with code 0.
click "$main" 41 131
ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_until 20 ended || fail "the program did not end after Exit"
wait "$pid"
rc=$?
pid=""
[ "$rc" -eq 0 ] || fail "exit code $rc, stderr: $(cat "$work/err.txt")"
echo "1 passed, 0 failed"
