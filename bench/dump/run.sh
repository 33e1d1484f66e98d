#!/usr/bin/env bash
# Times velkor-dump on the large benchmark files against two yardsticks:
#   od -A d -t x4 -v FILE      a plain hex dump of the same file, and
#   cat LISTING                copying velkor-dump's own output, the I/O floor.
# Goals: velkor-dump in at most 0.15x od's time and within 5x the cat floor, and its JSON
# (--format json, to a file as well) within 1.5x the time of its text listing.
#
# Usage: bench/dump/run.sh [BUILD_DIR] [WORK_DIR]
#   BUILD_DIR  holds bin/velkor-dump and bin/velkor-genbench (default: build)
#   WORK_DIR   where the files are generated and written (default: a temporary folder,
#              removed afterwards); files already there are reused
# Uses hyperfine when installed, otherwise the best of 5 runs timed with date. Ratios are
# taken from the run to standard output redirected to a file, which writes as od and cat
# do; -o also flushes the file to disk before renaming it into place, shown apart.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bench_setup dump velkor-genbench -- "$@"
genbench="$build/bin/velkor-genbench"

if [ ! -f "$work/flat.rgd" ] || [ ! -f "$work/nested.rgd" ] || [ ! -f "$work/RGD_DIC.TXT" ]; then
  echo "generating the benchmark files in $work ..."
  "$genbench" "$work" >/dev/null
fi

# best_of_5 COMMAND: prints the shortest wall time of five runs, in seconds.
best_of_5() {
  local best="" start end took
  for _ in 1 2 3 4 5; do
    start=$(date +%s.%N)
    bash -c "$1"
    end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$took < $best" | bc -l)" -eq 1 ]; then best=$took; fi
  done
  printf '%.3f\n' "$best"
}

# hyperfine_mean COMMAND: hyperfine's mean time, in seconds.
hyperfine_mean() {
  hyperfine --warmup 1 --runs 5 --export-json "$work/hf.json" "$1" >/dev/null 2>&1
  python3 -c 'import json,sys; print("%.3f" % json.load(open(sys.argv[1]))["results"][0]["mean"])' "$work/hf.json"
}

# q ARGS...: the arguments quoted for a command line.
q() { printf '%q ' "$@"; }

measure() {
  if command -v hyperfine >/dev/null; then hyperfine_mean "$1"; else best_of_5 "$1"; fi
}

if command -v hyperfine >/dev/null; then method="hyperfine, mean of 5"; else method="best of 5"; fi
echo "velkor-dump benchmark ($method), files in $work"
printf '%-11s %6s %8s %8s %8s %8s %8s %8s %9s %9s %10s\n' file size dump json od cat dump-o od/dump dump/cat dump-o/cat json/dump
status=0
for name in flat nested; do
  rgd="$work/$name.rgd"
  listing="$work/$name.txt"
  dic=(--dictionary "$work/RGD_DIC.TXT")
  t_stdout=$(measure "$(q "$dump" "${dic[@]}" "$rgd") > $(q "$work/$name.stdout.txt")")
  t_file=$(measure "$(q "$dump" "${dic[@]}" -o "$listing" "$rgd")")
  t_json=$(measure "$(q "$dump" "${dic[@]}" --format json "$rgd") > $(q "$work/$name.json")")
  cmp -s "$listing" "$work/$name.stdout.txt" || { echo "stdout and -o differ for $name" >&2; status=1; }
  t_od=$(measure "$(q od -A d -t x4 -v "$rgd") > $(q "$work/$name.od")")
  t_cat=$(measure "$(q cat "$listing") > $(q "$work/$name.copy")")
  ratio_od=$(echo "$t_od / $t_stdout" | bc -l)
  ratio_cat=$(echo "$t_stdout / $t_cat" | bc -l)
  ratio_file=$(echo "$t_file / $t_cat" | bc -l)
  ratio_json=$(echo "$t_json / $t_stdout" | bc -l)
  printf '%-11s %5sM %7ss %7ss %7ss %7ss %7ss %7.1fx %8.1fx %9.1fx %9.2fx\n' "$name.rgd" \
    "$(($(stat -c %s "$rgd") / 1048576))" "$t_stdout" "$t_json" "$t_od" "$t_cat" "$t_file" "$ratio_od" "$ratio_cat" \
    "$ratio_file" "$ratio_json"
  if [ "$(echo "$ratio_od < 1 / 0.15" | bc -l)" -eq 1 ]; then
    echo "  goal missed: velkor-dump takes more than 0.15x od's time on $name.rgd"
  fi
  if [ "$(echo "$ratio_cat > 5" | bc -l)" -eq 1 ]; then
    echo "  goal missed: velkor-dump takes more than 5x the cat floor on $name.rgd"
  fi
  if [ "$(echo "$ratio_json > 1.5" | bc -l)" -eq 1 ]; then
    echo "  goal missed: its JSON takes more than 1.5x its text listing on $name.rgd"
  fi
  echo "  listing: $(wc -l <"$listing") line ends, $(($(stat -c %s "$listing") / 1048576)) MiB"
  rm -f "$work/$name.od" "$work/$name.copy" "$work/$name.stdout.txt" "$work/$name.json"
done
echo "dump: velkor-dump FILE > LISTING; dump-o: velkor-dump -o LISTING FILE (flushed to disk)"
echo "json: velkor-dump --format json FILE > JSON"
echo "od/dump: how many times faster than od (goal: 6.7 or more)"
echo "dump/cat: how many times the cat floor (goal: 5 or less)"
echo "json/dump: JSON against the text listing (goal: 1.5 or less)"
exit $status
