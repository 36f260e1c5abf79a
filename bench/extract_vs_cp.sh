#!/usr/bin/env bash
# Side by side in one run: extracting the MP3 stream of a large plain movie with
# `tovarel-cli convert --to mp3` against `cp` of the same movie, alternately RUNS times (5 by
# default). Prints both times and the median of our time over cp's (goal: at most 1.5).
# Usage: bench/extract_vs_cp.sh BUILD_DIR [MEGABYTES]   (a Release build)
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [MEGABYTES]}
megabytes=${2:-300}
runs=${RUNS:-5}
data="$build/bench-data/extract"
mkdir -p "$data"
# shellcheck source=bench/bench_common.sh
. "$(dirname "$0")/bench_common.sh"

movie="$data/long-animation-${megabytes}mb.swf"
[ -s "$movie" ] || "$build/bench/make_large_movie" "$megabytes" "$movie"
sync

ratios=()
for _ in $(seq "$runs"); do
  rm -f "$data"/long-animation-*.mp3 "$data/copy.swf"
  ours_t=$(seconds "$build/cli/tovarel-cli" convert --to mp3 "$movie")
  cp_t=$(seconds cp "$movie" "$data/copy.swf")
  ratios+=("$(ratio "$ours_t" "$cp_t")")
  echo "  tovarel-cli ${ours_t}s, cp ${cp_t}s" >&2
done
rm -f "$data"/long-animation-*.mp3 "$data/copy.swf"
printf 'extract time / cp time (%d MB movie), median of %d runs: %s\n' "$megabytes" "$runs" "$(printf '%s\n' "${ratios[@]}" | median)"
