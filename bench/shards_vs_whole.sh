#!/usr/bin/env bash
# The cost of splitting a job into shards: the wall time of N shards of a collection run one after
# another (--shard K/N, K = 0 to N-1) over the time of one unsharded run, and whether their outputs
# together are byte for byte the unsharded run's (goal: at most 1.05, and identical). The
# collection is COUNT movies (100 by default) in a tree of 10 folders, made on first use in
# BUILD_DIR/bench-data/; the median of RUNS rounds (3 by default) is taken.
# Usage: bench/shards_vs_whole.sh BUILD_DIR [N] [COUNT] [RUNS] [TO]   (a Release build; TO: wav or mp3)
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [N] [COUNT] [RUNS] [TO]}
shards=${2:-4}
count=${3:-100}
runs=${4:-3}
to=${5:-wav}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/bench_common.sh
. "$here/bench_common.sh"
cli="$build/cli/tovarel-cli"
data="$build/bench-data/shards"
collection="$data/collection-$count"
mkdir -p "$data"
if [ ! -d "$collection" ]; then
  "$build/bench/make_soundtrack_movie" 1 "$data/one.swf"
  for i in $(seq "$count"); do
    mkdir -p "$collection.part/folder$((i % 10))"
    cp "$data/one.swf" "$collection.part/folder$((i % 10))/movie$i.swf"
  done
  mv "$collection.part" "$collection"
fi
sharded() {
  for k in $(seq 0 $((shards - 1))); do
    "$cli" convert --quiet --to "$to" --out "$data/parts" --keep-tree --shard "$k/$shards" "$collection" || return 1
  done
}
whole() { "$cli" convert --quiet --to "$to" --out "$data/whole" --keep-tree "$collection"; }
# Each run starts with the files of the last one written out (sync), so that no run pays for the
# write-back of another's; which goes first alternates from round to round.
whole_times=() sharded_times=()
for round in $(seq "$runs"); do
  rm -rf "$data/whole" "$data/parts"
  sync
  if [ $((round % 2)) -eq 1 ]; then
    whole_times+=("$(seconds whole)"); sync
    sharded_times+=("$(seconds sharded)")
  else
    sharded_times+=("$(seconds sharded)"); sync
    whole_times+=("$(seconds whole)")
  fi
done
same=no
diff -r "$data/whole" "$data/parts" >/dev/null && same=yes
rm -rf "$data/whole" "$data/parts"
whole=$(printf '%s\n' "${whole_times[@]}" | median)
parts=$(printf '%s\n' "${sharded_times[@]}" | median)
echo "$count movies: one run $whole s, $shards shards one after another $parts s;" \
  "ratio $(ratio "$parts" "$whole") (goal: at most 1.05); outputs identical: $same"
