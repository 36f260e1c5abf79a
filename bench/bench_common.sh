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
