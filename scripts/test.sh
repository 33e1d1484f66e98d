#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Exits non-zero on any failure.
# The stages are the scripts in scripts/test.d, run in name order. Each names what it
# needs in a line of its own near its top:
#   # needs: build x11 wineprefix
# where each word is a package group of scripts/setup.sh or "wineprefix" (the wine prefix
# of the 64-bit Windows tests, scripts/lib/wineprefix.sh). The first stage's needs are
# installed before it starts; everything the later stages need is installed and made
# beside it and them, and each stage waits only for its own needs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
start_all=$SECONDS

stages=(scripts/test.d/*.sh)
# needs_of STAGE: the words of the stage's "# needs:" line.
needs_of() { sed -n 's/^# needs:[[:space:]]*//p' "$1" | head -n 1; }
# is_group WORD: WORD is a package group of scripts/setup.sh.
is_group() { bash scripts/setup.sh --list "$1" >/dev/null 2>&1; }

for stage in "${stages[@]}"; do
  for need in $(needs_of "$stage"); do
    if ! is_group "$need" && [ "$need" != wineprefix ]; then
      echo "=== $stage needs \"$need\", which is neither a package group of scripts/setup.sh nor wineprefix" >&2
      exit 2
    fi
  done
done

# What the first stage needs, now.
read -r -a first_needs <<<"$(needs_of "${stages[0]}")"
first_groups=()
for need in "${first_needs[@]}"; do is_group "$need" && first_groups+=("$need"); done
bash scripts/setup.sh "${first_groups[@]}"
echo "=== set-up of ${first_groups[*]}: $((SECONDS - start_all)) s"

# Everything else, in the background: the packages in one install, then the wine prefix.
# Each need is marked done (a file in $state) when it is ready, or failed.
state="$(mktemp -d "${TMPDIR:-/tmp}/velkor-test.XXXXXX")"
later_log="$state/set-up.log"
for g in "${first_groups[@]}"; do : >"$state/$g.done"; done
later_groups=()
later_prefix=0
for stage in "${stages[@]}"; do
  for need in $(needs_of "$stage"); do
    if [ "$need" = wineprefix ]; then
      later_prefix=1
    elif [ ! -e "$state/$need.done" ] && [[ " ${later_groups[*]} " != *" $need "* ]]; then
      later_groups+=("$need")
    fi
  done
done
(
  start=$SECONDS
  if [ ${#later_groups[@]} -gt 0 ]; then
    if bash scripts/setup.sh "${later_groups[@]}"; then
      for g in "${later_groups[@]}"; do : >"$state/$g.done"; done
      echo "set-up of ${later_groups[*]} done after $((SECONDS - start)) s"
    else
      for g in "${later_groups[@]}"; do : >"$state/$g.failed"; done
    fi
  fi
  if [ $later_prefix -eq 1 ]; then
    if [ -e "$state/windows.done" ] && bash scripts/lib/wineprefix.sh build-win64/wineprefix; then
      : >"$state/wineprefix.done"
      echo "wine prefix ready after $((SECONDS - start)) s"
    else
      : >"$state/wineprefix.failed"
    fi
  fi
) >"$later_log" 2>&1 &
later_pid=$!
trap 'kill "$later_pid" 2>/dev/null || true; rm -rf "$state"' EXIT

# wait_for STAGE: waits until every need of the stage is ready; non-zero when one failed.
wait_for() {
  local need waited=$SECONDS
  for need in $(needs_of "$1"); do
    while [ ! -e "$state/$need.done" ]; do
      if [ -e "$state/$need.failed" ] || { ! kill -0 "$later_pid" 2>/dev/null && [ ! -e "$state/$need.done" ]; }; then
        echo "=== the set-up of \"$need\" FAILED:"
        cat "$later_log"
        return 1
      fi
      sleep 1
    done
  done
  if [ $((SECONDS - waited)) -gt 1 ]; then echo "=== waited $((SECONDS - waited)) s for: $(needs_of "$1")"; fi
}

failed=()
for stage in "${stages[@]}"; do
  name="$(basename "$stage" .sh)"
  if ! wait_for "$stage"; then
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
wait "$later_pid" 2>/dev/null || true
sed 's/^/=== /' "$later_log"

echo "=== all stages: $((SECONDS - start_all)) s"
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed stages: ${failed[*]}"
  exit 1
fi
echo "all stages passed"
