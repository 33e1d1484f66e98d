#!/usr/bin/env bash
# What users download, made by scripts/package.sh from the build folders the earlier
# stages built and tested, then checked as shipped: the Debian package unpacked and its
# programs run (the window in Xvfb), lintian and apt's view of it; the zips unpacked and
# the 64-bit velkor-dump.exe run under wine64; the checksums.
# needs: build x11 windows package wineprefix
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
source scripts/lib/builds.sh

bash scripts/package.sh
version="$(project_version build)"
status=0
echo "--- the Debian package"
bash tests/package/deb_test.sh "dist/velkor_${version}_$(dpkg --print-architecture).deb" . "$version" || status=1
echo "--- the 64-bit zip"
bash tests/package/zip_test.sh "dist/velkor-$version-win64.zip" . "$version" \
  "$PWD/cmake/toolchains/wine-run.sh" "$PWD/build-win64/wineprefix" || status=1
echo "--- the 32-bit zip"
bash tests/package/zip_test.sh "dist/velkor-$version-win32.zip" . "$version" || status=1
echo "--- the checksums"
(cd dist && sha256sum --strict -c SHA256SUMS) || status=1
[ "$(wc -l <dist/SHA256SUMS)" -eq 3 ] || { echo "FAIL: SHA256SUMS does not cover the three packages" >&2; status=1; }
exit $status
