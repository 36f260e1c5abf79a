#!/usr/bin/env bash
# Peak resident memory (GNU time's maximum resident set size) of `tovarel-cli convert` on two
# inputs that are large in different ways:
#   - a FLV of MEGABYTES MB (300 by default) with video and MP3 audio, converted to MP3: nothing
#     is decompressed (its image counts as 0), and the file's size is printed beside the peak;
#   - a zlib movie of about 130 KB whose one ADPCM event sound decodes to PCM_MEBIBYTES MiB (1024
#     by default) of 16-bit samples, converted to WAV: the movie's decompressed image (about
#     128 MiB) is taken off its peak.
# Prints, for each, the peak in MiB, the peak beyond the movie's decompressed image (goal: at most
# 64 MiB), and the wall time of the run. The peak counts every resident page, those of an input
# file mapped into memory too. The inputs are made on first use and kept in
# BUILD_DIR/bench-data/; the outputs are removed after each run. A conversion that fails, or
# writes less than it should, stops the script with the reason and no figure.
# Usage: bench/peak_memory.sh BUILD_DIR [MEGABYTES] [PCM_MEBIBYTES]   (a Release build)
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [MEGABYTES] [PCM_MEBIBYTES]}
megabytes=${2:-300}
pcm_mebibytes=${3:-1024}
data="$build/bench-data/peak"
out="$data/out"
mkdir -p "$data" "$build/bench-data/flv"

# GNU time is what reports the peak (Debian's `time` package; the shell's `time` keyword cannot).
if ! /usr/bin/time --version 2>&1 | grep -q 'GNU'; then
  echo "bench: $0 needs GNU time as /usr/bin/time (Debian package: time)" >&2
  exit 1
fi

# Makes an input once: the generator writes beside it and the finished file is renamed into
# place, so an interrupted run leaves nothing that a later run would take for the input.
make_once() {
  local path=$1
  shift
  [ -s "$path" ] && return 0
  if ! "$@" "$path.part"; then
    echo "bench: making $path failed: $* $path.part" >&2
    rm -f "$path.part"
    return 1
  fi
  mv "$path.part" "$path"
}

# Runs a command under GNU time and prints "PEAK_KIB SECONDS". A command that fails is no
# measurement: its output is shown and the call fails (stopping the script under set -e).
peak_kib() {
  local output report status=0
  output=$(mktemp)
  report=$(mktemp)
  /usr/bin/time -f '%M %e' -o "$report" "$@" >"$output" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "bench: this command failed (status $status), so it was not measured: $*" >&2
    tail -n 20 "$output" >&2
    rm -f "$output" "$report"
    return 1
  fi
  tail -n 1 "$report"
  rm -f "$output" "$report"
}

mib() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }

# The single file a conversion wrote into $out, checked to hold at least `min` bytes.
written_file() {
  local min=$1 files
  files=("$out"/*)
  if [ "${#files[@]}" -ne 1 ] || [ ! -f "${files[0]}" ]; then
    echo "bench: the conversion should have written one file into $out; it wrote: ${files[*]}" >&2
    return 1
  fi
  if [ "$(stat -c %s "${files[0]}")" -lt "$min" ]; then
    echo "bench: ${files[0]} has $(stat -c %s "${files[0]}") bytes, fewer than the $min it should hold" >&2
    return 1
  fi
  echo "${files[0]}"
}

# Converts `input` to `format` into an empty $out and prints "PEAK_KIB SECONDS"; the output is
# checked (at least `min` bytes) and removed. (Each step returns on failure itself: set -e does
# not reach into a command substitution.)
measure() {
  local input=$1 format=$2 min=$3 result
  rm -rf "$out"
  result=$(peak_kib "$build/cli/tovarel-cli" convert --quiet --jobs 1 --to "$format" --out "$out" "$input") || return 1
  written_file "$min" >/dev/null || return 1
  rm -rf "$out"
  if ! [[ $result =~ ^[0-9]+\ [0-9.]+$ ]]; then
    echo "bench: GNU time reported \"$result\" for $input" >&2
    return 1
  fi
  echo "$result"
}

flv="$build/bench-data/flv/show-${megabytes}mb.flv" # shared with flv_vs_ffmpeg.sh
make_once "$flv" "$build/bench/make_large_flv" "$megabytes"
movie="$data/long-adpcm-${pcm_mebibytes}mib.swf"
make_once "$movie" "$build/bench/make_long_adpcm_movie" "$pcm_mebibytes"
sync

flv_bytes=$(stat -c %s "$flv")
result=$(measure "$flv" mp3 1)
read -r flv_kib flv_seconds <<<"$result"

movie_bytes=$(stat -c %s "$movie")
# Bytes 4-7 of an SWF file: the length of its decompressed image, header included.
image_bytes=$(od -An -tu4 --endian=little -j4 -N4 "$movie" | tr -d ' ')
pcm_bytes=$((pcm_mebibytes * 1048576))
result=$(measure "$movie" wav "$pcm_bytes")
read -r swf_kib swf_seconds <<<"$result"

printf 'FLV %s: %s MiB file (video and MP3 audio) to MP3 in %s s\n' \
  "$(basename "$flv")" "$(mib "$flv_bytes")" "$flv_seconds"
printf '  peak %s MiB; beyond the decompressed image (none for a FLV): %s MiB (goal: at most 64)\n' \
  "$(mib $((flv_kib * 1024)))" "$(mib $((flv_kib * 1024)))"
printf 'SWF %s: %s KiB zlib file, image %s MiB, ADPCM sound of %s MiB of PCM, to WAV in %s s\n' \
  "$(basename "$movie")" "$(awk -v b="$movie_bytes" 'BEGIN { printf "%.1f", b / 1024 }')" "$(mib "$image_bytes")" \
  "$pcm_mebibytes" "$swf_seconds"
printf '  peak %s MiB; beyond the decompressed image: %s MiB (goal: at most 64)\n' \
  "$(mib $((swf_kib * 1024)))" "$(mib $((swf_kib * 1024 - image_bytes)))"
