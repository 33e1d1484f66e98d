#!/usr/bin/env bash
# Runs each fuzz harness for a long time (default 600 s each, both at once).
set -euo pipefail
exec bash "$(dirname "${BASH_SOURCE[0]}")/fuzz.sh" "${1:-600}"
