#!/usr/bin/env bash
# Times velkor-dump on a whole tree of game-data files: 5,000 files of about 13 KB in 20
# folders with repeated names (velkor-gentree), listed with --out-dir on one and on two
# threads, against copying the output tree with cp -r.
# Goals: -j 2 in at most 0.6x the time of -j 1, and in at most 2x the time of the copy.
#
# Usage: bench/dump/tree.sh [BUILD_DIR] [WORK_DIR]
#   BUILD_DIR  holds bin/velkor-dump and bin/velkor-gentree (default: build)
#   WORK_DIR   where the tree is generated and the outputs written (default: a temporary
#              folder under /var/tmp, removed afterwards); a tree already there is reused.
# Each figure is the best of 5 runs, each into a fresh output folder. velkor-dump's runs
# include its one sync to disk at the end; "cp -r + sync" is the copy with a sync after,
# shown for reference. Other programs writing to the same disk make the syncs slower.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bench_setup tree velkor-gentree -- "$@"
gentree="$build/bin/velkor-gentree"

if [ ! -d "$work/tree" ] || [ ! -f "$work/RGD_DIC.TXT" ]; then
  echo "generating the tree in $work ..."
  "$gentree" "$work"
fi

# best_of_5 PREPARE COMMAND: the shortest wall time of five runs of COMMAND, in seconds,
# each after PREPARE (not timed).
best_of_5() {
  local best="" start end took
  for _ in 1 2 3 4 5; do
    bash -c "$1"
    start=$(date +%s.%N)
    bash -c "$2"
    end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$took < $best" | bc -l)" -eq 1 ]; then best=$took; fi
  done
  printf '%.3f\n' "$best"
}

q() { printf '%q ' "$@"; }
fresh() { echo "rm -rf $(q "$work/out") $(q "$work/copy"); mkdir $(q "$work/out")"; }
run_dump() { echo "$(q "$dump" --quiet --dictionary "$work/RGD_DIC.TXT" -j "$1" --out-dir "$work/out" "$work/tree")"; }

# The output tree the copy copies, and a check that both job counts write the same.
bash -c "$(fresh)"
"$dump" --quiet --dictionary "$work/RGD_DIC.TXT" -j 1 --out-dir "$work/out" "$work/tree"
mv "$work/out" "$work/listing-j1"
bash -c "$(fresh)"
"$dump" --quiet --dictionary "$work/RGD_DIC.TXT" -j 2 --out-dir "$work/out" "$work/tree"
diff -r -q "$work/listing-j1" "$work/out" >/dev/null || { echo "-j 1 and -j 2 write different files" >&2; exit 1; }
files=$(find "$work/tree" -type f -name '*.rgd' | wc -l)
in_mb=$(($(du -sb "$work/tree" | cut -f1) / 1000000))
out_mb=$(($(du -sb "$work/listing-j1" | cut -f1) / 1000000))

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
t_j1=$(best_of_5 "$(fresh)" "$(run_dump 1)")
t_j2=$(best_of_5 "$(fresh)" "$(run_dump 2)")
t_cp=$(best_of_5 "$(fresh)" "cp -r $(q "$work/listing-j1") $(q "$work/copy")")
t_cps=$(best_of_5 "$(fresh)" "cp -r $(q "$work/listing-j1") $(q "$work/copy") && sync -f $(q "$work/copy")")
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

ratio_jobs=$(echo "$t_j2 / $t_j1" | bc -l)
ratio_copy=$(echo "$t_j2 / $t_cp" | bc -l)
echo "velkor-dump on a tree of $files files ($in_mb MB in, $out_mb MB out), best of 5, in $work"
printf '  %-16s %7ss\n' "-j 1" "$t_j1" "-j 2" "$t_j2" "cp -r" "$t_cp" "cp -r + sync" "$t_cps"
printf '  -j 2 / -j 1     %7.2f   (goal: 0.6 or less)\n' "$ratio_jobs"
printf '  -j 2 / cp -r    %7.2f   (goal: 2 or less)\n' "$ratio_copy"
status=0
if [ "$(echo "$ratio_jobs > 0.6" | bc -l)" -eq 1 ]; then
  echo "  goal missed: -j 2 takes more than 0.6x the time of -j 1"
  status=1
fi
if [ "$(echo "$ratio_copy > 2" | bc -l)" -eq 1 ]; then
  echo "  goal missed: -j 2 takes more than 2x the time of cp -r"
  status=1
fi
rm -rf "$work/out" "$work/copy" "$work/listing-j1"
exit $status
