#!/usr/bin/env bash
# Side by side in one run: Merge MP3's join of COUNT files of MEGABYTES each against
# `cat FILES > target`, alternately RUNS times (5 by default). Prints both times and the median of
# our time over cat's (goal: at most 1.2; both are bound by the disk).
# Usage: bench/merge_vs_cat.sh BUILD_DIR [COUNT] [MEGABYTES]   (a Release build)
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [COUNT] [MEGABYTES]}
count=${2:-8}
megabytes=${3:-64}
runs=${RUNS:-5}
data="$build/bench-data/merge"
mkdir -p "$data"
# shellcheck source=bench/bench_common.sh
. "$(dirname "$0")/bench_common.sh"

inputs=()
for i in $(seq "$count"); do
  file="$data/part-$i-${megabytes}mb.mp3"
  [ -s "$file" ] || head -c "$((megabytes * 1024 * 1024))" /dev/urandom >"$file"
  inputs+=("$file")
done
sync

ratios=()
for _ in $(seq "$runs"); do
  rm -f "$data/ours.mp3" "$data/cat.mp3"
  ours_t=$(seconds "$build/bench/merge_files" "$data/ours.mp3" "${inputs[@]}")
  cat_t=$(seconds sh -c 'out=$1; shift; cat "$@" >"$out"' sh "$data/cat.mp3" "${inputs[@]}")
  cmp -s "$data/ours.mp3" "$data/cat.mp3" || { echo "merge_vs_cat: the two results differ" >&2; exit 1; }
  ratios+=("$(ratio "$ours_t" "$cat_t")")
  echo "  merge_files ${ours_t}s, cat ${cat_t}s" >&2
done
rm -f "$data/ours.mp3" "$data/cat.mp3"
printf 'merge time / cat time (%d files of %d MB), median of %d runs: %s\n' "$count" "$megabytes" "$runs" "$(printf '%s\n' "${ratios[@]}" | median)"
