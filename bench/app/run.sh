#!/usr/bin/env bash
# Runs the window benchmarks one file per process, so each reports its own peak memory.
# Usage: bench/app/run.sh [BUILD_DIR]   (default: build)
set -euo pipefail
build="${1:-build}"
bench="$build/bench-app/bench_app"
[ -x "$bench" ] || { echo "build $bench first (cmake --build $build --target bench_app)" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen
for filter in 'BM_OpenRgd_Thousand' 'BM_OpenRgd_Flat' 'BM_OpenRgd_Nested/' 'BM_OpenRgd_NestedFirst' 'BM_OpenRgd_Shared600' 'BM_OpenRgd_DeepRefused' \
  'BM_Large_' 'BM_Phases_' 'BM_LongLine_'; do
  "$bench" --benchmark_filter="$filter"
done
echo "With a dictionary of 1,000 names instead of 500,000:"
VELKOR_BENCH_SMALL_DICTIONARY=1 "$bench" --benchmark_filter='BM_OpenRgd_Thousand|BM_Phases_Thousand'
