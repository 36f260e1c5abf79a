# Shared by the side-by-side benchmark scripts: timing one command and taking a median.

# Wall time of one run of a command, in seconds. A command that fails is no measurement: its
# output is shown and the call fails (which, in the `t=$(seconds ...)` of a script under set -e,
# stops the script before any ratio is printed).
seconds() {
  local start end output status=0
  output=$(mktemp)
  start=$(date +%s%N)
  "$@" >"$output" 2>&1 || status=$?
  end=$(date +%s%N)
  if [ "$status" -ne 0 ]; then
    echo "bench: this command failed (status $status), so it was not timed: $*" >&2
    tail -n 20 "$output" >&2
    rm -f "$output"
    return 1
  fi
  rm -f "$output"
  awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }'
}

# Median of the numbers on standard input, one per line.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# a / b with three decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# An FLV clip of two moving tones and a little noise, made once by FFmpeg at FLV in the given
# codec, rate (Hz), channels and length (seconds).
tone_flv() { # FLV CODEC RATE CHANNELS SECONDS
  local flv=$1
  [ -s "$flv" ] && return 0
  echo "making $flv..." >&2
  ffmpeg -hide_banner -loglevel error -nostdin -y \
    -f lavfi -i "aevalsrc=0.3*sin(2*PI*(220+110*sin(t/3))*t)+0.02*(random(0)-0.5)|0.3*sin(2*PI*(330+50*sin(t/5))*t):s=$3:d=$5" \
    -ac "$4" -c:a "$2" -ar "$3" "$flv.tmp.flv"
  mv "$flv.tmp.flv" "$flv"
}

# Times the commands FIRST and SECOND (functions or programs, without arguments) alternately RUNS
# times, which going first by turns, each after the files of the last are written out, and prints
# "LABEL, median of RUNS runs: R" with R the median of FIRST's time over SECOND's.
alternating_ratio() { # RUNS LABEL FIRST SECOND
  local runs=$1 label=$2 first=$3 second=$4 ratios=() a b round
  for round in $(seq "$runs"); do
    sync
    if [ $((round % 2)) -eq 1 ]; then a=$(seconds "$first"); sync; b=$(seconds "$second")
    else b=$(seconds "$second"); sync; a=$(seconds "$first"); fi
    ratios+=("$(ratio "$a" "$b")")
    echo "  $label: ${a}s against ${b}s" >&2
  done
  printf '%s, median of %d runs: %s\n' "$label" "$runs" "$(printf '%s\n' "${ratios[@]}" | median)"
}

# The collection both collection benchmarks convert: COUNT copies of a one-minute animation (an MP3
# stream and 40 event sounds) in a tree of 10 folders, made at DIR on first use with BUILD's
# movie maker. A command given after COUNT runs on the finished tree (DIR.part) before it is
# moved into place.
copies_collection() {
  local build=$1 dir=$2 count=$3
  shift 3
  [ -d "$dir" ] && return 0
  "$build/bench/make_soundtrack_movie" 1 "$dir.one.swf"
  for i in $(seq "$count"); do
    mkdir -p "$dir.part/folder$((i % 10))"
    cp "$dir.one.swf" "$dir.part/folder$((i % 10))/movie$i.swf"
  done
  rm -f "$dir.one.swf"
  if [ $# -gt 0 ]; then "$@"; fi
  mv "$dir.part" "$dir"
}

# Times the commands FIRST and SECOND RUNS times each and sets `first_median` and `second_median`.
# RESET runs before every round. Each run starts with the files of the last one written out
# (sync), so that no run pays for the write-back of another's; which goes first alternates from
# round to round.
alternating_medians() {
  local runs=$1 reset=$2 first=$3 second=$4 round
  local first_times=() second_times=()
  for round in $(seq "$runs"); do
    "$reset"
    sync
    if [ $((round % 2)) -eq 1 ]; then
      first_times+=("$(seconds "$first")"); sync
      second_times+=("$(seconds "$second")")
    else
      second_times+=("$(seconds "$second")"); sync
      first_times+=("$(seconds "$first")")
    fi
  done
  first_median=$(printf '%s\n' "${first_times[@]}" | median)
  second_median=$(printf '%s\n' "${second_times[@]}" | median)
}
