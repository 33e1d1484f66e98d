# The build folders the tests and the packages share, each configured one way only, so a
# folder built by one script is up to date for the next. Sourced from the repository root.
#   build        Release with the tests (10-main; the Debian package is made from it)
#   build-san    clang with AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's
#                coverage: the tests again (20-sanitize) and the fuzz harnesses (30-fuzz)
#   build-win32  Release for 32-bit Windows, no tests (40-windows; the win32 zip)
#   build-win64  Release for 64-bit Windows with the tests (40-windows; the win64 zip)
# None of them builds the benchmarks: configure a folder with -DVELKOR_BUILD_BENCH=ON for those.

configure_main() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELKOR_BUILD_BENCH=OFF >/dev/null
}

# At -O1 with line tables only, as the sanitizers advise: their reports need file and line,
# and the build takes far less time than with full optimisation and debug information.
configure_san() {
  cmake -S . -B build-san -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DVELKOR_SANITIZE=ON -DVELKOR_BUILD_FUZZ=ON \
    -DVELKOR_BUILD_BENCH=OFF >/dev/null
}

windows_options=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DVELKOR_BUILD_APP=ON -DVELKOR_BUILD_BENCH=OFF
  -DVELKOR_BUILD_FUZZ=OFF)

configure_win32() {
  cmake -S . -B build-win32 "${windows_options[@]}" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-w64-i686.cmake" \
    -DVELKOR_BUILD_TESTS=OFF >/dev/null
}

configure_win64() {
  cmake -S . -B build-win64 "${windows_options[@]}" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DVELKOR_BUILD_TESTS=ON >/dev/null
}

# The one version of the project, as CMake configured it in build folder $1.
project_version() { sed -n 's/^#define VELKOR_VERSION "\(.*\)"$/\1/p' "$1/generated/VelkorVersion.h"; }
