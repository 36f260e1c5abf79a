#!/usr/bin/env bash
# Side by side in one run, each pair alternately RUNS times (3 by default), median ratios printed:
#  1. a 10-minute 44.1 kHz stereo PCM FLV to MP3 with `tovarel-cli convert` against `lame` encoding
#     the same samples from a WAV file at the same settings (goal: at most 1.0);
#  2. 10-minute ADPCM (44.1 kHz stereo) and Nellymoser (22.05 kHz mono) FLV files to MP3 against
#     FFmpeg decoding them to a WAV file plus `lame` encoding that file (goal: at most 1.0);
#  3. the same two FLV files to WAV against FFmpeg decoding them to WAV (goal: at most 0.5).
# Usage: bench/flv_codecs_vs_tools.sh BUILD_DIR   (a Release build)
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
runs=${RUNS:-3}
cli="$build/cli/tovarel-cli"
data="$build/bench-data/codecs"
out="$data/out"
mkdir -p "$data"
# shellcheck source=bench/bench_common.sh
. "$(dirname "$0")/bench_common.sh"

ours() { rm -rf "$out"; "$cli" convert --quiet --jobs 1 --to "$1" --out "$out" "$2"; }
ffmpeg_wav() { rm -f "$data/ffmpeg.wav"; ffmpeg -hide_banner -loglevel error -nostdin -y -i "$1" -f wav "$data/ffmpeg.wav"; }
lame_mp3() { rm -f "$data/lame.mp3"; lame --quiet -b "$2" -m "$3" --resample "$4" -t --noreplaygain "$1" "$data/lame.mp3"; }

compare() { alternating_ratio "$runs" "$@"; }

tone_flv "$data/pcm.flv" pcm_s16le 44100 2 600
tone_flv "$data/adpcm.flv" adpcm_swf 44100 2 600
tone_flv "$data/nellymoser.flv" nellymoser 22050 1 600
[ -s "$data/pcm.wav" ] || ffmpeg -hide_banner -loglevel error -nostdin -y -i "$data/pcm.flv" "$data/pcm.wav"

pcm_ours() { ours mp3 "$data/pcm.flv"; }
pcm_lame() { lame_mp3 "$data/pcm.wav" 128 j 44.1; }
compare "PCM FLV to MP3 time / lame time (same samples from a WAV)" pcm_ours pcm_lame

adpcm_mp3() { ours mp3 "$data/adpcm.flv"; }
adpcm_tools() { ffmpeg_wav "$data/adpcm.flv" && lame_mp3 "$data/ffmpeg.wav" 128 j 44.1; }
compare "ADPCM FLV to MP3 time / (ffmpeg decoding + lame) time" adpcm_mp3 adpcm_tools
nelly_mp3() { ours mp3 "$data/nellymoser.flv"; }
nelly_tools() { ffmpeg_wav "$data/nellymoser.flv" && lame_mp3 "$data/ffmpeg.wav" 48 m 22.05; }
compare "Nellymoser FLV to MP3 time / (ffmpeg decoding + lame) time" nelly_mp3 nelly_tools

adpcm_wav() { ours wav "$data/adpcm.flv"; }
adpcm_ffmpeg() { ffmpeg_wav "$data/adpcm.flv"; }
compare "ADPCM FLV to WAV time / ffmpeg decoding time" adpcm_wav adpcm_ffmpeg
nelly_wav() { ours wav "$data/nellymoser.flv"; }
nelly_ffmpeg() { ffmpeg_wav "$data/nellymoser.flv"; }
compare "Nellymoser FLV to WAV time / ffmpeg decoding time" nelly_wav nelly_ffmpeg
rm -rf "$out" "$data/ffmpeg.wav" "$data/lame.mp3"
