#!/usr/bin/env bash
# Time and peak memory of velkor-patch writing 10,000 changed values into the 1M-entry
# nested file, against velkor-dump listing the same file, through the listing and through
# JSON. Goals: at most 2x velkor-dump's time and within 2x its peak memory.
#
# Usage: bench/patch/run.sh [BUILD_DIR] [WORK_DIR]
#   BUILD_DIR  holds bin/velkor-dump, bin/velkor-patch and bin/velkor-genbench (default: build)
#   WORK_DIR   where the files are generated and written (default: a temporary folder
#              under /var/tmp, removed afterwards); files already there are reused
# Each figure is the best of 3 runs, timed by /usr/bin/time (wall seconds, peak RSS).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../dump/common.sh"
bench_setup patch velkor-patch velkor-genbench /usr/bin/time -- "$@"
patch="$build/bin/velkor-patch"
[ -f "$work/nested.rgd" ] && [ -f "$work/RGD_DIC.TXT" ] || "$build/bin/velkor-genbench" "$work" >/dev/null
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

"$dump" "${dic[@]}" -o "$work/nested.txt" "$work/nested.rgd"
"$dump" "${dic[@]}" --format json -o "$work/nested.json" "$work/nested.rgd"
# 10,000 float values changed, spread evenly over the file.
python3 - "$work" <<'PY'
import re, sys
work = sys.argv[1]
for name, pattern, form in (("txt", re.compile(rb"^(.* = )(-?\d+\.\d{6})(\r?)$"), "txt"),
                            ("json", re.compile(rb'^(.*"type":"float","value":)([^}]+)(\}.*)$'), "json")):
    lines = open(f"{work}/nested.{name}", "rb").read().split(b"\n")
    floats = [i for i, line in enumerate(lines) if pattern.match(line)]
    step = len(floats) / 10000
    for k in range(10000):
        i = floats[int(k * step)]
        head, value, tail = pattern.match(lines[i]).groups()
        lines[i] = head + b"%d.5" % (int(float(value)) + 1) + tail
    open(f"{work}/edited.{name}", "wb").write(b"\n".join(lines))
PY

printf '%-34s %8s %10s\n' "" seconds "peak MiB"
read -r dump_s dump_m < <(best "$dump" "${dic[@]}" -o "$work/out.txt" "$work/nested.rgd")
printf '%-34s %8s %10s\n' "velkor-dump, listing to a file" "$dump_s" "$dump_m"
read -r json_s json_m < <(best "$dump" "${dic[@]}" --format json -o "$work/out.json" "$work/nested.rgd")
printf '%-34s %8s %10s\n' "velkor-dump --format json" "$json_s" "$json_m"
status=0
for form in txt json; do
  read -r s m < <(best "$patch" "${dic[@]}" "$work/nested.rgd" "$work/edited.$form" -o "$work/patched.rgd")
  printf '%-34s %8s %10s   %.2fx time, %.2fx memory of velkor-dump\n' "velkor-patch, 10,000 values ($form)" "$s" "$m" \
    "$(echo "$s / $dump_s" | bc -l)" "$(echo "$m / $dump_m" | bc -l)"
  grep -q "10000 values changed" "$work/err.txt" || { echo "  not 10,000 values: $(cat "$work/err.txt")"; status=1; }
  if [ "$(echo "$s > 2 * $dump_s || $m > 2 * $dump_m" | bc -l)" -eq 1 ]; then
    echo "  goal missed: at most 2x velkor-dump's time and peak memory"
    status=1
  fi
done
exit $status
