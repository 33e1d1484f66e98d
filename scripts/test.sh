#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Exits non-zero on any failure.
# The stages are the scripts in scripts/test.d, run in name order.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh

failed=()
for stage in scripts/test.d/*.sh; do
  name="$(basename "$stage" .sh)"
  echo "=== $name"
  start=$SECONDS
  if bash "$stage"; then
    echo "=== $name: passed in $((SECONDS - start)) s"
  else
    echo "=== $name: FAILED after $((SECONDS - start)) s"
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "failed stages: ${failed[*]}"
  exit 1
fi
echo "all stages passed"
