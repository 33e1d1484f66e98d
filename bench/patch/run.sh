#!/usr/bin/env bash
# Time and peak memory of velkor-patch against velkor-dump listing the same file, through
# the listing and through JSON:
#   nested, 10,000 values   10,000 floats changed, spread over the 1M-entry nested file
#   nested, every float     every float of the nested file changed
#   flat, every float       every float of the 1M-entry flat file changed
#   shared-600, all alike   a table shared by 600 entries, its shared float asked alike on
#                           all 360,600 lines
#   long string, 80,000     a 1,000,000-character string shortened, and the 80,000 floats
#                           after it changed
#   doubling-20, all alike  2^20 paths (20 tables in a chain, two entries each leading to
#                           the next) to one float, asked alike on every path
#   shared-1m, all alike    1,000,000 entries sharing one float, asked alike on every line
# Goal for each: at most 2x velkor-dump's time and peak memory on the same file and form.
#
# Usage: bench/patch/run.sh [BUILD_DIR] [WORK_DIR]
#   BUILD_DIR  holds bin/velkor-dump, bin/velkor-patch, bin/velkor-genbench and
#              bin/velkor-genpatch (default: build)
#   WORK_DIR   where the files are generated and written (default: a temporary folder
#              under /var/tmp, removed afterwards); files already there are reused
# Each figure is the best of 3 runs, timed by /usr/bin/time (wall seconds, peak RSS).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../dump/common.sh"
bench_setup patch velkor-patch velkor-genbench velkor-genpatch /usr/bin/time -- "$@"
patch="$build/bin/velkor-patch"
[ -f "$work/nested.rgd" ] && [ -f "$work/RGD_DIC.TXT" ] || "$build/bin/velkor-genbench" "$work" >/dev/null
[ -f "$work/long-string.rgd" ] && [ -f "$work/doubling-20.rgd" ] && [ -f "$work/shared-1m.rgd" ] || "$build/bin/velkor-genpatch" "$work" >/dev/null
dic=(--dictionary "$work/RGD_DIC.TXT")

# best COMMAND...: the best wall time and the best peak memory (MiB) of three runs.
best() {
  local seconds="" kib="" s k
  for _ in 1 2 3; do
    /usr/bin/time -o "$work/time.txt" -f '%e %M' "$@" >/dev/null 2>"$work/err.txt" || {
      cat "$work/err.txt" >&2
      exit 1
    }
    read -r s k < <(tail -n 1 "$work/time.txt")
    if [ -z "$seconds" ] || [ "$(echo "$s < $seconds" | bc -l)" -eq 1 ]; then seconds=$s; fi
    if [ -z "$kib" ] || [ "$k" -lt "$kib" ]; then kib=$k; fi
  done
  printf '%s %.1f\n' "$seconds" "$(echo "$kib / 1024" | bc -l)"
}

# format FORM: velkor-dump's name for an edit's form, txt or json.
format() { if [ "$1" = txt ]; then echo text; else echo json; fi; }

# edit FILE FORM MODE: writes $work/FILE.MODE.FORM from velkor-dump's output of FILE.rgd.
#   spread   10,000 floats changed, spread evenly
#   all      every float changed (to its integer part + 1.5)
#   alike    every float changed to 7.5
#   long     every float changed, and the first string shortened to one character
edit() {
  local file="$1" form="$2" mode="$3"
  [ -f "$work/$file.$form" ] || "$dump" "${dic[@]}" --format "$(format "$form")" -o "$work/$file.$form" "$work/$file.rgd"
  python3 - "$work/$file.$form" "$work/$file.$mode.$form" "$form" "$mode" <<'PY'
import re, sys
src, dst, form, mode = sys.argv[1:]
if form == "txt":
    number = re.compile(rb"^(.* = )([-+]?\d+\.\d{6})(\r?)$")
    string = re.compile(rb'^(.* = ")([^"]*)("\r?)$')
else:
    number = re.compile(rb'^(.*"type":"float","value":)([^}]+)(\}.*)$')
    string = re.compile(rb'^(.*"type":"string","value":")([^"]*)("\}.*)$')
lines = open(src, "rb").read().split(b"\n")
floats = [i for i, line in enumerate(lines) if number.match(line)]
if mode == "spread":
    step = len(floats) / 10000
    floats = [floats[int(k * step)] for k in range(10000)]
for i in floats:
    head, value, tail = number.match(lines[i]).groups()
    new = b"7.5" if mode == "alike" else b"%d.5" % (int(float(value)) + 1)
    lines[i] = head + new + tail
if mode == "long":
    for i, line in enumerate(lines):
        m = string.match(line)
        if m:
            lines[i] = m.group(1) + b"b" + m.group(3)
            break
open(dst, "wb").write(b"\n".join(lines))
PY
}

printf '%-36s %8s %10s\n' "" seconds "peak MiB"
status=0
for run in "nested spread" "nested all" "flat all" "shared-600 alike" "long-string long" "doubling-20 alike" \
  "shared-1m alike"; do
  read -r file mode <<<"$run"
  for form in txt json; do
    edit "$file" "$form" "$mode"
    read -r dump_s dump_m < <(best "$dump" "${dic[@]}" --format "$(format "$form")" -o "$work/out.$form" "$work/$file.rgd")
    read -r s m < <(best "$patch" "${dic[@]}" "$work/$file.rgd" "$work/$file.$mode.$form" -o "$work/patched.rgd")
    printf '%-36s %8s %10s\n' "velkor-dump $file ($form)" "$dump_s" "$dump_m"
    printf '%-36s %8s %10s   %.2fx time, %.2fx memory\n' "velkor-patch $file, $mode ($form)" "$s" "$m" \
      "$(echo "$s / $dump_s" | bc -l)" "$(echo "$m / $dump_m" | bc -l)"
    grep -Eq " values? changed" "$work/err.txt" || { echo "  refused: $(cat "$work/err.txt")"; status=1; }
    if [ "$(echo "$s > 2 * $dump_s || $m > 2 * $dump_m" | bc -l)" -eq 1 ]; then
      echo "  goal missed: at most 2x velkor-dump's time and peak memory"
      status=1
    fi
  done
done
exit $status
