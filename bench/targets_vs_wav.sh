#!/usr/bin/env bash
# What --to flac and --to native cost against --to wav on the same sources, side by side in one
# run, alternately RUNS times (3 by default), median ratios printed (goal: at most 1.0). Each
# timed run ends with the files on disk (sync): WAV writes about twice FLAC's bytes.
#  1. a collection of 40 made movies (an MP3 stream and 40 PCM event sounds each) and, when given,
#     a folder of real movies and clips (COLLECTION);
#  2. 10-minute FLV clips: PCM and ADPCM (44.1 kHz stereo), Nellymoser (22.05 kHz mono), AAC
#     (44.1 kHz stereo) and Speex (16 kHz mono).
# Usage: bench/targets_vs_wav.sh BUILD_DIR [COLLECTION]   (a Release build)
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [COLLECTION]}
collection=${2:-}
runs=${RUNS:-3}
cli="$build/cli/tovarel-cli"
data="$build/bench-data/targets"
out="$data/out"
mkdir -p "$data"
# shellcheck source=bench/bench_common.sh
. "$(dirname "$0")/bench_common.sh"

# A source that cannot be converted (a real collection holds some) is no failure of the run.
ours() { rm -rf "$out"; "$cli" convert --quiet --jobs 1 --to "$1" --out "$out" "$2" 2>/dev/null || [ -n "$(ls -A "$out")" ]; sync; }

copies_collection "$build" "$data/movies" 40
tone_flv "$data/pcm.flv" pcm_s16le 44100 2 600
tone_flv "$data/adpcm.flv" adpcm_swf 44100 2 600
tone_flv "$data/nellymoser.flv" nellymoser 22050 1 600
tone_flv "$data/aac.flv" aac 44100 2 600
tone_flv "$data/speex.flv" libspeex 16000 1 600

sources=("$data/movies" "$data"/{pcm,adpcm,nellymoser,aac,speex}.flv)
[ -n "$collection" ] && sources=("$collection" "${sources[@]}")
for source in "${sources[@]}"; do
  wav() { ours wav "$source"; }
  flac() { ours flac "$source"; }
  native() { ours native "$source"; }
  alternating_ratio "$runs" "$(basename "$source"): --to flac time / --to wav time" flac wav
  alternating_ratio "$runs" "$(basename "$source"): --to native time / --to wav time" native wav
done
rm -rf "$out"
