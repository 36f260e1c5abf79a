#!/usr/bin/env bash
# Side by side in one run: our decoding of every audio tag of an hour-long FLV against
# `ffmpeg -i long.flv -f s16le -y /dev/null`, for SWF ADPCM and for Nellymoser. The two commands
# run alternately RUNS times (5 by default); the median of ffmpeg's time over ours is printed.
# Usage: bench/decode_vs_ffmpeg.sh BUILD_DIR   (a Release build with bench/flv_audio_decode)
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
runs=${RUNS:-5}
ours="$build/bench/flv_audio_decode"
data="$build/bench-data"
mkdir -p "$data"
# shellcheck source=bench/bench_common.sh
. "$(dirname "$0")/bench_common.sh"

make_long() { # NAME CODEC RATE CHANNELS
  local out="$data/long-$1.flv"
  [ -s "$out" ] && return
  echo "making $out (an hour of audio)..." >&2
  ffmpeg -hide_banner -loglevel error -nostdin -y \
    -f lavfi -i "aevalsrc=0.3*sin(2*PI*(220+110*sin(t/3))*t)+0.1*sin(2*PI*1500*t):s=$3:d=3600" \
    -c:a "$2" -ac "$4" -ar "$3" "$out.tmp.flv"
  mv "$out.tmp.flv" "$out"
}

compare() { # NAME
  local flv="$data/long-$1.flv" ratios=() ours_t ffmpeg_t
  for _ in $(seq "$runs"); do
    ours_t=$(seconds "$ours" "$flv" /dev/null)
    ffmpeg_t=$(seconds ffmpeg -hide_banner -loglevel error -nostdin -i "$flv" -f s16le -y /dev/null)
    ratios+=("$(ratio "$ffmpeg_t" "$ours_t")")
    echo "  $1: ours ${ours_t}s, ffmpeg ${ffmpeg_t}s" >&2
  done
  printf '%s: ffmpeg time / our time, median of %d runs: %s\n' "$1" "$runs" "$(printf '%s\n' "${ratios[@]}" | median)"
}

make_long adpcm adpcm_swf 44100 2
make_long nellymoser nellymoser 22050 1
compare adpcm
compare nellymoser
