#!/usr/bin/env bash
# The ordinary build (Release) and its whole CTest suite: core, window, end to end.
# needs: build x11
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
source scripts/lib/builds.sh
configure_main
cmake --build build
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2
