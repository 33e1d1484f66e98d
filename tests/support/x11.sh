# Helpers for the end-to-end tests that drive a window in an X server with xdotool and read
# the clipboard with xclip. Sourced by those scripts, which define fail MESSAGE first and
# keep their scratch files in $work.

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

# no_box: fails when one of the program's message boxes is up.
no_box() {
  local name
  for name in Warning Error Velkor; do
    [ -z "$(visible_window "$name")" ] || fail "an unexpected \"$name\" box came up"
  done
}

clipboard_filled() { [ -n "$(xclip -o -selection clipboard 2>/dev/null | head -c 1)" ]; }

# clipboard_is LISTING WHAT: fails unless the clipboard holds the listing. The clipboard
# holds the text area's text, UTF-8 with LF between lines; LISTING is Windows-1252 with
# CR LF between lines and no line ending in a CR of its own, so each side is brought to
# the text area's form.
clipboard_is() {
  xclip -o -selection clipboard >"$work/clipboard.txt" || fail "cannot read the clipboard"
  iconv -f UTF-8 -t CP1252 "$work/clipboard.txt" >"$work/clipboard.cp1252" ||
    fail "the clipboard holds characters outside Windows-1252"
  sed 's/\r$//' "$1" >"$work/expected.lf"
  if ! cmp -s "$work/clipboard.cp1252" "$work/expected.lf"; then
    diff <(od -c "$work/expected.lf") <(od -c "$work/clipboard.cp1252") | head -20 >&2
    fail "the clipboard differs from $2"
  fi
}

# click_at WINDOW X Y: a left click at the point of the window. The pointer is moved one
# pixel off first: a move to where the pointer already is makes no motion, and --sync would
# wait for one (some 15 s) before clicking.
click_at() {
  xdotool mousemove --window "$1" $(($2 + 1)) $(($3 + 1))
  xdotool mousemove --sync --window "$1" "$2" "$3" click 1
}
