#!/usr/bin/env bash
# Side by side in one run: extracting the MP3 audio of a large FLV (audio and video) with
# `tovarel-cli convert --to mp3` against `ffmpeg -i big.flv -vn -c:a copy out.mp3` (told to write
# bare frames too, without ID3 tag and Xing frame, so the outputs can be compared), alternately
# RUNS times (5 by default). Prints the median of FFmpeg's time over ours (goal: at least 3).
# Usage: bench/flv_vs_ffmpeg.sh BUILD_DIR [MEGABYTES]   (a Release build)
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [MEGABYTES]}
megabytes=${2:-300}
runs=${RUNS:-5}
data="$build/bench-data/flv"
mkdir -p "$data"
# shellcheck source=bench/bench_common.sh
. "$(dirname "$0")/bench_common.sh"

flv="$data/show-${megabytes}mb.flv"
[ -s "$flv" ] || "$build/bench/make_large_flv" "$megabytes" "$flv"

ratios=()
for _ in $(seq "$runs"); do
  rm -f "$data"/show-*.mp3 "$data/ffmpeg.mp3"
  ours_t=$(seconds "$build/cli/tovarel-cli" convert --to mp3 "$flv")
  ffmpeg_t=$(seconds ffmpeg -hide_banner -loglevel error -nostdin -y -i "$flv" -vn -c:a copy -id3v2_version 0 -write_xing 0 "$data/ffmpeg.mp3")
  ratios+=("$(ratio "$ffmpeg_t" "$ours_t")")
  echo "  tovarel-cli ${ours_t}s, ffmpeg ${ffmpeg_t}s" >&2
done
if cmp -s "$data/show-${megabytes}mb.mp3" "$data/ffmpeg.mp3"; then
  echo "the two MP3 files are identical byte for byte"
else
  echo "the two MP3 files differ"
fi
rm -f "$data"/show-*.mp3 "$data/ffmpeg.mp3"
printf 'ffmpeg time / extract time (%d MB FLV), median of %d runs: %s\n' "$megabytes" "$runs" "$(printf '%s\n' "${ratios[@]}" | median)"
