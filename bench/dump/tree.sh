#!/usr/bin/env bash
# Times velkor-dump on a whole tree of game-data files: 5,000 files of about 13 KB in 20
# folders with repeated names (velkor-gentree), listed with --out-dir, against two others:
#   -j 2 against -j 1                       goal: 0.6 or less
#   -j 2 against cp -r of its listings      goal: 2 or less
#   plus sync -f of the copy
# velkor-dump's runs include its one sync to disk at the end, so the copy is synced too.
#
# Usage: bench/dump/tree.sh [BUILD_DIR] [WORK_DIR] [ROUNDS]
#   BUILD_DIR  holds bin/velkor-dump and bin/velkor-gentree (default: build)
#   WORK_DIR   where the tree is generated and the outputs written (default: a temporary
#              folder under /var/tmp, removed afterwards); a tree already there is reused.
#   ROUNDS     pairs in each order (default: 5)
# Each comparison is timed in pairs, A then B and B then A in turn, each run into a fresh
# output folder (made and removed untimed). The ratio is the geometric mean of the two
# orders' median ratios: on a shared machine the second of two runs is often the slower,
# and the two orders cancel that. Other programs writing to the same disk make the syncs
# slower; the load is printed before and after.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bench_setup tree velkor-gentree -- "${@:1:2}"
gentree="$build/bin/velkor-gentree"
rounds="${3:-5}"

if [ ! -d "$work/tree" ] || [ ! -f "$work/RGD_DIC.TXT" ]; then
  echo "generating the tree in $work ..."
  "$gentree" "$work"
fi

q() { printf '%q ' "$@"; }
fresh() { rm -rf "$work/out" "$work/copy"; mkdir "$work/out"; sync -f "$work"; }
run_dump() { echo "$(q "$dump" --quiet --dictionary "$work/RGD_DIC.TXT" -j "$1" --out-dir "$work/out" "$work/tree")"; }
copy="cp -r $(q "$work/listing-j1") $(q "$work/copy") && sync -f $(q "$work/copy")"

# wall COMMAND: the wall time of one run, in seconds, after a fresh output folder.
wall() {
  local start end
  fresh
  start=$(date +%s.%N)
  bash -c "$1"
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

# pairs A B: ROUNDS pairs of each order; prints "ratio median_a median_b" with the ratio
# A/B as the geometric mean of both orders' medians of the pair ratios.
pairs() {
  local a b ab=() ba=() times_a=() times_b=()
  for _ in $(seq "$rounds"); do
    a=$(wall "$1")
    b=$(wall "$2")
    ab+=("$(echo "$a / $b" | bc -l)")
    times_a+=("$a")
    times_b+=("$b")
    b=$(wall "$2")
    a=$(wall "$1")
    ba+=("$(echo "$a / $b" | bc -l)")
    times_a+=("$a")
    times_b+=("$b")
  done
  python3 - "${ab[*]}" "${ba[*]}" "${times_a[*]}" "${times_b[*]}" <<'EOF'
import math, statistics, sys
ab, ba, ta, tb = ([float(x) for x in arg.split()] for arg in sys.argv[1:5])
print("%.3f %.3f %.3f" % (math.sqrt(statistics.median(ab) * statistics.median(ba)),
                          statistics.median(ta), statistics.median(tb)))
EOF
}

# The output tree the copy copies, and a check that both job counts write the same.
fresh
"$dump" --quiet --dictionary "$work/RGD_DIC.TXT" -j 1 --out-dir "$work/out" "$work/tree"
rm -rf "$work/listing-j1"
mv "$work/out" "$work/listing-j1"
fresh
"$dump" --quiet --dictionary "$work/RGD_DIC.TXT" -j 2 --out-dir "$work/out" "$work/tree"
diff -r -q "$work/listing-j1" "$work/out" >/dev/null || { echo "-j 1 and -j 2 write different files" >&2; exit 1; }
files=$(find "$work/tree" -type f -name '*.rgd' | wc -l)
in_mb=$(($(du -sb "$work/tree" | cut -f1) / 1000000))
out_mb=$(($(du -sb "$work/listing-j1" | cut -f1) / 1000000))

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
read -r ratio_jobs t_j2 t_j1 < <(pairs "$(run_dump 2)" "$(run_dump 1)")
read -r ratio_copy t_j2b t_cp < <(pairs "$(run_dump 2)" "$copy")
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "velkor-dump on a tree of $files files ($in_mb MB in, $out_mb MB out), $rounds pairs in each order, in $work"
printf '  median wall: -j 1 %ss, -j 2 %ss and %ss, cp -r + sync %ss\n' "$t_j1" "$t_j2" "$t_j2b" "$t_cp"
printf '  -j 2 / -j 1            %6.2f   (goal: 0.6 or less)\n' "$ratio_jobs"
printf '  -j 2 / cp -r + sync    %6.2f   (goal: 2 or less)\n' "$ratio_copy"
status=0
if [ "$(echo "$ratio_jobs > 0.6" | bc -l)" -eq 1 ]; then
  echo "  goal missed: -j 2 takes more than 0.6x the time of -j 1"
  status=1
fi
if [ "$(echo "$ratio_copy > 2" | bc -l)" -eq 1 ]; then
  echo "  goal missed: -j 2 takes more than 2x the time of cp -r + sync"
  status=1
fi
rm -rf "$work/out" "$work/copy" "$work/listing-j1"
exit $status
