# Set-up shared by the velkor-dump benchmarks, sourced with the script's own arguments:
#   bench_setup NAME PROGRAM... -- [BUILD_DIR] [WORK_DIR]
# Sets root (the source tree), build (BUILD_DIR, default build), dump (its velkor-dump)
# and work (WORK_DIR, made if missing; by default a temporary folder under /var/tmp named
# after NAME, removed when the script ends), and fails unless each PROGRAM (a name in
# build/bin, or a path) can be run.
bench_setup() {
  local name="$1" program path
  shift
  local programs=()
  while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
    programs+=("$1")
    shift
  done
  [ "$#" -gt 0 ] && shift
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
  build="$(cd "${1:-$root/build}" && pwd)"
  dump="$build/bin/velkor-dump"
  for program in velkor-dump "${programs[@]}"; do
    path="$program"
    [ "${program#/}" != "$program" ] || path="$build/bin/$program"
    [ -x "$path" ] || { echo "missing $path: build it first" >&2; exit 1; }
  done
  if [ -n "${2:-}" ]; then
    work="$2"
    mkdir -p "$work"
  else
    work="$(mktemp -d "/var/tmp/velkor-bench-$name.XXXXXX")"
    trap 'rm -rf "$work"' EXIT
  fi
}
