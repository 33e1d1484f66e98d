#!/usr/bin/env bash
# Peak memory and time of velkor-dump on listings far larger than their files, written to
# a file as text and as JSON: 600 entries sharing a table of 600 (360,616 lines), 999
# nested tables around 100,000 floats (about 1.4 GB of text), and 2^40 lines (refused at
# once by the size limit). Goal: peak memory under 32 MiB, whatever the listing's size.
#
# Usage: bench/dump/memory.sh [BUILD_DIR] [WORK_DIR]
#   BUILD_DIR  holds bin/velkor-dump and bin/velkor-gentree (default: build)
#   WORK_DIR   where the files are generated and written (default: a temporary folder
#              under /var/tmp, removed afterwards)
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bench_setup memory velkor-gentree /usr/bin/time -- "$@"
gentree="$build/bin/velkor-gentree"
[ -f "$work/shapes/lines-2p40.rgd" ] || "$gentree" "$work" >/dev/null

status=0
printf '%-16s %-5s %9s %12s %10s %s\n' file form seconds "peak MiB" "out MiB" exit
for name in shared-600 deep-999 lines-2p40; do
  for format in text json; do
    out="$work/$name.$format"
    set +e
    /usr/bin/time -o "$work/time.txt" -f '%e %M' "$dump" --quiet --dictionary "$work/RGD_DIC.TXT" \
      --format "$format" -o "$out" "$work/shapes/$name.rgd" 2>/dev/null
    rc=$?
    set -e
    read -r seconds kib < <(tail -n 1 "$work/time.txt") # after "Command exited with ..."
    size=0
    [ -f "$out" ] && size=$(stat -c %s "$out")
    printf '%-16s %-5s %9s %12.1f %10.1f %s\n' "$name.rgd" "$format" "$seconds" "$(echo "$kib / 1024" | bc -l)" \
      "$(echo "$size / 1048576" | bc -l)" "$rc"
    if [ "$kib" -ge $((32 * 1024)) ]; then
      echo "  goal missed: peak memory of 32 MiB or more"
      status=1
    fi
    rm -f "$out"
  done
done
exit $status
