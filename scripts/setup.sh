#!/usr/bin/env bash
# Installs the Debian packages of the named groups (default: every group the tests and
# the packages need). Idempotent and quiet: installs only what is missing, prints nothing
# when nothing is. The test stages name their groups in a "# needs:" line (scripts/test.sh).
# Usage: setup.sh [GROUP...]      setup.sh --list GROUP...  prints the packages only
set -euo pipefail

# Each group is one array; add a package to the group whose work calls it.
# build: the Linux programs and their tests, built and run (the install test validates
# the menu entry, updates the file-type and menu caches and asks gio, of libglib2.0-bin,
# for the file type of a file by its content; the window's fonts).
group_build=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev libcli11-dev help2man
  libgtest-dev libgmock-dev
  desktop-file-utils shared-mime-info libglib2.0-bin fonts-liberation2
  locales python3
)
# x11: the window tests' X server (xvfb-run needs xauth), the tools that drive it
# (xdotool, xclip, xprop of x11-utils) and the window manager of the Qt window's test.
group_x11=(xvfb xauth xdotool xclip x11-utils openbox)
# sanitize: clang with its sanitizer and libFuzzer runtimes (build-san).
group_sanitize=(clang libclang-rt-14-dev)
# windows: the mingw-w64 cross compilers (the -posix ones only, which the toolchain
# files name), wine64 with its fonts, which runs the 64-bit programs, and locales, for
# the locales below that set its code page.
group_windows=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine64 fonts-wine locales)
# package: dpkg-shlibdeps for the Debian package's dependencies, and lintian.
group_package=(dpkg-dev lintian)
# Not installed by the tests:
# bench: Google Benchmark, for a build configured with -DVELKOR_BUILD_BENCH=ON.
group_bench=(libbenchmark-dev)
# dev: formatting the sources, and the screenshots the end-to-end tests take when
# VELKOR_SCREENSHOT is set (ImageMagick's import).
group_dev=(clang-format imagemagick)

default_groups=(build x11 sanitize windows package)

list_only=0
if [ "${1:-}" = "--list" ]; then
  list_only=1
  shift
fi
groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=("${default_groups[@]}")

packages=()
for group in "${groups[@]}"; do
  if ! declare -p "group_$group" >/dev/null 2>&1; then
    echo "setup.sh: no package group \"$group\" (groups: build x11 sanitize windows package bench dev)" >&2
    exit 2
  fi
  declare -n members="group_$group"
  packages+=("${members[@]}")
  unset -n members
done
if [ $list_only -eq 1 ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# ensure_locale NAME...: the UTF-8 locales NAME (as de_DE), generated when missing (the
# locales package holds their sources).
ensure_locale() {
  local name
  for name in "$@"; do
    if ! locale -a 2>/dev/null | grep -qi "^$name\.utf-\?8$"; then
      $SUDO localedef -i "$name" -f UTF-8 "$name.UTF-8"
    fi
  done
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup.sh: installing ${missing[*]}" >&2
  # The package lists are fetched unless fetched within the hour (a second set-up in the
  # same run, the later stages' packages, goes straight to the install).
  if ! find /var/lib/apt/lists -maxdepth 1 -name '*_Packages*' -mmin -60 2>/dev/null | grep -q .; then
    $SUDO apt-get update -qq >/dev/null
  fi
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# build: a German locale, for the tests that prove numbers do not follow the user's locale.
case " ${groups[*]} " in
*" build "*) ensure_locale de_DE ;;
esac
# windows: wine takes the system's ANSI code page from the Unix locale, so the tests that
# prove listings do not follow it run under English (1252), Russian (1251) and Japanese (932).
case " ${groups[*]} " in
*" windows "*) ensure_locale en_US ru_RU ja_JP ;;
esac
