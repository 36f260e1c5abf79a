#!/usr/bin/env bash
# How much faster than real time `tovarel-cli soundtrack --to wav` renders a movie of MINUTES
# minutes (10 by default) made as an animation's soundtrack is: an MP3 stream for its whole length
# and 40 event sounds started every few frames, some looping, some with envelopes, some from a
# sprite (bench/make_soundtrack_movie.cpp); with KIND "scripted", frame scripts start the event
# sounds while an enter-frame handler and a timer run. Prints the median wall time of RUNS runs
# (5 by default) and the movie's running time over it (goal: at least 200). The movie is made on
# first use and kept in BUILD_DIR/bench-data/; the soundtrack is removed after each run.
# Usage: bench/soundtrack_speed.sh BUILD_DIR [MINUTES] [RUNS] [plain|scripted]   (a Release build)
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [MINUTES] [RUNS]}
minutes=${2:-10}
runs=${3:-5}
kind=${4:-plain}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/bench_common.sh
. "$here/bench_common.sh"
data="$build/bench-data/soundtrack"
mkdir -p "$data"
movie="$data/animation-$kind-$minutes.swf"
if [ ! -s "$movie" ]; then
  "$build/bench/make_soundtrack_movie" "$minutes" "$movie.part" $([ "$kind" = scripted ] && echo scripted)
  mv "$movie.part" "$movie"
fi
times=()
for _ in $(seq "$runs"); do
  times+=("$(seconds "$build/cli/tovarel-cli" soundtrack --to wav --out "$data/out" "$movie")")
  rm -rf "$data/out"
done
median_time=$(printf '%s\n' "${times[@]}" | median)
echo "soundtrack of a $minutes-minute $kind movie: median $median_time s of $runs runs;" \
  "running time / render time = $(ratio "$((minutes * 60))" "$median_time") (goal: at least 200)"
