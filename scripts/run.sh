#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the window.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh build
source scripts/lib/builds.sh
configure_main
cmake --build build --target velkor
exec build/bin/velkor "$@"
