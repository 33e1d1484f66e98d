#!/usr/bin/env bash
# Installs the Debian packages Velkor needs to build, run, test and package.
# Idempotent and quiet: installs only what is missing, prints nothing when nothing is.
set -euo pipefail

# What the Linux build, its tests and the window need.
BUILD_PACKAGES=(
  cmake ninja-build g++ pkg-config clang-format
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool xclip x11-utils openbox imagemagick
  desktop-file-utils shared-mime-info fonts-liberation2
  libcli11-dev help2man rapidjson-dev
  locales python3
)
# What only the later test stages and the packages need: fuzzing (clang), the Windows
# builds and wine, the Debian package's tools.
LATER_PACKAGES=(
  clang libclang-rt-14-dev
  fonts-wine
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine64
  dpkg-dev fakeroot lintian
)

# Usage: setup.sh [build|later]   (default: both)
case "${1:-all}" in
build) PACKAGES=("${BUILD_PACKAGES[@]}") ;;
later) PACKAGES=("${LATER_PACKAGES[@]}") ;;
all) PACKAGES=("${BUILD_PACKAGES[@]}" "${LATER_PACKAGES[@]}") ;;
*)
  echo "usage: setup.sh [build|later]" >&2
  exit 2
  ;;
esac

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# A German locale, for the tests that prove numbers do not follow the user's locale.
ensure_locale() {
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
  fi
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  ensure_locale
  exit 0
fi
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
ensure_locale
