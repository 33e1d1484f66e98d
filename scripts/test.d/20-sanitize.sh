#!/usr/bin/env bash
# The whole CTest suite again, built by clang with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-san, scripts/lib/builds.sh; the fuzz harnesses of the
# next stage are built in the same folder, apart from the tests).
# needs: build x11 sanitize
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
source scripts/lib/builds.sh
configure_san
cmake --build build-san
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
# Every test but the install's: it checks the files laid out by `cmake --install`, which
# runs none of the built code, and the Release stage checks the same files.
ctest --test-dir build-san --output-on-failure -j2 -E '^app\.install$'
