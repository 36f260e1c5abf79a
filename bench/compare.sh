#!/usr/bin/env bash
# Side by side in one run, alternately RUNS times (3 by default), median ratios printed:
#  1. a folder of 200 FLV and SWF files to MP3 with --jobs 1 against --jobs 2 (goal: at least
#     1.7 times faster on two cores);
#  2. the FLV files of that folder with tovarel-cli against a loop that runs ffmpeg once per FLV
#     file for the same job (copying MP3 audio, encoding the rest with LAME; goal: faster).
# Usage: bench/compare.sh BUILD_DIR   (a Release build)
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
runs=${RUNS:-3}
top=$(cd "$(dirname "$0")/.." && pwd)
data="$build/bench-data/archive"
cli="$build/cli/tovarel-cli"
# shellcheck source=bench/bench_common.sh
. "$(dirname "$0")/bench_common.sh"

# The folder: copies of the project's FLV fixtures and demo movies, 100 of each kind.
make_folder() {
  rm -rf "$data" && mkdir -p "$data/swf" "$data/flv"
  local flvs=() swfs=() i
  for f in "$top"/tests/data/flv/*.flv "$top"/tests/data/codecs/*.flv; do
    case "$f" in *speex*|*video-only*) continue ;; esac
    flvs+=("$f")
  done
  swfs=("$top"/examples/*.swf)
  for i in $(seq 0 99); do
    local flv=${flvs[$((i % ${#flvs[@]}))]} swf=${swfs[$((i % ${#swfs[@]}))]}
    cp "$flv" "$data/flv/$(printf '%03d' "$i")-$(basename "$flv")"
    cp "$swf" "$data/swf/$(printf '%03d' "$i")-$(basename "$swf")"
  done
}

clean_outputs() { find "$data" -type f \( -name '*.mp3' -o -name '*.wav' \) -delete; }

# The fixtures' names say which hold MP3 audio.
ffmpeg_loop() {
  local f
  for f in "$data"/flv/*.flv; do
    if [[ $(basename "$f") == *mp3* || $(basename "$f") == *square* ]]; then
      ffmpeg -hide_banner -loglevel error -nostdin -y -i "$f" -vn -c:a copy "${f%.flv}.mp3"
    else
      ffmpeg -hide_banner -loglevel error -nostdin -y -i "$f" -vn -c:a libmp3lame "${f%.flv}.mp3"
    fi
  done
}

make_folder
jobs_ratios=() ffmpeg_ratios=()
for _ in $(seq "$runs"); do
  clean_outputs
  one=$(seconds "$cli" convert --quiet --jobs 1 "$data")
  clean_outputs
  two=$(seconds "$cli" convert --quiet --jobs 2 "$data")
  jobs_ratios+=("$(ratio "$one" "$two")")
  clean_outputs
  ours=$(seconds "$cli" convert --quiet --jobs 2 "$data/flv")
  clean_outputs
  loop=$(seconds ffmpeg_loop)
  ffmpeg_ratios+=("$(ratio "$loop" "$ours")")
  echo "  jobs 1: ${one}s, jobs 2: ${two}s; FLV only: tovarel-cli ${ours}s, ffmpeg loop ${loop}s" >&2
done
clean_outputs
printf -- '--jobs 1 time / --jobs 2 time (200 files), median of %d runs: %s\n' "$runs" "$(printf '%s\n' "${jobs_ratios[@]}" | median)"
printf 'ffmpeg loop time / tovarel-cli time (100 FLV files), median of %d runs: %s\n' "$runs" "$(printf '%s\n' "${ffmpeg_ratios[@]}" | median)"
