#!/usr/bin/env bash
# End-to-end tests of velkor-dump and of the example files.
# Usage: dump_test.sh GROUP SOURCE_DIR VELKOR_DUMP MAKE_EXAMPLES MAKE_FIXTURES [RUNNER...]
# RUNNER, when given, runs the (cross-built) programs, e.g. a wine wrapper.
set -uo pipefail
# A dictionary in the user's data folder would be read before the one beside the programs.
export XDG_DATA_HOME=/nonexistent/velkor-test-data

group="$1"
src="$2"
dump_exe="$3"
make_examples_exe="$4"
make_fixtures_exe="$5"
shift 5
runner=("$@")

examples="$src/examples"
golden="$src/tests/e2e/golden"
work="$(mktemp -d "${TMPDIR:-/tmp}/velkor-e2e.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
check() { # check DESCRIPTION COMMAND...: the command must succeed
  local what="$1"
  shift
  "$@" || fail "$what"
}

dump() { "${runner[@]}" "$dump_exe" "$@"; }
# run ARGS...: velkor-dump with stdout in out.bin, stderr in err.txt, status in $rc.
run() {
  dump "$@" >out.bin 2>err.txt
  rc=$?
}
expect_rc() { check "$1: exit status $rc, expected $2 (stderr: $(head -c 300 err.txt))" test "$rc" -eq "$2"; }
expect_stderr() { check "$1: stderr lacks [$2], has [$(cat err.txt)]" grep -qF -- "$2" err.txt; }
expect_stderr_empty() { check "$1: stderr not empty: $(cat err.txt)" test ! -s err.txt; }
expect_stdout_empty() { check "$1: stdout not empty" test ! -s out.bin; }
expect_same() { check "$1: $2 differs from $3" cmp -s "$2" "$3"; }
# Lists the folder's entries, dot files included (a leftover temporary file shows here).
entries() { (cd "$1" && LC_ALL=C ls -A); }

"${runner[@]}" "$make_fixtures_exe" "$work/fixtures" || {
  echo "cannot write the fixtures" >&2
  exit 1
}
dic=(--dictionary "$examples/RGD_DIC.TXT")

case "$group" in
examples)
  # The generator is the source of truth of examples/: it writes the same bytes again.
  "${runner[@]}" "$make_examples_exe" "$work/regenerated" || fail "velkor-make-examples failed"
  for file in "$work"/regenerated/*; do
    expect_same "regenerated example" "$examples/$(basename "$file")" "$file"
  done
  for file in "$examples"/*.rgd "$examples/RGD_DIC.TXT"; do
    check "examples/$(basename "$file") is not made by the generator" test -e "$work/regenerated/$(basename "$file")"
  done
  # The dictionary begins with its header line and carries comments.
  check "dictionary header" cmp -s <(head -c 10 "$examples/RGD_DIC.TXT") <(printf '#RGD_DIC\r\n')
  check "dictionary comments" grep -q '^#' <(tail -n +2 "$examples/RGD_DIC.TXT")
  ;;

golden)
  # Every example, listed with the examples' dictionary, is its golden listing, byte for byte.
  for file in "$examples"/*.rgd; do
    name="$(basename "$file" .rgd)"
    run "${dic[@]}" "$file"
    expect_rc "$name" 0
    expect_same "$name" out.bin "$golden/$name.txt"
    if [ "$name" = unknown ]; then
      expect_stderr "$name" "velkor-dump: $file: Encountered an unknown ID while reading tree!"
      check "$name: one warning" test "$(wc -l <err.txt)" -eq 1
    else
      expect_stderr_empty "$name"
    fi
  done
  # The small document whose 22 lines golden/worked.txt spells out.
  run --dictionary fixtures/worked-dictionary/RGD_DIC.TXT fixtures/worked.rgd
  expect_rc worked 0
  expect_same worked out.bin "$golden/worked.txt"
  expect_stderr_empty worked
  # Nothing follows the last line; lines are separated by CR LF.
  check "no line end after the last line" test "$(tail -c 5 out.bin)" = "false"
  check "CR LF between lines" test "$(tr -cd '\r' <out.bin | wc -c)" -eq 21
  ;;

dictionary)
  # Without a dictionary: the warning names the dictionary, every name is "(null)".
  run --dictionary "$work/missing/RGD_DIC.TXT" "$examples/nested.rgd"
  expect_rc "missing dictionary" 0
  expect_same "missing dictionary" out.bin "$golden/nested-without-dictionary.txt"
  expect_stderr "missing dictionary" "velkor-dump: $work/missing/RGD_DIC.TXT: Could not load RGD dictionary, sorry."
  check "one warning: $(cat err.txt)" test "$(wc -l <err.txt)" -eq 1
  # A file that is no dictionary is refused the same way.
  run --dictionary "$examples/plain.rgd" "$examples/nested.rgd"
  expect_same "dictionary of the wrong kind" out.bin "$golden/nested-without-dictionary.txt"
  expect_stderr "dictionary of the wrong kind" "velkor-dump: $examples/plain.rgd: Could not load RGD dictionary, sorry."
  # The warning comes first, before what is said about the file, even for a file that
  # is refused while the dictionary is still being read.
  run --dictionary "$work/missing/RGD_DIC.TXT" "$examples/README.md"
  expect_rc "missing dictionary, refused file" 1
  check "warning, then the refusal: $(cat err.txt)" test "$(cat err.txt)" = \
    "velkor-dump: $work/missing/RGD_DIC.TXT: Could not load RGD dictionary, sorry.
velkor-dump: $examples/README.md: Does not seem to be an RGD file, sorry. (the file does not begin with \"Relic Chunky\")"

  # Without --dictionary the one beside the executable is used, like the window.
  mkdir alone
  cp "$dump_exe" alone/
  alone_exe="$work/alone/$(basename "$dump_exe")"
  "${runner[@]}" "$alone_exe" "$examples/nested.rgd" >out.bin 2>err.txt
  rc=$?
  expect_rc "no dictionary beside the program" 0
  expect_same "no dictionary beside the program" out.bin "$golden/nested-without-dictionary.txt"
  expect_stderr "no dictionary beside the program" \
    "velkor-dump: $work/alone/RGD_DIC.TXT: Could not load RGD dictionary, sorry."
  cp "$examples/RGD_DIC.TXT" alone/
  "${runner[@]}" "$alone_exe" "$examples/nested.rgd" >out.bin 2>err.txt
  rc=$?
  expect_rc "dictionary beside the program" 0
  expect_same "dictionary beside the program" out.bin "$golden/nested.txt"
  expect_stderr_empty "dictionary beside the program"

  # A batch loads the dictionary once and warns once.
  mkdir batch
  run --dictionary "$work/missing/RGD_DIC.TXT" --out-dir batch "$examples/plain.rgd" "$examples/nested.rgd"
  expect_rc "batch without dictionary" 0
  check "batch without dictionary warns once: $(cat err.txt)" test "$(wc -l <err.txt)" -eq 1
  expect_same "batch without dictionary" batch/nested.txt "$golden/nested-without-dictionary.txt"

  # The build puts the examples' dictionary beside the programs.
  check "RGD_DIC.TXT beside the built programs" test -f "$(dirname "$dump_exe")/RGD_DIC.TXT"
  ;;

refusals)
  # Each refused or unreadable file: exit 1, nothing on stdout, one line naming the file.
  truncate -s 2147483648 too-large.rgd # sparse: takes no room
  while IFS='|' read -r file message; do
    run "${dic[@]}" "$file"
    expect_rc "$file" 1
    expect_stdout_empty "$file"
    expect_stderr "$file" "velkor-dump: $file: $message"
    check "$file: one line: $(cat err.txt)" test "$(wc -l <err.txt)" -eq 1
  done <<'EOF'
fixtures/not-chunky.rgd|Does not seem to be an RGD file, sorry.
fixtures/empty.rgd|Does not seem to be an RGD file, sorry.
fixtures/lower-case-magic.rgd|Does not seem to be an RGD file, sorry.
fixtures/unsupported.rgd|This type of file is not supported, sorry.
fixtures/bad-count.rgd|List capacity out of bounds (-1)
no-such-file.rgd|no such file
too-large.rgd|file too large
EOF
  ;;

output)
  # Standard output and -o give the same bytes.
  run "${dic[@]}" "$examples/values.rgd"
  mv out.bin stdout.txt
  run "${dic[@]}" -o file.txt "$examples/values.rgd"
  expect_rc "-o" 0
  expect_stdout_empty "-o"
  expect_stderr_empty "-o"
  expect_same "stdout against -o" stdout.txt file.txt
  expect_same "-o against golden" file.txt "$golden/values.txt"

  # A line longer than the blocks the listing is written in comes out whole, both ways.
  { cat "$golden/empty.txt"; printf '\r\nGameData["speed"] = "'; head -c $((3 << 20)) /dev/zero | tr '\0' x
    printf '"\r\nGameData["speed"] = 2.500000'; } >long-expected.txt
  run --dictionary fixtures/worked-dictionary/RGD_DIC.TXT fixtures/long-line.rgd
  expect_same "long line to stdout" out.bin long-expected.txt
  run --dictionary fixtures/worked-dictionary/RGD_DIC.TXT -o long.txt fixtures/long-line.rgd
  expect_same "long line with -o" long.txt long-expected.txt

  # An existing output file is replaced whole when the conversion succeeds ...
  mkdir out
  printf 'an old listing that is longer than the new one%.0s\r\n' {1..40} >out/listing.txt
  run "${dic[@]}" -o out/listing.txt "$examples/plain.rgd"
  expect_rc "-o over an existing file" 0
  expect_same "-o over an existing file" out/listing.txt "$golden/plain.txt"
  # ... and kept as it was when it fails, with no temporary file left behind.
  cp out/listing.txt before.txt
  for bad in fixtures/not-chunky.rgd fixtures/unsupported.rgd fixtures/bad-count.rgd no-such-file.rgd; do
    run "${dic[@]}" -o out/listing.txt "$bad"
    expect_rc "-o with $bad" 1
    expect_same "-o with $bad keeps the old file" out/listing.txt before.txt
    check "-o with $bad leaves only the old file: $(entries out)" test "$(entries out)" = listing.txt
  done

  # An output that cannot be written: exit 1, a message naming it, nothing left behind.
  mkdir out/listing-folder.txt
  while IFS='|' read -r target message; do
    run "${dic[@]}" -o "$target" "$examples/plain.rgd"
    expect_rc "-o $target" 1
    expect_stderr "-o $target" "velkor-dump: $target: cannot write: $message"
    check "-o $target leaves the folder as it was: $(entries out)" \
      test "$(entries out)" = "$(printf 'listing-folder.txt\nlisting.txt')"
  done <<'EOF'
out/listing-folder.txt|is a folder
missing-folder/listing.txt|cannot create a file there
EOF
  if [ -w /dev/full ]; then
    dump "${dic[@]}" "$examples/plain.rgd" >/dev/full 2>err.txt
    rc=$?
    expect_rc "standard output full" 1
    check "standard output full: one clear line: $(cat err.txt)" test "$(cat err.txt)" = \
      "velkor-dump: standard output: cannot write: No space left on device"
    run "${dic[@]}" -o /dev/full "$examples/plain.rgd"
    expect_rc "-o /dev/full" 1
    check "-o /dev/full: one clear line: $(cat err.txt)" test "$(cat err.txt)" = \
      "velkor-dump: /dev/full: cannot write: No space left on device"
  fi

  # Output names up to the longest the system allows are written, and written again.
  long_name="$(printf 'n%.0s' {1..251})"
  cp "$examples/plain.rgd" "$long_name.rgd"
  mkdir long-out
  for time in first second; do
    run "${dic[@]}" --out-dir long-out "$long_name.rgd"
    expect_rc "255-byte output name, $time time" 0
    expect_same "255-byte output name, $time time" "long-out/$long_name.txt" "$golden/plain.txt"
  done
  run "${dic[@]}" -o "long-out/$long_name.txt" "$examples/nested.rgd"
  expect_rc "255-byte name with -o" 0
  expect_same "255-byte name with -o" "long-out/$long_name.txt" "$golden/nested.txt"
  check "255-byte output name: nothing else: $(entries long-out)" test "$(entries long-out)" = "$long_name.txt"
  ;;

batch)
  # One bad file among good ones: the good ones are written, the bad ones named, exit 1.
  mkdir out
  cp "$examples/plain.rgd" PLAIN.RGD
  cp "$examples/empty.rgd" empty.data
  run "${dic[@]}" --out-dir out "$examples/plain.rgd" fixtures/not-chunky.rgd "$examples/nested.rgd" \
    no-such-file.rgd "$examples/values.rgd" fixtures/unsupported.rgd PLAIN.RGD empty.data
  expect_rc batch 1
  expect_stdout_empty batch
  expect_same "batch plain" out/plain.txt "$golden/plain.txt"
  expect_same "batch nested" out/nested.txt "$golden/nested.txt"
  expect_same "batch values" out/values.txt "$golden/values.txt"
  expect_same "batch upper-case extension" out/PLAIN.txt "$golden/plain.txt"
  expect_same "batch other extension" out/empty.data.txt "$golden/empty.txt"
  check "batch writes only the listings: $(entries out)" test "$(entries out | tr '\n' ' ')" = \
    "PLAIN.txt empty.data.txt nested.txt plain.txt values.txt "
  expect_stderr batch "velkor-dump: fixtures/not-chunky.rgd: Does not seem to be an RGD file, sorry."
  expect_stderr batch "velkor-dump: no-such-file.rgd: no such file"
  expect_stderr batch "velkor-dump: fixtures/unsupported.rgd: This type of file is not supported, sorry."
  check "batch: three lines on stderr: $(cat err.txt)" test "$(wc -l <err.txt)" -eq 3
  check "batch: no progress line when stderr is no terminal" test "$(tr -cd '\r' <err.txt | wc -c)" -eq 0

  # All good: exit 0; an earlier listing in the folder is replaced.
  run "${dic[@]}" --out-dir out "$examples/empty.rgd" "$examples/plain.rgd"
  expect_rc "batch of good files" 0
  expect_stderr_empty "batch of good files"
  expect_same "batch of good files" out/empty.txt "$golden/empty.txt"

  # Two inputs of the same name: the second is refused rather than overwriting the first.
  mkdir other same
  cp "$examples/nested.rgd" other/plain.rgd
  run "${dic[@]}" --out-dir same "$examples/plain.rgd" other/plain.rgd
  expect_rc "same name twice" 1
  expect_same "same name twice keeps the first" same/plain.txt "$golden/plain.txt"
  expect_stderr "same name twice" "velkor-dump: other/plain.rgd: not listed:"

  # An output folder that does not exist is made, with the folders above it; one that
  # cannot be made is one line.
  run "${dic[@]}" --out-dir new/deeper/out "$examples/plain.rgd" "$examples/nested.rgd"
  expect_rc "missing output folder" 0
  expect_stderr_empty "missing output folder"
  expect_same "missing output folder" new/deeper/out/nested.txt "$golden/nested.txt"
  printf 'in the way' >blocker
  run "${dic[@]}" --out-dir blocker/out "$examples/plain.rgd"
  expect_rc "output folder under a file" 1
  check "output folder under a file: one line: $(cat err.txt)" test "$(cat err.txt)" = \
    "velkor-dump: blocker/out: cannot write: cannot create the folder blocker/out: Not a directory"

  # On a terminal, a progress bar counts the files and megabytes, redrawn with CR, and is
  # wiped at the end; --quiet turns it off.
  if [ ${#runner[@]} -eq 0 ] && command -v script >/dev/null; then
    mkdir tty
    script -qec "'$dump_exe' --dictionary '$examples/RGD_DIC.TXT' --out-dir tty '$examples/plain.rgd' \
      '$examples/nested.rgd'" /dev/null >tty.log 2>&1
    rc=$?
    expect_rc "batch on a terminal" 0
    check "progress 0/2 on a terminal: $(cat -A tty.log)" grep -qaF $'\rvelkor-dump: 0/2 files, 0.0/0.0 MB' tty.log
    check "progress 2/2 on a terminal: $(cat -A tty.log)" grep -qaF $'\rvelkor-dump: 2/2 files, 0.0/0.0 MB' tty.log
    check "progress bar wiped at the end: $(cat -A tty.log)" test "$(tail -c 1 tty.log)" = $'\r'
    expect_same "batch on a terminal" tty/nested.txt "$golden/nested.txt"
    script -qec "'$dump_exe' --quiet --dictionary '$examples/RGD_DIC.TXT' --out-dir tty '$examples/plain.rgd'" \
      /dev/null >tty.log 2>&1
    check "no progress bar with --quiet: $(cat -A tty.log)" test ! -s tty.log
  fi
  ;;

folders)
  # A tree of inputs: .rgd files in any case at several depths, other files, a file of
  # the same name in two folders, a folder whose name ends in .rgd.
  mkdir -p game/units/walkers game/empty game/maps.rgd game/ui
  cp "$examples/plain.rgd" game/plain.rgd
  cp "$examples/nested.rgd" game/units/default.rgd
  cp "$examples/values.rgd" game/units/walkers/default.RGD
  cp "$examples/empty.rgd" game/maps.rgd/empty.rgd
  cp "$examples/plain.rgd" game/ui/readme.txt
  cp "$examples/plain.rgd" game/ui/plain.rgd.bak
  cp "$examples/unknown.rgd" loose.rgd
  mkdir out
  run "${dic[@]}" --out-dir out game loose.rgd
  expect_rc "folder" 0
  expect_stdout_empty "folder"
  expect_same "folder: top" out/plain.txt "$golden/plain.txt"
  expect_same "folder: below" out/units/default.txt "$golden/nested.txt"
  expect_same "folder: deeper, upper-case extension" out/units/walkers/default.txt "$golden/values.txt"
  expect_same "folder: in a folder named .rgd" out/maps.rgd/empty.txt "$golden/empty.txt"
  expect_same "folder: a file beside the folder" out/loose.txt "$golden/unknown.txt"
  check "folder: only the listings, mirrored: $(cd out && find . | sort | tr '\n' ' ')" \
    test "$(cd out && find . -type f | LC_ALL=C sort | tr '\n' ' ')" = \
    "./loose.txt ./maps.rgd/empty.txt ./plain.txt ./units/default.txt ./units/walkers/default.txt "
  check "folder: no folder for skipped files" test ! -e out/ui
  expect_stderr "folder" "velkor-dump: loose.rgd: Encountered an unknown ID while reading tree!"
  check "folder: one warning: $(cat err.txt)" test "$(wc -l <err.txt)" -eq 1

  # Two folders with the same file below them: the first keeps the output, the second
  # is refused by name; the walk goes on.
  mkdir again out2
  cp -r game again/game
  run "${dic[@]}" --out-dir out2 game again/game
  expect_rc "same file in two folders" 1
  expect_same "same file in two folders keeps the first" out2/units/default.txt "$golden/nested.txt"
  expect_stderr "same file in two folders" "velkor-dump: again/game/units/default.rgd: not listed: its output out2/units/default.txt is already the output of game/units/default.rgd"
  check "same file in two folders: one line per file: $(cat err.txt)" test "$(wc -l <err.txt)" -eq 4

  # A link loop, a link to a folder walked elsewhere, a dangling link, a pipe named
  # .rgd: the loop and the missing file are one line each, the rest goes on.
  mkdir -p links/real out3
  cp "$examples/plain.rgd" links/real/a.rgd
  ln -s .. links/real/up
  ln -s real links/alias
  ln -s missing.rgd links/real/dangling.rgd
  ln -s self links/real/self
  mkfifo links/real/pipe.rgd
  run "${dic[@]}" --out-dir out3 links
  expect_rc "links" 1
  expect_same "links: the file" out3/real/a.txt "$golden/plain.txt"
  expect_same "links: the file through a link" out3/alias/a.txt "$golden/plain.txt"
  expect_stderr "links" "velkor-dump: links/alias/up: symbolic link loop, not followed"
  expect_stderr "links" "velkor-dump: links/real/up: symbolic link loop, not followed"
  expect_stderr "links" "velkor-dump: links/real/self: symbolic link loop, not followed"
  expect_stderr "links" "velkor-dump: links/real/dangling.rgd: no such file"
  expect_stderr "links" "velkor-dump: links/alias/dangling.rgd: no such file"
  expect_stderr "links" "velkor-dump: links/alias/self: symbolic link loop, not followed"
  check "links: one line for each: $(cat err.txt)" test "$(wc -l <err.txt)" -eq 6
  check "links: nothing for the pipe" test ! -e out3/real/pipe.txt

  # A folder that cannot be read: one line, the rest is listed, exit 1. Root reads
  # every folder, so root runs the program as nobody.
  mkdir -p locked/open locked/shut outl
  cp "$examples/plain.rgd" locked/open/a.rgd
  cp "$examples/plain.rgd" locked/shut/b.rgd
  chmod 000 locked/shut
  as_user=()
  locked_exe="$dump_exe"
  locked_dic=("${dic[@]}")
  if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chmod 755 "$work" locked
    chmod 777 outl
    # The checkout and the build may lie in folders only root may enter: nobody runs a
    # copy of the program with a copy of the dictionary.
    mkdir -m 755 nobody
    cp "$dump_exe" nobody/
    cp "$examples/RGD_DIC.TXT" nobody/
    chmod 755 "nobody/$(basename "$dump_exe")"
    chmod 644 nobody/RGD_DIC.TXT
    locked_exe="$work/nobody/$(basename "$dump_exe")"
    locked_dic=(--dictionary "$work/nobody/RGD_DIC.TXT")
  fi
  if [ "$(id -u)" -ne 0 ] || [ ${#as_user[@]} -gt 0 ]; then
    "${as_user[@]}" "${runner[@]}" "$locked_exe" "${locked_dic[@]}" --out-dir outl locked >out.bin 2>err.txt
    rc=$?
    expect_rc "unreadable folder" 1
    expect_same "unreadable folder: the rest" outl/open/a.txt "$golden/plain.txt"
    expect_stderr "unreadable folder" "velkor-dump: locked/shut: cannot read the folder: Permission denied"
    check "unreadable folder: one line: $(cat err.txt)" test "$(wc -l <err.txt)" -eq 1
  else
    echo "note: running as root without setpriv; the unreadable folder is not checked" >&2
  fi
  chmod 755 locked/shut

  # A file in the way of an output folder: that file fails, the others are written.
  mkdir outf
  printf 'in the way' >outf/units
  run "${dic[@]}" --out-dir outf game
  expect_rc "file in the way" 1
  expect_same "file in the way: the others" outf/plain.txt "$golden/plain.txt"
  expect_stderr "file in the way" "velkor-dump: outf/units/default.txt: cannot write: cannot create the folder outf/units"
  check "file in the way: one line per file below it: $(cat err.txt)" test "$(wc -l <err.txt)" -eq 2

  # Without --out-dir a folder is wrong usage, which says what folders need; so is a
  # folder named .rgd.
  for folder in game game/maps.rgd; do
    run "${dic[@]}" "$folder"
    expect_rc "folder without --out-dir: $folder" 2
    expect_stdout_empty "folder without --out-dir: $folder"
    check "folder without --out-dir: $folder: $(cat err.txt)" test "$(cat err.txt)" = \
      "velkor-dump: $folder: is a folder; folders are listed with --out-dir DIR
Try 'velkor-dump --help' for more information."
  done
  ;;

clashes)
  # An output that is a file for one input and a folder for another: the first input in
  # the run's order keeps the name, the later one is refused with one line naming it,
  # whatever the number of jobs.
  mkdir -p in/x.txt
  cp "$examples/plain.rgd" in/x.rgd
  cp "$examples/nested.rgd" in/x.txt/a.rgd
  cp "$examples/values.rgd" in/y.rgd
  for n in 1 2 8; do
    mkdir "out$n"
    run "${dic[@]}" -j "$n" --out-dir "out$n" in
    expect_rc "file against folder, -j $n" 1
    expect_same "file against folder, -j $n: the first keeps the name" "out$n/x.txt" "$golden/plain.txt"
    expect_same "file against folder, -j $n: the others" "out$n/y.txt" "$golden/values.txt"
    check "file against folder, -j $n: one line: $(cat err.txt)" test "$(cat err.txt)" = \
      "velkor-dump: in/x.txt/a.rgd: not listed: its output out$n/x.txt/a.txt would lie in out$n/x.txt, the output of in/x.rgd"
    check "file against folder, -j $n: only the listings: $(entries "out$n" | tr '\n' ' ')" \
      test "$(entries "out$n" | tr '\n' ' ')" = "x.txt y.txt "
  done
  # The other way round: a folder's file claims the folder first, a file of its name comes later.
  mkdir -p in2/x.txt outb
  cp "$examples/nested.rgd" in2/x.txt/a.rgd
  for n in 1 8; do
    rm -rf outb/*
    run "${dic[@]}" -j "$n" --out-dir outb in2 in/x.rgd
    expect_rc "folder against file, -j $n" 1
    expect_same "folder against file, -j $n: the first keeps the name" outb/x.txt/a.txt "$golden/nested.txt"
    check "folder against file, -j $n: one line: $(cat err.txt)" test "$(cat err.txt)" = \
      "velkor-dump: in/x.rgd: not listed: its output outb/x.txt is the folder of outb/x.txt/a.txt, the output of in2/x.txt/a.rgd"
  done

  # The input that took a name failed: the later one is refused by what is true.
  mkdir bad outc
  cp fixtures/not-chunky.rgd bad/plain.rgd
  run "${dic[@]}" --out-dir outc bad/plain.rgd "$examples/plain.rgd"
  expect_rc "name of a failed input" 1
  check "name of a failed input: two lines: $(cat err.txt)" test "$(cat err.txt)" = \
    "$(printf '%s\n' "velkor-dump: bad/plain.rgd: Does not seem to be an RGD file, sorry. (the file does not begin with \"Relic Chunky\")" \
      "velkor-dump: $examples/plain.rgd: not listed: its output outc/plain.txt is already the output of bad/plain.rgd")"
  check "name of a failed input: nothing written: $(entries outc)" test -z "$(entries outc)"

  # An input that is also an output of the run is never written over, whichever way the
  # two are spelt (the same path, through a link to the folder, a second link to the file):
  # one line before anything is written, and the other inputs are listed.
  mkdir -p in3 out3
  cp "$examples/plain.rgd" in3/a.rgd
  cp "$examples/values.rgd" in3/b.rgd
  printf 'an input, not a listing' >out3/a.txt
  cp out3/a.txt kept.txt
  ln -s out3 link3
  ln out3/a.txt hard.txt
  while IFS='|' read -r n outdir other; do
    run "${dic[@]}" -j "$n" --out-dir "$outdir" in3/a.rgd "$other" in3/b.rgd
    expect_rc "input as output ($outdir, $other, -j $n)" 1
    expect_same "input as output ($outdir, $other, -j $n): kept" out3/a.txt kept.txt
    check "input as output ($outdir, $other, -j $n): first line: $(cat err.txt)" test "$(head -n 1 err.txt)" = \
      "velkor-dump: in3/a.rgd: not listed: its output $outdir/a.txt is an input of this run"
    expect_same "input as output ($outdir, $other, -j $n): the others" "$outdir/b.txt" "$golden/values.txt"
  done <<'EOF'
1|out3|out3/a.txt
8|out3|out3/a.txt
1|link3|out3/a.txt
1|out3|./out3/../out3/a.txt
8|out3|hard.txt
EOF
  # -o naming the input itself.
  cp in3/a.rgd a-before.rgd
  run "${dic[@]}" -o in3/../in3/a.rgd in3/a.rgd
  expect_rc "-o onto its input" 1
  expect_same "-o onto its input: kept" in3/a.rgd a-before.rgd
  check "-o onto its input: one line: $(cat err.txt)" test "$(cat err.txt)" = \
    "velkor-dump: in3/a.rgd: not listed: its output in3/../in3/a.rgd is an input of this run"
  ;;

jobs)
  # Any number of jobs writes the same files, says the same lines in the same order and
  # exits the same way: a tree of good, warning and refused files, repeated names.
  for d in 1 2 3 4 5 6 7 8; do
    mkdir -p "tree/d$d/sub"
    cp "$examples/nested.rgd" "tree/d$d/default.rgd"
    cp "$examples/values.rgd" "tree/d$d/sub/default.rgd"
    cp "$examples/unknown.rgd" "tree/d$d/unknown.rgd"
    cp fixtures/not-chunky.rgd "tree/d$d/sub/broken.rgd"
    cp "$examples/plain.rgd" "tree/d$d/sub/plain.rgd"
  done
  for n in 1 2 3 8; do
    mkdir "out$n"
    run "${dic[@]}" -j "$n" --out-dir "out$n" tree "$examples/plain.rgd"
    echo "$rc" >"rc$n"
    mv err.txt "err$n.txt"
    expect_stdout_empty "-j $n"
  done
  check "-j 1 exits 1: $(cat rc1)" test "$(cat rc1)" = 1
  check "-j 1: two lines per folder: $(cat err1.txt)" test "$(wc -l <err1.txt)" -eq 16
  check "-j 1: messages in input order" cmp -s err1.txt <(for d in 1 2 3 4 5 6 7 8; do
    echo "velkor-dump: tree/d$d/sub/broken.rgd: Does not seem to be an RGD file, sorry. (the file does not begin with \"Relic Chunky\")"
    echo "velkor-dump: tree/d$d/unknown.rgd: Encountered an unknown ID while reading tree!"
  done)
  for n in 2 3 8; do
    check "-j $n: same output files as -j 1" diff -r out1 "out$n"
    check "-j $n: same messages as -j 1" cmp -s err1.txt "err$n.txt"
    check "-j $n: same exit status as -j 1" cmp -s rc1 "rc$n"
  done
  expect_same "-j: a listing in the tree" out1/d5/sub/default.txt "$golden/values.txt"
  # The same for JSON.
  for n in 1 8; do
    mkdir "json$n"
    run "${dic[@]}" --format json -j "$n" --out-dir "json$n" tree
    mv err.txt "json-err$n.txt"
  done
  check "-j 8 as JSON: same output files as -j 1" diff -r json1 json8
  check "-j 8 as JSON: same messages as -j 1" cmp -s json-err1.txt json-err8.txt
  check "-j as JSON: every listing has its document" test "$(find json8 -name '*.json' | wc -l)" -eq 32
  check "-j: no temporary file left: $(find out8 -name '.*')" test -z "$(find out8 -name '.*')"
  ;;

json)
  # Every example as JSON: valid, named .json, and every value reads back to the file's
  # own bits (the files are decoded here on their own, in Python).
  mkdir out
  run "${dic[@]}" --format json --out-dir out "$examples"
  expect_rc "json examples" 0
  for file in "$examples"/*.rgd; do
    name="$(basename "$file" .rgd)"
    check "json $name written" test -f "out/$name.json"
    check "json $name reads back to the file's bits" python3 - "$file" "out/$name.json" "$examples/RGD_DIC.TXT" <<'PY'
import json, struct, sys
rgd = open(sys.argv[1], "rb").read()
doc = json.load(open(sys.argv[2], encoding="utf-8"))
names = {}
for line in open(sys.argv[3], "rb").read().split(b"\r\n")[1:]:
    if line.startswith(b"0x") and b"=" in line:
        key, name = line.split(b"=", 1)
        names.setdefault(int(key, 16), name.split(b"\r")[0])
HOLES = (0x81, 0x8D, 0x8F, 0x90, 0x9D)
def cp1252(raw):
    return "".join(chr(b) if b in HOLES else bytes([b]).decode("cp1252") for b in raw)
def u32(at):
    return struct.unpack_from("<I", rgd, at)[0]
assert doc["header"] == ["0x%08X" % u32(4 * k) for k in range(13)], doc["header"]
def table(start, js, path):
    count = u32(start)
    data = start + 4 + 12 * count
    assert len(js["entries"]) == count, path
    refs = []
    for i in range(count):
        key, code, offset = struct.unpack_from("<IiI", rgd, start + 4 + 12 * i)
        at = data + offset
        e = js["entries"][i]
        where = "%s[%d]" % (path, i)
        assert e["key"] == "0x%08X" % key, where
        assert e["name"] == (cp1252(names[key]) if key in names else None), where
        v = e["value"]
        if code == 0:
            assert e["type"] == "float", where
            bits = rgd[at:at + 4]
            f = struct.unpack("<f", bits)[0]
            if f != f:
                assert v == "nan", where
            elif f in (float("inf"), float("-inf")):
                assert v == ("inf" if f > 0 else "-inf"), where
            else:
                assert isinstance(v, (int, float)) and struct.pack("<f", v) == bits, (where, v, bits)
        elif code == 2:
            assert e["type"] == "bool" and v == (u32(at) != 0), where
        elif code == 3:
            raw = rgd[at:rgd.index(b"\0", at)]
            assert e["type"] == "string" and v == cp1252(raw), where
            if key == 0x49D60FAE:
                refs.append(v)
        elif code == 4:
            end = at
            while rgd[end:end + 2] != b"\0\0":
                end += 2
            text = rgd[at:end].decode("utf-16-le", errors="surrogatepass")
            text = "".join("\ufffd" if 0xD800 <= ord(c) <= 0xDFFF else c for c in text)
            assert e["type"] == "wstring" and v == text, where
        elif code == 100:
            assert e["type"] == "table", where
            table(at, v, where)
        else:
            assert e["type"] == code and v is None, where
    assert (js["ref"] is None) == (not refs) and (js["ref"] is None or js["ref"] in refs), path
table(52, doc["GameData"], "GameData")
PY
  done
  # To standard output and with -o, the same document; the text listing stays the default.
  run "${dic[@]}" --format=json "$examples/values.rgd"
  expect_same "json to stdout" out.bin out/values.json
  run "${dic[@]}" --format json -o values.json "$examples/values.rgd"
  expect_same "json with -o" values.json out/values.json
  run "${dic[@]}" --format text "$examples/values.rgd"
  expect_same "--format text" out.bin "$golden/values.txt"
  check "json ends with a line end" test "$(tail -c 1 out/values.json | od -An -c | tr -d ' ')" = '\n'
  ;;

limit)
  # --max-output: a listing over the limit writes nothing, names its size and fails;
  # one exactly at the limit is written. The other files of a batch go on.
  size=$(stat -c %s "$golden/nested.txt")
  lines=$(($(tr -cd '\n' <"$golden/nested.txt" | wc -c) + 1))
  run "${dic[@]}" --max-output "$size" "$examples/nested.rgd"
  expect_rc "limit equal to the size" 0
  expect_same "limit equal to the size" out.bin "$golden/nested.txt"
  run "${dic[@]}" --max-output $((size - 1)) "$examples/nested.rgd"
  expect_rc "limit below the size" 1
  expect_stdout_empty "limit below the size"
  expect_stderr "limit below the size" \
    "velkor-dump: $examples/nested.rgd: listing of $lines lines ($size bytes) is over the limit of $((size - 1)) bytes"
  check "limit below the size: one line: $(cat err.txt)" test "$(wc -l <err.txt)" -eq 1
  mkdir out
  run "${dic[@]}" --max-output $((size - 1)) -o out/nested.txt "$examples/nested.rgd"
  expect_rc "limit below the size, -o" 1
  check "limit below the size leaves no file: $(entries out)" test -z "$(entries out)"
  printf 'an earlier listing\r\n' >out/kept.txt
  cp out/kept.txt kept-before.txt
  run "${dic[@]}" --max-output $((size - 1)) -o out/kept.txt "$examples/nested.rgd"
  expect_rc "limit below the size over an earlier file" 1
  expect_same "limit below the size keeps the earlier file" out/kept.txt kept-before.txt
  rm out/kept.txt
  run "${dic[@]}" --max-output=$((size - 1)) --out-dir out "$examples/nested.rgd" "$examples/plain.rgd"
  expect_rc "limit in a batch" 1
  expect_same "limit in a batch: the small file" out/plain.txt "$golden/plain.txt"
  check "limit in a batch: nothing else: $(entries out)" test "$(entries out)" = plain.txt
  # The JSON size is known before writing as well.
  run "${dic[@]}" --format json "$examples/nested.rgd"
  json_size=$(stat -c %s out.bin)
  json_lines=$(tr -cd '\n' <out.bin | wc -c)
  run "${dic[@]}" --format json --max-output "$json_size" "$examples/nested.rgd"
  expect_rc "json limit equal to the size" 0
  run "${dic[@]}" --format json --max-output $((json_size - 1)) "$examples/nested.rgd"
  expect_rc "json limit below the size" 1
  expect_stdout_empty "json limit below the size"
  expect_stderr "json limit below the size" \
    "velkor-dump: $examples/nested.rgd: JSON of $json_lines lines ($json_size bytes) is over the limit of $((json_size - 1)) bytes"
  # A file whose shared tables multiply to 2^40 lines is refused at once under the default
  # limit, its size named, as text and as JSON; in a batch the other files are written.
  for format in text json; do
    run "${dic[@]}" --format "$format" fixtures/lines-2p40.rgd
    expect_rc "2^40 lines as $format" 1
    expect_stdout_empty "2^40 lines as $format"
    check "2^40 lines as $format: one line: $(cat err.txt)" test "$(wc -l <err.txt)" -eq 1
    if [ "$format" = text ]; then what=listing; else what=JSON; fi
    check "2^40 lines as $format: the size: $(cat err.txt)" grep -qE \
      "^velkor-dump: fixtures/lines-2p40.rgd: $what of [0-9]+ lines \([0-9]+ bytes\) is over the limit of 68719476736 bytes" \
      err.txt
    named_lines=$(sed -E 's/.* of ([0-9]+) lines.*/\1/' err.txt)
    check "2^40 lines as $format: at least 2^40 lines named: $named_lines" test "$named_lines" -ge $((1 << 40))
  done
  mkdir big
  run "${dic[@]}" -j 2 --out-dir big fixtures/lines-2p40.rgd "$examples/plain.rgd"
  expect_rc "2^40 lines in a batch" 1
  check "2^40 lines in a batch: only the other file: $(entries big)" test "$(entries big)" = plain.txt
  ;;

usage)
  # Wrong usage: exit 2, a hint on stderr, nothing on stdout.
  while IFS= read -r args; do
    eval "run $args"
    expect_rc "usage [$args]" 2
    expect_stdout_empty "usage [$args]"
    expect_stderr "usage [$args]" "Try 'velkor-dump --help'"
  done <<'EOF'

a.rgd b.rgd
-o out.txt a.rgd b.rgd
-o out.txt --out-dir . a.rgd
--out-dir .
--dictionary
--dictionary ''
-o
-o out.txt -o other.txt a.rgd
--frobnicate a.rgd
-x a.rgd
-j 0 a.rgd
-j many a.rgd
--format xml a.rgd
--max-output 10X a.rgd
--max-output
EOF
  check "usage error writes no file" test ! -e out.txt

  run --help
  expect_rc "--help" 0
  for word in "--dictionary FILE" "-o OUT.txt" "--out-dir DIR" "--version" "RGD_DIC.TXT" "CR LF" \
    "Exit status" "0 when" "1 when" "2 for" "progress" "--format FORMAT" "-j,--jobs N" "--max-output SIZE" \
    "default 64G" "--quiet"; do
    check "--help mentions $word" grep -qF -- "$word" out.bin
  done
  run --version
  expect_rc "--version" 0
  check "--version: $(cat out.bin)" test "$(cat out.bin)" = "velkor-dump 0.2.0.0"

  # "--" ends the options, "=" forms are accepted.
  cp "$examples/plain.rgd" ./-dash.rgd
  run --dictionary="$examples/RGD_DIC.TXT" -- -dash.rgd
  expect_rc "-- before a file that begins with a dash" 0
  expect_same "-- before a file that begins with a dash" out.bin "$golden/plain.txt"
  ;;

streams)
  # "-" is standard input, "-o -" standard output; messages name them so. A file named "-"
  # is reached as "./-".
  run "${dic[@]}" - <"$examples/values.rgd"
  expect_rc "- as FILE" 0
  expect_same "- as FILE" out.bin "$golden/values.txt"
  run "${dic[@]}" -o - "$examples/values.rgd"
  expect_rc "-o -" 0
  expect_same "-o -" out.bin "$golden/values.txt"
  run "${dic[@]}" --format json -o - - <"$examples/values.rgd"
  expect_rc "-o - from -, as JSON" 0
  check "-o - from -, as JSON" grep -qF '"name":"ratio","type":"float","value":2.5' out.bin
  cp "$examples/plain.rgd" ./-
  run "${dic[@]}" ./-
  expect_same "a file named -" out.bin "$golden/plain.txt"
  while IFS='|' read -r input message; do
    run "${dic[@]}" - <"$input"
    expect_rc "- with $input" 1
    expect_stdout_empty "- with $input"
    check "- with $input: $(cat err.txt)" test "$(cat err.txt)" = "velkor-dump: standard input: $message"
  done <<'EOF'
fixtures/not-chunky.rgd|Does not seem to be an RGD file, sorry. (the file does not begin with "Relic Chunky")
fixtures/unsupported.rgd|This type of file is not supported, sorry. (the chunk type is "DATAAEGX", not "DATAAEGD")
/dev/null|Does not seem to be an RGD file, sorry. (the file is empty)
EOF
  run "${dic[@]}" --out-dir out - <"$examples/plain.rgd"
  expect_rc "- with --out-dir" 2
  expect_stderr "- with --out-dir" "standard input (-) is listed without --out-dir"
  check "- with --out-dir writes nothing" test ! -e out
  ;;

messages)
  # Every message is one line: control characters in a file's name are shown escaped.
  while IFS='|' read -r name shown; do
    file="$(printf "$name")"
    cp fixtures/not-chunky.rgd "$file"
    run "${dic[@]}" "$file"
    expect_rc "name $shown" 1
    check "name $shown: one line: $(cat -A err.txt)" test "$(wc -l <err.txt)" -eq 1
    expect_stderr "name $shown" "velkor-dump: $shown: Does not seem to be an RGD file, sorry."
    rm -f "$file"
  done <<'EOF'
cr\rlf\n.rgd|cr\rlf\n.rgd
tab\t.rgd|tab\t.rgd
esc\033[31m.rgd|esc\x1B[31m.rgd
del\177.rgd|del\x7F.rgd
csi\302\233.rgd|csi\xC2\x9B.rgd
привет.rgd|привет.rgd
EOF
  # In a folder run too, and in wrong usage.
  mkdir -p "$(printf 'tree/a\rb')"
  cp fixtures/not-chunky.rgd "$(printf 'tree/a\rb/c\nd.rgd')"
  run "${dic[@]}" --out-dir out tree
  expect_rc "folder of odd names" 1
  check "folder of odd names: $(cat -A err.txt)" test "$(cat err.txt)" = \
    'velkor-dump: tree/a\rb/c\nd.rgd: Does not seem to be an RGD file, sorry. (the file does not begin with "Relic Chunky")'
  run --format "$(printf 'x\ny')" a.rgd
  expect_rc "usage with a line end" 2
  check "usage with a line end: two lines: $(cat -A err.txt)" test "$(wc -l <err.txt)" -eq 2
  expect_stderr "usage with a line end" 'x\ny'
  ;;

signals)
  # SIGINT, SIGTERM or SIGHUP while a file is written: the signal ends the program as it
  # would have, and no temporary file stays, for -o and for a folder run. The listing is
  # of the file whose tables multiply to 2^40 lines, so it is still being written when
  # the signal comes. Job control keeps SIGINT from being ignored in background jobs.
  [ ${#runner[@]} -eq 0 ] || exit 0
  set -m
  # stop_while_writing SIGNAL FOLDER ARGS...: starts velkor-dump, waits for its temporary
  # file in FOLDER, sends the signal, and sets $rc.
  stop_while_writing() {
    local signal="$1" folder="$2"
    shift 2
    "$dump_exe" "${dic[@]}" --max-output 1000T "$@" >out.bin 2>err.txt &
    local pid=$! i
    for i in $(seq 200); do
      [ -n "$(find "$folder" -name '.velkor-*.tmp' 2>/dev/null)" ] && break
      sleep 0.05
    done
    [ -n "$(find "$folder" -name '.velkor-*.tmp' 2>/dev/null)" ] || fail "$signal: no temporary file in $folder to stop"
    kill -s "$signal" "$pid"
    wait "$pid"
    rc=$?
  }
  for signal in INT TERM HUP; do
    number=$(kill -l "$signal")
    mkdir "one-$signal"
    stop_while_writing "$signal" "one-$signal" -o "one-$signal/out.txt" fixtures/lines-2p40.rgd
    check "$signal during -o: ended by the signal: $rc" test "$rc" -eq $((128 + number))
    check "$signal during -o: nothing left: $(entries "one-$signal")" test -z "$(entries "one-$signal")"
    stop_while_writing "$signal" "many-$signal" -j 2 --out-dir "many-$signal" fixtures/lines-2p40.rgd \
      fixtures/deep-999.rgd
    check "$signal during a folder run: ended by the signal: $rc" test "$rc" -eq $((128 + number))
    check "$signal during a folder run: no temporary file: $(find "many-$signal" -name '.velkor*')" \
      test -z "$(find "many-$signal" -name '.velkor*')"
    # The run says in one line that it was interrupted, and how many files it wrote: the
    # three written before the endless one, one at a time.
    stop_while_writing "$signal" "some-$signal" -j 1 --out-dir "some-$signal" "$examples/nested.rgd" \
      "$examples/values.rgd" "$examples/plain.rgd" fixtures/lines-2p40.rgd
    check "$signal after three files: ended by the signal: $rc" test "$rc" -eq $((128 + number))
    check "$signal after three files: $(cat err.txt)" test "$(cat err.txt)" = \
      "velkor-dump: interrupted: 3 of 4 files written to some-$signal"
    check "$signal after three files: $(entries "some-$signal" | tr '\n' ' ')" \
      test "$(entries "some-$signal" | tr '\n' ' ')" = "nested.txt plain.txt values.txt "
  done
  # On a terminal the progress bar is wiped before that line (script gives the run one).
  if command -v script >/dev/null; then
    mkdir tty
    script -qec "exec '$dump_exe' ${dic[*]} --max-output 1000T -j 1 --out-dir tty '$examples/nested.rgd' \
      fixtures/lines-2p40.rgd" /dev/null >tty.log 2>&1 </dev/null &
    pid=$!
    for i in $(seq 200); do
      [ -n "$(find tty -name '.velkor-*.tmp' 2>/dev/null)" ] && break
      sleep 0.05
    done
    sleep 0.3 # the bar is drawn
    kill -s INT "$(ps -o pid= --ppid "$pid")"
    wait "$pid"
    # The bar, then what wipes it (spaces over it, back to its start), then the line.
    tail="$(tr -d '\n' <tty.log | sed 's/.*velkor-dump: [0-9]*\/2 files[^\r]*\r *\r//')"
    check "the bar wiped before the line: $(cat -A tty.log | tail -c 300)" \
      test "$tail" = "velkor-dump: interrupted: 1 of 2 files written to tty"$'\r'
    check "on a terminal, no temporary file: $(entries tty | tr '\n' ' ')" test "$(entries tty)" = "nested.txt"
  fi
  # A signal the program was started with ignored stays ignored (nohup); the others
  # still remove the temporary file.
  mkdir kept
  (
    trap '' HUP
    exec "$dump_exe" "${dic[@]}" --max-output 1000T -o kept/out.txt fixtures/lines-2p40.rgd
  ) >out.bin 2>err.txt &
  pid=$!
  for i in $(seq 200); do
    [ -n "$(find kept -name '.velkor-*.tmp')" ] && break
    sleep 0.05
  done
  [ -n "$(find kept -name '.velkor-*.tmp')" ] || fail "no temporary file in kept to stop"
  kill -s HUP "$pid"
  sleep 0.1 # (the listing grows by hundreds of megabytes a second meanwhile)
  check "an ignored SIGHUP is ignored" kill -0 "$pid"
  kill -s TERM "$pid"
  wait "$pid"
  rc=$?
  check "SIGTERM after an ignored SIGHUP: $rc" test "$rc" -eq $((128 + $(kill -l TERM)))
  check "SIGTERM after an ignored SIGHUP: nothing left: $(entries kept)" test -z "$(entries kept)"
  ;;

install)
  # Installed by its component alone, staged: the link among the programs runs the program,
  # which finds the dictionary beside itself, and the manual page is there.
  check "install" env DESTDIR="$work/stage" cmake --install "$VELKOR_BUILD_DIR" --prefix /usr \
    --component velkor-dump >/dev/null
  check "bin/velkor-dump is a link" test -L stage/usr/bin/velkor-dump
  "${runner[@]}" stage/usr/bin/velkor-dump "$examples/nested.rgd" >out.bin 2>err.txt
  rc=$?
  expect_rc "installed" 0
  expect_stderr_empty "installed"
  expect_same "installed: names from the dictionary beside the program" out.bin "$golden/nested.txt"
  man="stage/usr/share/man/man1/velkor-dump.1"
  check "manual page" test -s "$man"
  check "manual page: its title" grep -q '^\.TH VELKOR-DUMP "1"' "$man"
  check "manual page: the options of --help" grep -qF 'max\-output' "$man"
  check "manual page: the version" grep -qF 'velkor-dump 0.2.0.0' "$man"
  ;;

locale)
  # The user's locale does not change the numbers.
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "note: locale de_DE.UTF-8 is not installed; this check proves less" >&2
  fi
  LC_ALL=de_DE.UTF-8 dump "${dic[@]}" "$examples/values.rgd" >out.bin 2>err.txt
  rc=$?
  expect_rc "German locale" 0
  expect_same "German locale" out.bin "$golden/values.txt"
  check "German locale writes 2.500000" grep -qF 'GameData["ratio"] = 2.500000' out.bin
  ;;

sharing)
  # Files whose entries share tables are listed in full, each sharing entry with its own
  # lines in its own place. The expected listings are spelt out here: the header of every
  # fixture, then the lines awk writes. No key of these files is in the examples' dictionary.
  head -n 16 "$golden/worked.txt" >header.txt
  expect_listing() { # expect_listing NAME AWK-PROGRAM
    local name="$1"
    { cat header.txt; awk -v ORS='\r\n' "BEGIN { $2 }" | head -c -2; } >"expected-$name.txt"
    run "${dic[@]}" "fixtures/$name.rgd"
    expect_rc "$name" 0
    expect_stderr_empty "$name"
    expect_same "$name" out.bin "expected-$name.txt"
  }
  expect_listing shared-table 'for (r = 1; r <= 100; r++) {
      n = sprintf("GameData[\"0x%08X\"]", r); print n " = Reference([[]])"
      for (k = 1; k <= 100; k++) printf "%s[\"0x%08X\"] = %d.500000\r\n", n, k, k - 1 }'
  expect_listing shared-strings 'for (a = 1; a <= 20; a++) {
      n = sprintf("GameData[\"0x%08X\"]", a); print n " = Reference([[]])"
      for (b = 1; b <= 20; b++) {
        m = sprintf("%s[\"0x%08X\"]", n, b); print m " = Reference([[]])"
        for (c = 1; c <= 20; c++) printf "%s[\"0x%08X\"] = \"s%d\"\r\n", m, c, c } }'
  expect_listing shared-600 'for (r = 1; r <= 600; r++) {
      n = sprintf("GameData[\"0x%08X\"]", r); print n " = Reference([[]])"
      for (k = 1; k <= 600; k++) printf "%s[\"0x%08X\"] = 2.500000\r\n", n, k }'
  check "shared-600: 360,616 lines" test "$(tr -cd '\n' <out.bin | wc -c)" -eq 360615

  # Strings that begin at the end of the file are empty.
  run "${dic[@]}" fixtures/string-at-end.rgd
  expect_rc string-at-end 0
  check "string-at-end" test "$(tail -n 2 out.bin | tr -d '\r')" = \
    "$(printf 'GameData["0x00000002"] = ""\nGameData["0x00000003"] = ')"

  # An unknown entry in a table three entries share warns once and is listed three times.
  run "${dic[@]}" fixtures/unknown-shared.rgd
  expect_rc unknown-shared 0
  expect_stderr unknown-shared "velkor-dump: fixtures/unknown-shared.rgd: Encountered an unknown ID while reading tree!"
  check "unknown-shared: one warning: $(cat err.txt)" test "$(wc -l <err.txt)" -eq 1
  check "unknown-shared: three unknown lines" test "$(grep -c 'type 7) !!!UNKNOWN!!!' out.bin)" -eq 3

  # 999 nested tables: without a dictionary every line is short, and all 101,015 are there.
  run --dictionary "$work/missing/RGD_DIC.TXT" -o deep.txt fixtures/deep-999.rgd
  expect_rc deep-999 0
  check "deep-999: lines" test "$(tr -cd '\n' <deep.txt | wc -c)" -eq $((16 + 999 + 100000 - 1))
  check "deep-999: last line" test "$(tail -c 17 deep.txt)" = "(null) = 1.000000"

  # Entry arrays that overlap break the layout: refused like any broken file.
  run "${dic[@]}" fixtures/overlapping.rgd
  expect_rc overlapping 1
  expect_stdout_empty overlapping
  expect_stderr overlapping "velkor-dump: fixtures/overlapping.rgd: Does not seem to be an RGD file, sorry."
  ;;

*)
  echo "unknown group: $group" >&2
  exit 2
  ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "$group: $failures check(s) failed" >&2
  exit 1
fi
