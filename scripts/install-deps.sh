#!/usr/bin/env bash
# Installs the Debian packages that building, testing and benchmarking Tovarel need, and only
# those that are missing. Quiet and quick when everything is present.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config
  # engine libraries
  zlib1g-dev liblzma-dev libmp3lame-dev
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev
  # desktop program
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins
  # fuzzing
  clang libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev valgrind
  # reference tools for fixtures and side-by-side benchmarks
  ffmpeg lame hyperfine
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: run as root or install sudo" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
