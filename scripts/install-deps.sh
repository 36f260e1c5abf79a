#!/usr/bin/env bash
# Installs the Debian packages that building, testing and benchmarking Tovarel need, and only
# those that are missing. Quiet and quick when everything is present.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config
  # engine libraries
  zlib1g-dev liblzma-dev libmp3lame-dev libarchive-dev
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libtag1-dev
  # desktop program
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins qt6-multimedia-dev
  # the built-in preview plays through Qt Multimedia's GStreamer backend
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # fuzzing
  clang libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev valgrind locales
  # reference tools for fixtures and side-by-side benchmarks
  ffmpeg lame hyperfine
  # GNU time, which the peak-memory benchmark reads
  time
  # the Debian package and its checks
  dpkg-dev file lintian appstream desktop-file-utils
)

# The tests check that numbers read the same in a comma-decimal locale.
test_locale=de_DE.UTF-8

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
has_test_locale() { locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; }
[ ${#missing[@]} -eq 0 ] && has_test_locale && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: run as root or install sudo" >&2; exit 1; }
  sudo=(sudo)
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if ! has_test_locale; then
  echo "Generating the $test_locale locale" >&2
  "${sudo[@]}" sed -i "s/^# *\($test_locale UTF-8\)/\1/" /etc/locale.gen
  grep -q "^$test_locale UTF-8" /etc/locale.gen || echo "$test_locale UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  "${sudo[@]}" locale-gen >/dev/null
fi
