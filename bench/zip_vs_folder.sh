#!/usr/bin/env bash
# The cost of reading a packed collection: the wall time of converting COUNT movies (100 by
# default) from one deflated .zip over the time of converting the same movies from a folder, both
# with --out and --keep-tree (goal: at most 1.1), and whether the outputs are byte for byte the
# same. The movies (made on first use in BUILD_DIR/bench-data/) are copies of a one-minute
# animation (an MP3 stream and 40 event sounds) in a tree of 10 folders; TO is mp3 (the default)
# or wav. The median of RUNS rounds (3 by default) is taken.
# Usage: bench/zip_vs_folder.sh BUILD_DIR [COUNT] [RUNS] [TO]   (a Release build)
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [COUNT] [RUNS] [TO]}
count=${2:-100}
runs=${3:-3}
to=${4:-mp3}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/bench_common.sh
. "$here/bench_common.sh"
cli="$build/cli/tovarel-cli"
data="$build/bench-data/zip"
collection="$data/collection-$count"
mkdir -p "$data"
copies_collection "$build" "$collection" "$count" "$build/bench/make_zip" "$collection.part" "$collection.zip"
from_folder() { "$cli" convert --quiet --to "$to" --out "$data/from-folder" --keep-tree "$collection"; }
from_zip() { "$cli" convert --quiet --to "$to" --out "$data/from-zip" --keep-tree "$collection.zip"; }
clean() { rm -rf "$data/from-folder" "$data/from-zip"; }
alternating_medians "$runs" clean from_folder from_zip
same=no
diff -r "$data/from-folder" "$data/from-zip/collection-$count" >/dev/null && same=yes
clean
echo "$count movies to $to: from a folder $first_median s, from one .zip $second_median s;" \
  "ratio $(ratio "$second_median" "$first_median") (goal: at most 1.1); outputs identical: $same"
