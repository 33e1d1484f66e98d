#!/usr/bin/env bash
# End-to-end tests of velkor-patch: the round trip from a game file through its listing or
# JSON document, edited, back into a game file.
# Usage: patch_test.sh GROUP SOURCE_DIR VELKOR_PATCH VELKOR_DUMP [RUNNER...]
set -uo pipefail

group="$1"
src="$2"
patch_exe="$3"
dump_exe="$4"
shift 4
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
  expect_stderr "JSON" "velkor-patch: fromjson.rgd: 1 values changed"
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
  expect_stderr "dry run" "1 values changed (dry run: nothing written)"
  expect_same "dry run" game.rgd "$examples/nested.rgd"
  run "${dic[@]}" --dry-run game.rgd shorter.txt -o dry.rgd
  check "dry run with -o writes nothing" test ! -e dry.rgd
  # --in-place replaces the original, and nothing else is left in the folder.
  before="$(entries .)"
  run "${dic[@]}" --in-place game.rgd shorter.txt
  expect_rc "in place" 0
  dump game.rgd | grep -qF 'GameData["display_name"] = "Tank"' || fail "in place: not written"
  check "in place: no temporary file left" test "$(entries .)" = "$before"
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
  cp err1.txt err.txt
  expect_stderr "folders" "velkor-patch: ship1/units/sub/walker.rgd: 1 values changed"
  expect_stderr "folders" "velkor-patch: ship1/units/values.rgd: 1 values changed"
  expect_stderr "folders" "velkor-patch: game/plain.rgd: 0 values changed: nothing written"
  expect_stderr "folders" "velkor-patch: edits/refused.txt: line 17: GameData[\"display_name\"]: the new text has 13"
  check "messages in input order: $(cat err.txt)" test "$(cut -d: -f2 err.txt | tr -d '\n')" = \
    " game/plain.rgd edits/refused.txt ship1/units/sub/walker.rgd ship1/units/values.rgd"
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
  # Both a listing and a JSON document for one file: which one is meant is not known.
  rm edits/units/missing.txt
  dump --format json game/plain.rgd >edits/plain.json
  run "${dic[@]}" --dry-run --edits edits --out-dir ship game
  expect_rc "two edits of one file" 1
  expect_stderr "two edits of one file" "not patched: both edits/plain.txt and edits/plain.json edit it"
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
