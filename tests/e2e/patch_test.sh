#!/usr/bin/env bash
# End-to-end tests of velkor-patch: the round trip from a game file through its listing or
# JSON document, edited, back into a game file.
# Usage: patch_test.sh GROUP SOURCE_DIR VELKOR_PATCH VELKOR_DUMP MAKE_EXAMPLES [RUNNER...]
set -uo pipefail
# A dictionary in the user's data folder would be read before the one beside the programs.
export XDG_DATA_HOME=/nonexistent/velkor-test-data

group="$1"
src="$2"
patch_exe="$3"
dump_exe="$4"
make_examples_exe="$5"
shift 5
runner=("$@")

examples="$src/examples"
work="$(mktemp -d "${TMPDIR:-/tmp}/velkor-e2e-patch.XXXXXX")"
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
check() {
  local what="$1"
  shift
  "$@" || fail "$what"
}
dic=(--dictionary "$examples/RGD_DIC.TXT")
dump() { "${runner[@]}" "$dump_exe" "${dic[@]}" "$@"; }
# run ARGS...: velkor-patch with stdout in out.txt, stderr in err.txt, status in $rc.
run() {
  "${runner[@]}" "$patch_exe" "$@" >out.txt 2>err.txt
  rc=$?
}
expect_rc() { check "$1: exit status $rc, expected $2 (stderr: $(head -c 400 err.txt))" test "$rc" -eq "$2"; }
expect_stderr() { check "$1: stderr lacks [$2], has [$(cat err.txt)]" grep -qF -- "$2" err.txt; }
expect_same() { check "$1: $2 differs from $3" cmp -s "$2" "$3"; }
entries() { (cd "$1" && LC_ALL=C ls -A); }

cp "$examples/nested.rgd" game.rgd
dump game.rgd >game.txt
dump --format json game.rgd >game.json

case "$group" in
roundtrip)
  # The listing, edited with sed, goes back into the file; the file lists as edited.
  # (sed's "." would take the CR of the line end too.)
  sed -e 's/^\(GameData\["health"\] = \)[^\r]*/\11500/' \
    -e 's/"Heavy walker"/"Light walker"/' -e 's/\[\[weapons\/cannon\]\]/[[weapons\/gun]]/' game.txt >edited.txt
  run "${dic[@]}" game.rgd edited.txt -o patched.rgd
  expect_rc "listing" 0
  expect_stderr "listing" "velkor-patch: patched.rgd: 3 values changed"
  dump patched.rgd >patched.txt
  sed 's/= 1500\r$/= 1500.000000\r/' edited.txt >expected.txt
  expect_same "listing" patched.txt expected.txt
  check "same size" test "$(wc -c <patched.rgd)" -eq "$(wc -c <game.rgd)"
  # Only the bytes of the three values differ.
  check "bytes outside the values: $(cmp -l game.rgd patched.rgd | wc -l)" test "$(cmp -l game.rgd patched.rgd | wc -l)" -le 16
  expect_same "the original is untouched" game.rgd "$examples/nested.rgd"

  # --verbose: one line per change.
  run "${dic[@]}" --verbose game.rgd edited.txt -o patched2.rgd
  expect_rc "verbose" 0
  expect_stderr "verbose" 'GameData["health"]: 1200.000000 -> 1500.000000'
  expect_stderr "verbose" 'GameData["display_name"]: "Heavy walker" -> "Light walker"'

  # JSON, edited with a script.
  python3 - game.json edited.json <<'PY'
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
def walk(table):
    for entry in table["entries"]:
        if entry["name"] == "health":
            entry["value"] = 777.25
        if entry["type"] == "table":
            walk(entry["value"])
walk(doc["GameData"])
json.dump(doc, open(sys.argv[2], "w", encoding="utf-8"), indent=2)
PY
  run "${dic[@]}" game.rgd edited.json -o fromjson.rgd
  expect_rc "JSON" 0
  expect_stderr "JSON" "velkor-patch: fromjson.rgd: 1 value changed"
  dump fromjson.rgd | grep -qF 'GameData["health"] = 777.250000' || fail "JSON: the value was not written"

  # An unchanged listing gives the same bytes.
  run "${dic[@]}" game.rgd game.txt -o same.rgd
  expect_rc "unchanged" 0
  expect_same "unchanged" same.rgd game.rgd

  # A listing as editors on Windows save it (values.rgd holds text beyond ASCII): UTF-8
  # with a byte order mark is the listing it spells; without the mark it is refused with
  # what to do. A float text too small for a float is its zero.
  cp "$examples/values.rgd" values.rgd
  dump values.rgd | sed 's/^\(GameData\["ratio"\] = \)[^\r]*/\1-1e-50/' >values.txt
  run "${dic[@]}" values.rgd values.txt -o ansi.rgd
  expect_rc "Windows-1252" 0
  dump ansi.rgd | grep -qF 'GameData["ratio"] = -0.000000' || fail "Windows-1252: -1e-50 is not -0"
  { printf '\357\273\277'; iconv -f WINDOWS-1252 -t UTF-8 values.txt; } >bom.txt
  run "${dic[@]}" values.rgd bom.txt -o bom.rgd
  expect_rc "UTF-8 with a mark" 0
  expect_same "UTF-8 with a mark" bom.rgd ansi.rgd
  iconv -f WINDOWS-1252 -t UTF-8 values.txt >utf8.txt
  run "${dic[@]}" values.rgd utf8.txt -o utf8.rgd
  expect_rc "UTF-8 without a mark" 1
  expect_stderr "UTF-8 without a mark" "velkor-patch: utf8.txt: line 35: the edit is UTF-8 text without a byte order mark"
  # What Python's json module writes for an infinity and a NaN.
  dump --format json values.rgd >values.json
  python3 - values.json named.json <<'PY2'
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
for entry in doc["GameData"]["entries"]:
    if entry["name"] == "ratio":
        entry["value"] = float("-inf")
    if entry["name"] == "negative":
        entry["value"] = float("nan")
json.dump(doc, open(sys.argv[2], "w", encoding="utf-8"))
PY2
  run "${dic[@]}" values.rgd named.json -o named.rgd
  expect_rc "Infinity and NaN" 0
  dump named.rgd >named.txt
  grep -qF 'GameData["ratio"] = -INF' named.txt || fail "-Infinity was not written"
  grep -qF 'GameData["negative"] = +NAN' named.txt || fail "NaN was not written"
  # "-" as EDITED is standard input, "-o -" standard output, each named so; the bytes are
  # those of -o.
  run "${dic[@]}" game.rgd - -o stdin.rgd <edited.txt
  expect_rc "- as EDITED" 0
  expect_same "- as EDITED" stdin.rgd patched.rgd
  check "- as EDITED: $(cat err.txt)" test "$(cat err.txt)" = "velkor-patch: stdin.rgd: 3 values changed"
  run "${dic[@]}" game.rgd edited.txt -o -
  expect_rc "-o -" 0
  expect_same "-o -" out.txt patched.rgd
  check "-o -: $(cat err.txt)" test "$(cat err.txt)" = "velkor-patch: standard output: 3 values changed"
  dump game.rgd | "${runner[@]}" "$patch_exe" "${dic[@]}" game.rgd - -o - >piped.rgd 2>err.txt
  expect_same "a pipe through both programs" piped.rgd game.rgd
  sed 's/"Heavy walker"/"Heavy walkers"/' game.txt >longer.txt
  run "${dic[@]}" game.rgd - -o - <longer.txt
  expect_rc "- refused" 1
  check "- refused: nothing on standard output" test ! -s out.txt
  expect_stderr "- refused" "velkor-patch: standard input: line 17: GameData[\"display_name\"]: the new text has 13"
  ;;

inplace)
  sed 's/"Heavy walker"/"Heavy walkers"/' game.txt >longer.txt
  sed 's/"Heavy walker"/"Tank"/' game.txt >shorter.txt
  # A refusal: one line naming the edited line, exit 1, nothing written anywhere.
  run "${dic[@]}" game.rgd longer.txt -o out.rgd
  expect_rc "refused" 1
  expect_stderr "refused" "velkor-patch: longer.txt: line 17: GameData[\"display_name\"]: the new text has 13 characters, and the file holds room for 12"
  check "refused: one line" test "$(wc -l <err.txt)" -eq 1
  check "refused: no output" test ! -e out.rgd
  run "${dic[@]}" --in-place game.rgd longer.txt
  expect_rc "refused in place" 1
  expect_same "refused in place" game.rgd "$examples/nested.rgd"
  # --dry-run reports and writes nothing.
  run "${dic[@]}" --dry-run --verbose game.rgd shorter.txt
  expect_rc "dry run" 0
  expect_stderr "dry run" 'GameData["display_name"]: "Heavy walker" -> "Tank"'
  expect_stderr "dry run" "1 value changed (dry run: nothing written)"
  expect_same "dry run" game.rgd "$examples/nested.rgd"
  run "${dic[@]}" --dry-run game.rgd shorter.txt -o dry.rgd
  check "dry run with -o writes nothing" test ! -e dry.rgd
  # --in-place replaces the original, and nothing else is left in the folder.
  before="$(entries .)"
  run "${dic[@]}" --in-place game.rgd shorter.txt
  expect_rc "in place" 0
  dump game.rgd | grep -qF 'GameData["display_name"] = "Tank"' || fail "in place: not written"
  check "in place: no temporary file left" test "$(entries .)" = "$before"
  # --in-place leaves alone a file marked read-only and a file of several names (the
  # other names would keep the old bytes), with one line each; nothing is written. An edit
  # that changes nothing has nothing to write: it says so and succeeds, as with -o.
  cp "$examples/nested.rgd" readonly.rgd
  chmod 444 readonly.rgd
  cp "$examples/nested.rgd" linked.rgd
  ln linked.rgd other-name.rgd
  while IFS='|' read -r file edit status message; do
    before="$(entries .)"
    run "${dic[@]}" --in-place "$file" "$edit"
    expect_rc "in place: $file, $edit" "$status"
    check "in place: $file, $edit: $(cat err.txt)" test "$(cat err.txt)" = "velkor-patch: $file: $message"
    expect_same "in place: $file, $edit: untouched" "$file" "$examples/nested.rgd"
    check "in place: $file, $edit: nothing else written" test "$(entries .)" = "$before"
  done <<'EOF2'
readonly.rgd|shorter.txt|1|not replaced (--in-place): the file is read-only for you; nothing written
linked.rgd|shorter.txt|1|not replaced (--in-place): the file has 2 names (hard links), and the others would keep the old bytes; write the patched file with -o and put it in place yourself; nothing written
readonly.rgd|game.txt|0|0 values changed: nothing written
linked.rgd|game.txt|0|0 values changed: nothing written
EOF2
  run "${dic[@]}" --dry-run --in-place readonly.rgd shorter.txt
  expect_rc "in place, dry run of a read-only file" 0
  # A file the user may not write, though marked writable for its owner: root runs the
  # program as nobody.
  if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null && [ ${#runner[@]} -eq 0 ]; then
    mkdir -m 777 shared
    cp "$examples/nested.rgd" shared/theirs.rgd
    chmod 644 shared/theirs.rgd
    cp "$examples/RGD_DIC.TXT" "$patch_exe" shorter.txt shared/
    chmod 755 "$work" "shared/$(basename "$patch_exe")"
    chmod 644 shared/RGD_DIC.TXT shared/shorter.txt
    (cd shared && setpriv --reuid=65534 --regid=65534 --clear-groups "./$(basename "$patch_exe")" --in-place \
      theirs.rgd shorter.txt) >out.txt 2>err.txt
    rc=$?
    expect_rc "in place, another user's file" 1
    check "in place, another user's file: $(cat err.txt)" test "$(cat err.txt)" = \
      "velkor-patch: theirs.rgd: not replaced (--in-place): the file is read-only for you; nothing written"
    # Root's --in-place keeps the file's owner and group.
    cp "$examples/nested.rgd" owned.rgd
    chown 65534:65534 owned.rgd
    chmod 640 owned.rgd
    run "${dic[@]}" --in-place owned.rgd shorter.txt
    expect_rc "in place keeps the owner" 0
    check "in place keeps owner, group and mode: $(stat -c '%u:%g %a' owned.rgd)" \
      test "$(stat -c '%u:%g %a' owned.rgd)" = "65534:65534 640"
    dump owned.rgd | grep -qF 'GameData["display_name"] = "Tank"' || fail "in place keeps the owner: not written"
  else
    echo "note: not root (or no setpriv): another user's file and the kept owner are not checked" >&2
  fi

  # -o never names an input.
  run "${dic[@]}" game.rgd shorter.txt -o game.rgd
  expect_rc "output is the original" 2
  run "${dic[@]}" game.rgd shorter.txt -o shorter.txt
  expect_rc "output is the edit" 2
  # A folder that cannot take the output: one line, exit 1.
  cp "$examples/nested.rgd" game.rgd
  run "${dic[@]}" game.rgd game.txt -o missing/out.rgd
  expect_rc "unwritable" 1
  expect_stderr "unwritable" "velkor-patch: missing/out.rgd: cannot create a file there"
  ;;

folders)
  # A game folder, its edits (a listing, a JSON document, an unchanged listing, a refused
  # one), and the folder to ship: only the files that changed, mirrored.
  mkdir -p game/units/sub edits/units/sub
  cp "$examples/nested.rgd" game/units/sub/walker.rgd
  cp "$examples/values.rgd" game/units/values.rgd
  cp "$examples/plain.rgd" game/plain.rgd
  cp "$examples/nested.rgd" game/refused.rgd
  cp "$examples/nested.rgd" game/untouched.rgd
  sed 's/"Heavy walker"/"Tank"/' game.txt >edits/units/sub/walker.txt
  dump --format json game/units/values.rgd | sed 's/"value":2.5}/"value":3.5}/' >edits/units/values.json
  dump game/plain.rgd >edits/plain.txt
  sed 's/"Heavy walker"/"Heavy walkers"/' game.txt >edits/refused.txt
  for jobs in 1 4; do
    mkdir "ship$jobs"
    run "${dic[@]}" -j "$jobs" --edits edits --out-dir "ship$jobs" game
    expect_rc "folders -j $jobs" 1
    mv err.txt "err$jobs.txt"
  done
  sed 's/ship4/ship1/' err4.txt >err4as1.txt
  expect_same "messages whatever -j is" err1.txt err4as1.txt
  refused_line="velkor-patch: edits/refused.txt: line 17: GameData[\"display_name\"]: the new text has 13 characters, and the file holds room for 12 there (a string may become shorter or stay as long, never longer); nothing written"
  # A line for each file written or refused, in input order, none for the file left as it
  # was (plain.rgd, first in order), and the summary last.
  check "folders: the lines: $(cat err1.txt)" test "$(cat err1.txt)" = "$refused_line
velkor-patch: ship1/units/sub/walker.rgd: 1 value changed
velkor-patch: ship1/units/values.rgd: 1 value changed
velkor-patch: 2 files written to ship1, 1 unchanged, 1 refused"
  # -q keeps the refusals and failures only.
  mkdir shipq
  run "${dic[@]}" -q --edits edits --out-dir shipq game
  expect_rc "folders -q" 1
  check "folders -q: $(cat err.txt)" test "$(cat err.txt)" = "$refused_line"
  check "only what changed is shipped: $(cd ship1 && find . -type f | sort | tr '\n' ' ')" \
    test "$(cd ship1 && find . -type f | sort | tr '\n' ' ')" = "./units/sub/walker.rgd ./units/values.rgd "
  dump ship1/units/sub/walker.rgd | grep -qF 'GameData["display_name"] = "Tank"' || fail "folders: walker not patched"
  dump ship1/units/values.rgd | grep -qF 'GameData["ratio"] = 3.500000' || fail "folders: values not patched"
  expect_same "the game folder is untouched" game/units/sub/walker.rgd "$examples/nested.rgd"
  # Without the refused edit every edit applies; an edit without its game file fails the run.
  rm edits/refused.txt
  mkdir ship
  run "${dic[@]}" --edits edits --out-dir ship game
  expect_rc "folders, all applied" 0
  touch edits/units/missing.txt
  run "${dic[@]}" --dry-run --edits edits --out-dir ship game
  expect_rc "edit without a game file" 1
  expect_stderr "edit without a game file" "edits/units/missing.*: no game file game/units/missing.rgd for this edit"
  expect_stderr "edit without a game file" "velkor-patch: 2 files would be written to ship, 1 unchanged, 0 refused, 1 edit without a game file"
  # A game file that cannot be read is a failure, counted as such.
  chmod 000 game/plain.rgd
  if [ ! -r game/plain.rgd ]; then
    run "${dic[@]}" --dry-run --edits edits --out-dir ship game
    expect_rc "a game file that cannot be read" 1
    expect_stderr "a game file that cannot be read" "velkor-patch: game/plain.rgd: cannot be read"
    expect_stderr "a game file that cannot be read" "2 files would be written to ship, 0 unchanged, 0 refused, 1 failed, 1 edit without a game file"
  fi
  chmod 644 game/plain.rgd
  # Both a listing and a JSON document for one file: which one is meant is not known.
  rm edits/units/missing.txt
  dump --format json game/plain.rgd >edits/plain.json
  run "${dic[@]}" --dry-run --edits edits --out-dir ship game
  expect_rc "two edits of one file" 1
  expect_stderr "two edits of one file" "not patched: both edits/plain.txt and edits/plain.json edit it"
  rm edits/plain.json

  # The output folder is made with its parents, and not by a dry run; a patched file keeps
  # the game file's own name, whatever its case.
  mkdir -p game/UI edits/UI
  cp "$examples/nested.rgd" game/UI/UPPER.RGD
  sed 's/"Heavy walker"/"Tank"/' game.txt >edits/UI/UPPER.txt
  run "${dic[@]}" --dry-run --edits edits --out-dir new/ship game
  expect_rc "dry run into a new folder" 0
  check "a dry run makes no folder" test ! -e new
  run "${dic[@]}" --edits edits --out-dir new/ship game
  expect_rc "into a new folder" 0
  check "into a new folder, names kept: $(cd new/ship && find . -type f | LC_ALL=C sort | tr '\n' ' ')" \
    test "$(cd new/ship && find . -type f | LC_ALL=C sort | tr '\n' ' ')" = \
    "./UI/UPPER.RGD ./units/sub/walker.rgd ./units/values.rgd "
  expect_stderr "into a new folder" "velkor-patch: new/ship/UI/UPPER.RGD: 1 value changed"

  # An output folder that is the game folder, or lies in it (however spelt): one line of
  # its own, exit 2, nothing written, and no false line about edits without a game file.
  ln -s game game-link
  while IFS='|' read -r out message; do
    before="$(find game | LC_ALL=C sort)"
    run "${dic[@]}" --edits edits --out-dir "$out" game
    expect_rc "output in the game folder: $out" 2
    check "output in the game folder: $out: $(cat err.txt)" test "$(cat err.txt)" = "velkor-patch: $out: $message"
    check "output in the game folder: $out: nothing written" test "$(find game | LC_ALL=C sort)" = "$before"
  done <<'EOF'
game|is the game folder itself; --out-dir must be a folder outside it; nothing written
./game/|is the game folder itself; --out-dir must be a folder outside it; nothing written
game/mod|lies inside the game folder game; --out-dir must be a folder outside it; nothing written
game-link/units/mod|lies inside the game folder game; --out-dir must be a folder outside it; nothing written
game/units/../mod|lies inside the game folder game; --out-dir must be a folder outside it; nothing written
EOF
  run "${dic[@]}" --dry-run --edits edits --out-dir gamesmod game
  expect_rc "a folder beside the game folder, of a longer name" 0

  # The edits folder's walk: a link loop is one line and is not followed; an edit reached
  # through a link to a folder is an edit.
  ln -s .. edits/units/up
  ln -s units edits/alias
  mkdir -p game/alias
  run "${dic[@]}" --dry-run --edits edits --out-dir ship game
  check "edits with a link loop: $(cat err.txt)" test "$(grep -c 'symbolic link loop, not followed' err.txt)" -eq 2
  expect_stderr "edits with a link loop" "velkor-patch: edits/units/up: symbolic link loop, not followed"
  expect_stderr "edits with a link loop" "velkor-patch: edits/alias/up: symbolic link loop, not followed"
  expect_stderr "edits with a link loop" "velkor-patch: edits/alias/sub/walker.*: no game file game/alias/sub/walker.rgd for this edit"
  check "edits with a link loop: a few lines: $(cat err.txt)" test "$(wc -l <err.txt)" -le 10
  rm edits/units/up edits/alias

  # The warning about an unknown type: once, naming its file, in its file's place.
  mkdir -p warn/game warn/edits
  cp "$examples/plain.rgd" warn/game/a.rgd
  cp "$examples/unknown.rgd" warn/game/b.rgd
  cp "$examples/plain.rgd" warn/game/c.rgd
  for name in a b c; do dump "warn/game/$name.rgd" >"warn/edits/$name.txt" 2>/dev/null; done
  for jobs in 1 3; do
    run "${dic[@]}" -j "$jobs" --dry-run --edits warn/edits --out-dir warn/ship warn/game
    expect_rc "unknown type, -j $jobs" 0
    check "unknown type, -j $jobs: $(cat err.txt)" test "$(cat err.txt)" = "velkor-patch: warn/game/b.rgd: Encountered an unknown ID while reading tree!
velkor-patch: 0 files would be written to warn/ship, 3 unchanged, 0 refused"
  done
  run "${dic[@]}" --dry-run warn/game/b.rgd warn/edits/b.txt
  check "unknown type, one file: $(cat err.txt)" test "$(cat err.txt)" = "velkor-patch: warn/game/b.rgd: Encountered an unknown ID while reading tree!
velkor-patch: warn/game/b.rgd: 0 values changed (dry run: nothing written)"
  ;;

messages)
  # A value holding CR LF, and a file name holding them, stay on one line each, escaped.
  sed 's/"Heavy walker"/"Heavy\\r\\nwalk"/' game.json >crlf.json
  name="$(printf 'odd\r\nname.rgd')"
  run "${dic[@]}" --verbose game.rgd crlf.json -o "$name"
  expect_rc "CR LF" 0
  check "CR LF: two lines: $(cat -A err.txt)" test "$(cat err.txt)" = \
    'velkor-patch: odd\r\nname.rgd: GameData["display_name"]: "Heavy walker" -> "Heavy\r\nwalk"
velkor-patch: odd\r\nname.rgd: 1 value changed'
  sed 's/"Heavy walker"/"Heavy\\u001b[2Jwal"/' game.json >esc.json
  run "${dic[@]}" --verbose --dry-run game.rgd esc.json
  expect_stderr "ESC" '"Heavy walker" -> "Heavy\x1B[2Jwal"'
  ;;

signals)
  # Both programs remove their temporary files on SIGINT, SIGTERM and SIGHUP (velkor-dump's
  # end-to-end tests stop it while it writes): velkor-patch, waiting for its edit on a pipe,
  # has a handler for each.
  # (Job control keeps SIGINT from being ignored in a background job.)
  [ ${#runner[@]} -eq 0 ] || exit 0
  set -m
  mkfifo edit.pipe
  "$patch_exe" "${dic[@]}" game.rgd edit.pipe -o out.rgd 2>err.txt &
  pid=$!
  exec 3>edit.pipe # the program has opened the pipe: its handlers are set
  caught=$((16#$(sed -n 's/^SigCgt:\s*//p' "/proc/$pid/status")))
  for signal in INT TERM HUP; do
    check "velkor-patch catches SIG$signal" test $(((caught >> ($(kill -l "$signal") - 1)) & 1)) -eq 1
  done
  cat game.txt >&3
  exec 3>&-
  wait "$pid"
  check "velkor-patch after the pipe: $?" test -s out.rgd

  # A folder run stopped once it has begun to write: the files written stay, whole, no
  # temporary file is left, and one line says how far it got; the signal ends it as it
  # would have. Many files, so that it is stopped halfway whatever the machine.
  mkdir -p many/game many/edits
  sed 's/"Heavy walker"/"Tank"/' game.txt >many/edit.txt
  python3 - many 20000 <<'PY'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    os.link("game.rgd", "%s/game/f%05d.rgd" % (folder, i))
    os.link(folder + "/edit.txt", "%s/edits/f%05d.txt" % (folder, i))
PY
  "$patch_exe" "${dic[@]}" game.rgd many/edit.txt -o tank.rgd 2>/dev/null
  grouped() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }
  for signal in INT TERM HUP; do
    out="many/mod-$signal"
    "$patch_exe" "${dic[@]}" -j 1 -q --edits many/edits --out-dir "$out" many/game 2>err.txt &
    pid=$!
    for i in $(seq 500); do
      [ -e "$out/f00000.rgd" ] && break
      sleep 0.01
    done
    kill -s "$signal" "$pid"
    wait "$pid"
    rc=$?
    check "$signal, folders: ended by the signal: $rc" test "$rc" -eq $((128 + $(kill -l "$signal")))
    check "$signal, folders: no temporary file: $(find "$out" -name '.velkor*')" test -z "$(find "$out" -name '.velkor*')"
    written="$(find "$out" -type f | wc -l)"
    check "$signal, folders: stopped halfway: $written written" test "$written" -gt 0 -a "$written" -lt 20000
    done="$(sed -n 's/^velkor-patch: interrupted after \([0-9,]*\) of 20,000 files: .*/\1/p' err.txt | tr -d ,)"
    check "$signal, folders: the one line: $(head -c 300 err.txt)" test "$(cat err.txt)" = \
      "velkor-patch: interrupted after $(grouped "${done:-0}") of 20,000 files: $(grouped "$written") written to $out"
    check "$signal, folders: as many files done as written or more: $done" test "${done:-0}" -ge "$written"
    # shellcheck disable=SC2012
    last="$(ls "$out" | tail -n 1)"
    expect_same "$signal, folders: the last file written is whole" "$out/$last" tank.rgd
  done
  ;;

readme)
  # The README's round trip, its commands copied as written into a fresh folder that holds
  # build/bin (the programs, with the examples' dictionary beside them) and game/data made
  # from the example generator's files; the edit in the editor is made with sed.
  readme="$src/README.md"
  section="$(sed -n '/^## velkor-patch: edits written back/,/^## /p' "$readme")"
  folder_commands="$(sed -n '/The round trip from a game folder/,/One file at a time/p' <<<"$section" |
    sed -n 's/^    \(build\/bin\/[^#]*\).*$/\1/p')"
  file_commands="$(sed -n '/One file at a time/,/^(/p' <<<"$section" | sed -n 's/^    \(build\/bin\/.*\|sed .*\)$/\1/p')"
  check "README: the folder round trip has two commands: [$folder_commands]" test "$(wc -l <<<"$folder_commands")" -eq 2
  check "README: the one-file round trip has three commands: [$file_commands]" test "$(wc -l <<<"$file_commands")" -eq 3
  mkdir -p fresh/build/bin generated
  for program in "$dump_exe" "$patch_exe"; do ln -s "$program" fresh/build/bin/; done
  cp "$examples/RGD_DIC.TXT" fresh/build/bin/
  "${runner[@]}" "$make_examples_exe" generated >/dev/null || fail "velkor-make-examples failed"
  mkdir -p fresh/game/data/units fresh/game/data/ui
  cp generated/nested.rgd fresh/game/data/units/walker.rgd
  cp generated/values.rgd fresh/game/data/units/values.rgd
  cp generated/plain.rgd fresh/game/data/ui/PLAIN.RGD
  cp generated/nested.rgd fresh/walker.rgd
  cd fresh
  # The folders: listed, one listing edited, patched into mod/, which holds only it.
  first="$(head -n 1 <<<"$folder_commands")"
  eval "$first" >../out.txt 2>../err.txt || fail "README: [$first]: $(cat ../err.txt)"
  check "README: the listings" test -f edits/units/walker.txt -a -f edits/ui/PLAIN.txt -a ! -e mod
  sed -i 's/^\(GameData\["health"\] = \)[^\r]*/\11500/' edits/units/walker.txt
  second="$(tail -n 1 <<<"$folder_commands")"
  eval "$second" >../out.txt 2>../err.txt || fail "README: [$second]: $(cat ../err.txt)"
  check "README: mod holds only what changed: $(find mod -type f)" test "$(find mod -type f)" = mod/units/walker.rgd
  build/bin/velkor-dump mod/units/walker.rgd | grep -qF 'GameData["health"] = 1500.000000' ||
    fail "README: mod/units/walker.rgd was not patched"
  check "README: only the value's bytes differ" test "$(cmp -l game/data/units/walker.rgd mod/units/walker.rgd | wc -l)" -le 4
  # One file: the lines the README shows are what the programs say.
  : >../err.txt
  while IFS= read -r command; do
    eval "$command" >>../out.txt 2>>../err.txt || fail "README: [$command]: $(cat ../err.txt)"
  done <<<"$file_commands"
  shown="$(sed -n '/One file at a time/,/^(/p' <<<"$section" | sed -n 's/^    \(velkor-patch: .*\)$/\1/p')"
  check "README: the messages shown: [$(cat ../err.txt)] against [$shown]" test "$(cat ../err.txt)" = "$shown"
  build/bin/velkor-dump patched.rgd | grep -qF 'GameData["health"] = 1500.000000' || fail "README: patched.rgd"
  cd ..
  ;;


usage)
  for args in "" "game.rgd" "game.rgd game.txt" "--in-place -o x.rgd game.rgd game.txt" "--bogus game.rgd game.txt -o x" \
    "--edits e game" "--edits e --out-dir o" "-j 2 game.rgd game.txt -o x.rgd" "--edits e --out-dir o -j 0 game"; do
    # shellcheck disable=SC2086
    run $args
    expect_rc "usage: [$args]" 2
    expect_stderr "usage: [$args]" "Try 'velkor-patch --help'"
  done
  run --help
  expect_rc "help" 0
  check "help names the forms" grep -qF -- "--edits EDITS_DIR --out-dir OUT GAME_DIR" out.txt
  run --version
  expect_rc "version" 0
  check "version" grep -qE '^velkor-patch [0-9]+\.[0-9]+' out.txt
  # The options both programs have read the same in both --help texts, and so in both
  # manual pages, which are made from them.
  run --help
  cp out.txt patch-help.txt
  "${runner[@]}" "$dump_exe" --help >dump-help.txt
  for option in "-h,--help" "--version" "-j,--jobs N" "-q,--quiet" "--dictionary FILE"; do
    # An option's text: its line and the lines below it, to the next option.
    text() { awk -v o="  $option " 'index($0, o) == 1 { on = 1; print; next } on && /^  [^ ]/ { on = 0 } on && /^ / { print } /^$/ { on = 0 }' "$1"; }
    check "$option: in both --help texts" test -n "$(text patch-help.txt)"
    check "$option reads the same in both: [$(text patch-help.txt)] [$(text dump-help.txt)]" \
      test "$(text patch-help.txt)" = "$(text dump-help.txt)"
  done
  for help in dump-help.txt patch-help.txt; do
    check "the shared paragraphs in $help" grep -qF 'SIGINT, SIGTERM or SIGHUP while an output file is written' "$help"
  done
  # "-" stands for EDITED only.
  run - game.txt -o x.rgd
  expect_rc "- as ORIGINAL" 2
  expect_stderr "- as ORIGINAL" "ORIGINAL.rgd is a file; standard input (-) may stand for EDITED"
  ;;

*)
  echo "unknown group $group" >&2
  exit 2
  ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s) in group $group" >&2
  exit 1
fi
exit 0
