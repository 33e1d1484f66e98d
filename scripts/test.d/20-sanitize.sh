#!/usr/bin/env bash
# The whole CTest suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer,
# at -O1 with line tables only, as the sanitizers advise: their reports need file and line,
# and the build takes far less time than with full optimisation and debug information.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DVELKOR_SANITIZE=ON -DVELKOR_BUILD_BENCH=OFF >/dev/null
cmake --build build-san
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
# Every test but the install's: it checks the files laid out by `cmake --install`, which
# runs none of the built code, and the Release stage checks the same files.
ctest --test-dir build-san --output-on-failure -j2 -E '^app\.install$'
