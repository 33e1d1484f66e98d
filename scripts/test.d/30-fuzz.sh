#!/usr/bin/env bash
# Each fuzz harness for 30 s, all at once, in the sanitizers' build of the previous stage
# (build-san); any finding fails the run.
# needs: build sanitize
set -euo pipefail
exec bash "$(dirname "${BASH_SOURCE[0]}")/../fuzz.sh" 30
