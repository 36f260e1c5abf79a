#!/usr/bin/env bash
# Side by side in one run: convertToMp3 of a 10-minute 44.1 kHz stereo WAV against the `lame`
# command line at the same settings, alternately RUNS times (5 by default). Prints the median
# of our time over LAME's: the cost of our pipeline around the encoder (goal: at most 1.05).
# Usage: bench/convert_vs_lame.sh BUILD_DIR   (a Release build with bench/convert_file)
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
runs=${RUNS:-5}
ours="$build/bench/convert_file"
data="$build/bench-data"
mkdir -p "$data"
# shellcheck source=bench/bench_common.sh
. "$(dirname "$0")/bench_common.sh"

wav="$data/ten-minutes-44100-stereo.wav"
if [ ! -s "$wav" ]; then
  echo "making $wav..." >&2
  ffmpeg -hide_banner -loglevel error -nostdin -y \
    -f lavfi -i "aevalsrc=0.3*sin(2*PI*(220+110*sin(t/3))*t)|0.3*sin(2*PI*(330+50*sin(t/5))*t)+0.05*sin(2*PI*3000*t):s=44100:d=600" \
    -c:a pcm_s16le "$wav.tmp.wav"
  mv "$wav.tmp.wav" "$wav"
fi

ratios=()
for _ in $(seq "$runs"); do
  rm -f "$data/ours.mp3" "$data/lame.mp3"
  ours_t=$(seconds "$ours" mp3 "$wav" "$data/ours.mp3")
  lame_t=$(seconds lame --quiet -b 128 -m j --resample 44.1 -t --noreplaygain "$wav" "$data/lame.mp3")
  ratios+=("$(ratio "$ours_t" "$lame_t")")
  echo "  ours ${ours_t}s, lame ${lame_t}s" >&2
done
printf 'convertToMp3 time / lame time, median of %d runs: %s\n' "$runs" "$(printf '%s\n' "${ratios[@]}" | median)"
if cmp -s "$data/ours.mp3" "$data/lame.mp3"; then
  echo "the two MP3 files are identical byte for byte"
else
  echo "the two MP3 files differ"
fi
