#!/usr/bin/env bash
# Builds what users download, into dist/:
#   velkor_<version>_amd64.deb          the Debian package (from the Release build, build/)
#   velkor-<version>-win64.zip, -win32.zip   the Windows programs, ready to run where unpacked
#   SHA256SUMS                          the checksums of the three
# It shares its build folders with the tests (scripts/lib/builds.sh): after a test run it
# only packs; from a clean checkout it builds them first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh build windows package
source scripts/lib/builds.sh

# The files' times in the packages: the last commit's, so the same sources pack the same.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct)"
  export SOURCE_DATE_EPOCH
fi

configure_main
cmake --build build
version="$(project_version build)"
rm -f build/packaging/*.deb
cpack --config build/CPackConfig.cmake >build/packaging/cpack.log 2>&1 || {
  cat build/packaging/cpack.log >&2
  exit 1
}

configure_win32
cmake --build build-win32 --target velkor-zip
configure_win64
cmake --build build-win64 --target velkor-zip

deb="velkor_${version}_$(dpkg --print-architecture).deb"
rm -rf dist
mkdir dist
cp "build/packaging/$deb" "build-win64/velkor-$version-win64.zip" "build-win32/velkor-$version-win32.zip" dist/
(cd dist && sha256sum -- * >SHA256SUMS)
echo "dist/:"
(cd dist && ls -l)
