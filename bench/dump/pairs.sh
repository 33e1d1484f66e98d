#!/usr/bin/env bash
# The single-file rows of velkor-dump's speed goals, each timed as pairs in both orders
# (bench/pairs.py: the geometric mean of the two orders' ratios of medians):
#   velkor-dump flat.rgd to a pipe, against cat of its listing to the same pipe   goal <= 3
#   its JSON against its text listing, both to a pipe                              goal <= 1.1
#
# Usage: bench/dump/pairs.sh [BUILD_DIR] [WORK_DIR] [ROUNDS]
#   BUILD_DIR  holds bin/velkor-dump and bin/velkor-genbench (default: build)
#   WORK_DIR   where the files are generated (default: a temporary folder, removed after)
#   ROUNDS     pairs in each order (default 7)
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bench_setup pairs velkor-genbench -- "${1:-}" "${2:-}"
rounds="${3:-7}"
pairs="$root/bench/pairs.py"

if [ ! -f "$work/flat.rgd" ] || [ ! -f "$work/RGD_DIC.TXT" ]; then
  echo "generating the benchmark files in $work ..."
  "$build/bin/velkor-genbench" "$work" >/dev/null
fi
q() { printf '%q ' "$@"; }
dump_flat=$(q "$dump" --dictionary "$work/RGD_DIC.TXT" "$work/flat.rgd")
"$dump" --dictionary "$work/RGD_DIC.TXT" "$work/flat.rgd" >"$work/flat-listing.txt"

echo "velkor-dump, pairs in both orders ($rounds each), files in $work"
python3 "$pairs" "$rounds" "flat.rgd | pipe, against cat (<= 3)" \
  "$dump_flat | cat >/dev/null" "cat $(q "$work/flat-listing.txt")| cat >/dev/null"
python3 "$pairs" "$rounds" "flat.rgd: JSON against text (<= 1.1)" \
  "$dump_flat --format json | cat >/dev/null" "$dump_flat | cat >/dev/null"
