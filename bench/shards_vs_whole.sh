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
copies_collection "$build" "$collection" "$count"
sharded() {
  for k in $(seq 0 $((shards - 1))); do
    "$cli" convert --quiet --to "$to" --out "$data/parts" --keep-tree --shard "$k/$shards" "$collection" || return 1
  done
}
whole() { "$cli" convert --quiet --to "$to" --out "$data/whole" --keep-tree "$collection"; }
clean() { rm -rf "$data/whole" "$data/parts"; }
alternating_medians "$runs" clean whole sharded
same=no
diff -r "$data/whole" "$data/parts" >/dev/null && same=yes
clean
echo "$count movies: one run $first_median s, $shards shards one after another $second_median s;" \
  "ratio $(ratio "$second_median" "$first_median") (goal: at most 1.05); outputs identical: $same"
