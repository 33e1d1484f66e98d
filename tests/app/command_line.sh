#!/usr/bin/env bash
# velkor --help and --version print and exit 0 without a display, as velkor-dump does;
# a command line the window does not take is one line and the hint, exit status 2.
# Usage: command_line.sh VELKOR VELKOR_DUMP
set -u
velkor=$1
dump=$2
failures=0
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# No display at all: a window could not open, so anything printed came without one.
run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$velkor" "$@"; }

out=$(run --version 2>&1)
status=$?
want="velkor $("$dump" --version | sed 's/^velkor-dump //')"
[[ $status == 0 ]] || fail "--version: exit status $status"
[[ $out == "$want" ]] || fail "--version printed '$out', not '$want'"

for option in --help -h; do
  out=$(run "$option" 2>&1)
  status=$?
  [[ $status == 0 ]] || fail "$option: exit status $status"
  [[ $out == "Usage: velkor [FILE]"* ]] || fail "$option printed: $out"
  [[ $out == *velkor-patch* ]] || fail "$option says nothing of velkor-patch"
done

# Refused before any window; Qt's offscreen platform stands in for a display.
for args in "--bogus" "a.rgd b.rgd"; do
  # shellcheck disable=SC2086 # the case's words are the arguments
  QT_QPA_PLATFORM=offscreen "$velkor" $args 2>"$errors" >/dev/null
  status=$?
  out=$(grep -v '^QStandardPaths' "$errors")
  [[ $status == 2 ]] || fail "$args: exit status $status, not 2"
  [[ $out == "velkor: "*$'\n'"Try 'velkor --help' for more information." ]] || fail "$args printed: $out"
done

exit $((failures > 0))
