#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Exits non-zero on any failure.
# The stages are the scripts in scripts/test.d, run in name order. The first stages (10,
# 20) need only the build's packages; while they run, the packages of the later stages
# are installed and the wine prefix is made, neither of which needs anything built.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
start_all=$SECONDS
bash scripts/setup.sh build
echo "=== set-up of the build: $((SECONDS - start_all)) s"

mkdir -p build-win64
later_log="build-win64/later-setup.log"
(
  start=$SECONDS
  bash scripts/setup.sh later
  bash scripts/lib/wineprefix.sh build-win64/wineprefix
  echo "later set-up done in $((SECONDS - start)) s"
) >"$later_log" 2>&1 &
later_pid=$!
later_status=""
# wait_for_later: waits once for the later set-up; non-zero when it failed.
wait_for_later() {
  if [ -z "$later_status" ]; then
    later_status=0
    wait "$later_pid" || later_status=$?
    echo "=== $(tail -n 1 "$later_log")"
    if [ "$later_status" -ne 0 ]; then
      echo "=== the later stages' set-up FAILED:"
      cat "$later_log"
    fi
  fi
  return "$later_status"
}

failed=()
for stage in scripts/test.d/*.sh; do
  name="$(basename "$stage" .sh)"
  if [[ "$name" > "30" ]] && ! wait_for_later; then
    failed+=("$name")
    continue
  fi
  echo "=== $name"
  start=$SECONDS
  if bash "$stage"; then
    echo "=== $name: passed in $((SECONDS - start)) s"
  else
    echo "=== $name: FAILED after $((SECONDS - start)) s"
    failed+=("$name")
  fi
done
wait_for_later >/dev/null || true

echo "=== all stages: $((SECONDS - start_all)) s"
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed stages: ${failed[*]}"
  exit 1
fi
echo "all stages passed"
