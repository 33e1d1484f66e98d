#!/usr/bin/env bash
# Each fuzz harness for about a minute; any finding fails the run.
set -euo pipefail
exec bash "$(dirname "${BASH_SOURCE[0]}")/../fuzz.sh" 60
