#!/usr/bin/env bash
# Makes the fixtures of tests/data with FFmpeg, the trusted peer, from rich deterministic signals:
# codecs/: FLV files whose audio FFmpeg encoded as SWF ADPCM or Nellymoser, and FFmpeg's own
#          decoding of each as raw 16-bit little-endian PCM (.s16le);
# audio/:  ADTS AAC (stereo and 5.1) and an MP3 with encoder delay tags, with FFmpeg's decodings.
# The outputs are committed so the tests do not need FFmpeg; run this again only to change them.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$top/codecs" "$top/audio"
cd "$top/codecs"
rm -f ./*.flv ./*.s16le
ffmpeg=(ffmpeg -hide_banner -loglevel error -nostdin -y -bitexact)

# Signals, all deterministic: a chirp, a chord of tones, seeded noise, and mixtures of them.
chirp='aevalsrc=0.6*sin(2*PI*(80*t+1500*t*t)):s=%RATE%:d=%DUR%'
tones='aevalsrc=0.25*sin(2*PI*440*t)+0.2*sin(2*PI*660*t)+0.15*sin(2*PI*1250*t):s=%RATE%:d=%DUR%'
# The pure tone fades in and out: an abrupt start is a broadband click, which noise fill covers.
puretone='aevalsrc=0.5*sin(2*PI*500*t)*min(1\,min(t\,%DUR%-t)/0.25):s=%RATE%:d=%DUR%'
noise='anoisesrc=color=pink:seed=7:amplitude=0.4:r=%RATE%:d=%DUR%'

signal() { # NAME RATE DURATION
  local s=${!1}
  s=${s//%RATE%/$2}
  echo "${s//%DUR%/$3}"
}

# mono: one signal; stereo: two different signals on left and right.
make() { # OUTPUT CODEC RATE DURATION LEFT [RIGHT]
  local out=$1 codec=$2 rate=$3 dur=$4 left right
  left=$(signal "$5" "$rate" "$dur")
  if [ $# -ge 6 ]; then
    right=$(signal "$6" "$rate" "$dur")
    "${ffmpeg[@]}" -f lavfi -i "$left" -f lavfi -i "$right" \
      -filter_complex '[0:a][1:a]amerge=inputs=2[a]' -map '[a]' -c:a "$codec" -ar "$rate" -ac 2 "$out.flv"
  else
    "${ffmpeg[@]}" -f lavfi -i "$left" -c:a "$codec" -ar "$rate" -ac 1 "$out.flv"
  fi
  "${ffmpeg[@]}" -i "$out.flv" -f s16le -acodec pcm_s16le "$out.s16le"
}

make adpcm-chirp-mono-22050 adpcm_swf 22050 2 chirp
make adpcm-noise-mono-11025 adpcm_swf 11025 2 noise
make adpcm-mix-stereo-44100 adpcm_swf 44100 1.5 tones noise
make adpcm-chirp-stereo-11025 adpcm_swf 11025 3 chirp tones

make nelly-tone-16000 nellymoser 16000 2 puretone
make nelly-tone-8000 nellymoser 8000 2 puretone
make nelly-chirp-8000 nellymoser 8000 2 chirp
make nelly-tones-22050 nellymoser 22050 2 tones
make nelly-noise-11025 nellymoser 11025 2 noise
make nelly-chirp-44100 nellymoser 44100 1 chirp

make g711-alaw-chirp-8000 pcm_alaw 8000 2 chirp
make g711-mulaw-tones-8000 pcm_mulaw 8000 2 tones
make speex-chirp-16000 libspeex 16000 2 chirp
# Two frames in each packet, as Flash's microphone sends them.
"${ffmpeg[@]}" -f lavfi -i "$(signal tones 16000 2)" -c:a libspeex -frames_per_packet 2 -ar 16000 -ac 1 speex-pairs-16000.flv
# Speex is decoded by libspeex, as the program does: FFmpeg's own Speex decoder takes only the
# first frame of a packet, and Flash puts two in one.
for clip in speex-chirp-16000 speex-pairs-16000; do
  "${ffmpeg[@]}" -c:a libspeex -i "$clip.flv" -f s16le -acodec pcm_s16le "$clip.s16le"
done

cd "$top/audio"
rm -f ./*.aac ./*.mp3 ./*.s16le
# Stereo AAC-LC in ADTS frames, as the FLV extractor writes them.
"${ffmpeg[@]}" -f lavfi -i "$(signal chirp 22050 1)" -f lavfi -i "$(signal tones 22050 1)" \
  -filter_complex '[0:a][1:a]amerge=inputs=2[a]' -map '[a]' -c:a aac -b:a 64k -f adts aac-stereo-22050.aac
"${ffmpeg[@]}" -i aac-stereo-22050.aac -f s16le -acodec pcm_s16le aac-stereo-22050.s16le
# 5.1 AAC: a different signal on every channel, so the first two are recognisable.
inputs=() ; labels=""
for i in 0 1 2 3 4 5; do
  inputs+=(-f lavfi -i "aevalsrc=0.3*sin(2*PI*$((300 + 170 * i))*t):s=22050:d=0.5")
  labels+="[$i:a]"
done
"${ffmpeg[@]}" "${inputs[@]}" -filter_complex "${labels}join=inputs=6:channel_layout=5.1[a]" -map '[a]' \
  -c:a aac -b:a 192k -f adts aac-5.1-22050.aac
"${ffmpeg[@]}" -i aac-5.1-22050.aac -f s16le -acodec pcm_s16le aac-5.1-22050.s16le
# An MP3 whose LAME tag tells decoders to drop the encoder delay and padding.
"${ffmpeg[@]}" -f lavfi -i "$(signal tones 44100 1.3)" -c:a libmp3lame -b:a 96k -ac 1 lame-tagged-44100.mp3
"${ffmpeg[@]}" -i lame-tagged-44100.mp3 -f s16le -acodec pcm_s16le lame-tagged-44100.s16le

ls -l "$top/codecs" "$top/audio"

# flv/: FLV files as Flash Media Server and encoders write them, one per audio format, with video.
mkdir -p "$top/flv"
cd "$top/flv"
rm -f ./*.flv
tone_mono=$(signal tones 22050 1.5)
"${ffmpeg[@]}" -f lavfi -i "$tone_mono" -c:a libmp3lame -b:a 32k -ac 1 mp3-mono-22050.flv
"${ffmpeg[@]}" -f lavfi -i "$(signal chirp 44100 1.5)" -f lavfi -i "$(signal tones 44100 1.5)" \
  -filter_complex '[0:a][1:a]amerge=inputs=2[a]' -map '[a]' -c:a libmp3lame -b:a 96k -ac 2 mp3-stereo-44100.flv
"${ffmpeg[@]}" -f lavfi -i "$tone_mono" -c:a pcm_s16le -ac 1 pcm16-mono-22050.flv
"${ffmpeg[@]}" -f lavfi -i "$(signal tones 11025 1)" -c:a pcm_u8 -ac 2 pcm8-stereo-11025.flv
"${ffmpeg[@]}" -f lavfi -i "$(signal chirp 44100 1.5)" -f lavfi -i "$(signal tones 44100 1.5)" \
  -filter_complex '[0:a][1:a]amerge=inputs=2[a]' -map '[a]' -c:a aac -b:a 96k aac-stereo-44100.flv
"${ffmpeg[@]}" -i ../audio/aac-5.1-22050.aac -c:a copy aac-5.1-22050.flv
"${ffmpeg[@]}" -f lavfi -i "$(signal tones 16000 1)" -c:a libspeex -ar 16000 -ac 1 speex-16000.flv
"${ffmpeg[@]}" -f lavfi -i testsrc=size=64x48:rate=10:duration=1 -c:v flv1 video-only.flv
"${ffmpeg[@]}" -f lavfi -i testsrc=size=64x48:rate=10:duration=1.5 -f lavfi -i "$tone_mono" \
  -c:v flv1 -c:a libmp3lame -b:a 32k -ac 1 video-mp3.flv
ls -l "$top/flv"
