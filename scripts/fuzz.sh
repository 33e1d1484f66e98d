#!/usr/bin/env bash
# Builds the libFuzzer harnesses in the sanitizers' build (build-san, scripts/lib/builds.sh)
# and runs each for SECONDS (default 60), all at once. Any crash, sanitizer report, slow
# unit (over 5 s: four harnesses share two cores, built at -O1 with the sanitizers) or
# memory blow-up (over 512 MB) is a finding: it is saved under build-san/fuzzing/findings
# and the script fails.
# Usage: scripts/fuzz.sh [SECONDS]      (scripts/soak.sh runs it for longer)
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
source scripts/lib/builds.sh
configure_san
cmake --build build-san --target fuzz_dictionary fuzz_rgdfile fuzz_patch fuzz_float_text fuzz_make_seeds
bin=build-san/bin
out=build-san/fuzzing

mkdir -p "$out"/seeds/rgd "$out"/seeds/dic "$out"/seeds/patch "$out"/corpus/rgd "$out"/corpus/dic \
  "$out"/corpus/patch "$out"/corpus/float "$out"/seeds/float "$out"/findings
"$bin"/fuzz_make_seeds "$out"/seeds/rgd "$out"/seeds/dic
cp examples/*.rgd "$out"/seeds/rgd/ 2>/dev/null || true
cp examples/RGD_DIC.TXT "$out"/seeds/dic/ 2>/dev/null || true
# A float's four bytes and its listed text: 2.5, and -0.1 (0xBDCCCCCD).
printf '\x00\x00\x20\x40%s' 2.500000 >"$out"/seeds/float/two-and-a-half
printf '\xCD\xCC\xCC\xBD%s' -0.100000 >"$out"/seeds/float/minus-a-tenth
# The patch harness writes the listings and JSON documents of its own files as its seeds.
VELKOR_FUZZ_PATCH_SEEDS="$out"/seeds/patch "$bin"/fuzz_patch -runs=0 "$out"/seeds/patch >/dev/null 2>&1 || true

run() {
  local harness="$1" kind="$2" dict=()
  [ -f "fuzz/$kind.dict" ] && dict=(-dict="fuzz/$kind.dict")
  "$bin/$harness" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=512 -print_final_stats=1 \
    "${dict[@]}" -artifact_prefix="$out/findings/$harness-" \
    "$out/corpus/$kind" "$out/seeds/$kind" >"$out/$harness.log" 2>&1
}

status=0
run fuzz_dictionary dic & dic_pid=$!
run fuzz_rgdfile rgd & rgd_pid=$!
run fuzz_patch patch & patch_pid=$!
run fuzz_float_text float & float_pid=$!
wait $dic_pid || status=1
wait $rgd_pid || status=1
wait $patch_pid || status=1
wait $float_pid || status=1

for harness in fuzz_dictionary fuzz_rgdfile fuzz_patch fuzz_float_text; do
  echo "--- $harness"
  grep -E '^(stat::|#[0-9]+ *DONE)|ERROR|SUMMARY|Test unit written' "$out/$harness.log" || tail -n 20 "$out/$harness.log"
done
if [ $status -ne 0 ]; then
  echo "fuzzing found a problem; see $out/*.log and $out/findings" >&2
fi
exit $status
