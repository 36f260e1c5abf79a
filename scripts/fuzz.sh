#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) and runs each
# for SECONDS seconds (default 60), starting from seeds made of the fixtures and from what earlier
# runs found (kept in build/fuzz/corpus). A crash, leak or hang stops the run with its input saved
# in build/fuzz/artifacts. Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(swf_extract flv_extract adpcm nellymoser compressed_body speex_frames soundtrack_score avm1 abc avm2)

scripts/install-deps.sh
werror=$([ -n "${CI:-}" ] && echo ON || echo OFF)
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVAREL_FUZZ=ON \
  -DTOVAREL_BUILD_TESTS=OFF -DTOVAREL_BUILD_BENCHMARKS=OFF -DTOVAREL_BUILD_GUI=OFF -DTOVAREL_WERROR="$werror" --log-level=WARNING
cmake --build build/fuzz
rm -rf build/fuzz/seeds
build/fuzz/fuzz/make_seeds "$top" build/fuzz/seeds
mkdir -p build/fuzz/artifacts

# shellcheck source=scripts/fuzz_run.sh
. scripts/fuzz_run.sh
for target in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$target
  mkdir -p "$corpus" "build/fuzz/seeds/$target"
  echo "== $target: $seconds s"
  run_fuzzer "$target" "build/fuzz/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
    -artifact_prefix="build/fuzz/artifacts/$target-" -print_final_stats=1 "$corpus" "build/fuzz/seeds/$target" ||
    { echo "fuzz: see build/fuzz/artifacts for the input" >&2; exit 1; }
done
