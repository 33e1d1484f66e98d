#!/usr/bin/env bash
# velkor --help and --version print and exit 0 without a display, as velkor-dump does
# ("velkor-dump 0.2.0.0": "velkor 0.2.0.0"); a command line the window does not take is
# one line and the hint to --help, exit status 2.
# Usage: command_line.sh VERSION VELKOR [ARGS...]: VELKOR and its ARGS run the program
# (velkor.exe through wine-run.sh and its prefix), VERSION is the project's.
set -u
version=$1
shift
velkor=("$@")
failures=0
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# No display at all: a window could not open, so anything printed came without one.
run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "${velkor[@]}" "$@"; }

out=$(run --version 2>&1)
status=$?
want="velkor $version"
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
  QT_QPA_PLATFORM=offscreen "${velkor[@]}" $args 2>"$errors" >/dev/null
  status=$?
  out=$(grep -v -e '^QStandardPaths' -e '^wine-run.sh' "$errors")
  [[ $status == 2 ]] || fail "$args: exit status $status, not 2"
  [[ $out == "velkor: "*$'\n'"Try 'velkor --help' for more information." ]] || fail "$args printed: $out"
done

exit $((failures > 0))
