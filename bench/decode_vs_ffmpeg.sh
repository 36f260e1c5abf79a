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

ours_adpcm() { "$ours" "$data/long-adpcm.flv" /dev/null; }
ffmpeg_adpcm() { ffmpeg -hide_banner -loglevel error -nostdin -i "$data/long-adpcm.flv" -f s16le -y /dev/null; }
ours_nellymoser() { "$ours" "$data/long-nellymoser.flv" /dev/null; }
ffmpeg_nellymoser() { ffmpeg -hide_banner -loglevel error -nostdin -i "$data/long-nellymoser.flv" -f s16le -y /dev/null; }

tone_flv "$data/long-adpcm.flv" adpcm_swf 44100 2 3600
tone_flv "$data/long-nellymoser.flv" nellymoser 22050 1 3600
alternating_ratio "$runs" "adpcm: ffmpeg time / our time" ffmpeg_adpcm ours_adpcm
alternating_ratio "$runs" "nellymoser: ffmpeg time / our time" ffmpeg_nellymoser ours_nellymoser
