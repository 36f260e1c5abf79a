#!/usr/bin/env bash
# The benchmarks' timing: a command that fails must stop a benchmark script before it prints a
# ratio; a command that works gives a time in seconds.
set -uo pipefail
top=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
failures=0

# A benchmark script as the real ones are written: set -e, times taken by command substitution.
script='set -euo pipefail; . "$1"; ours=$(seconds "$2"); theirs=$(seconds true); echo "ratio $(ratio "$ours" "$theirs")"'

output=$(bash -c "$script" bench "$top/bench/bench_common.sh" false 2>&1)
status=$?
[ "$status" -ne 0 ] || { echo "bench_common: a failing command did not stop the script"; failures=$((failures + 1)); }
case $output in
  *ratio*) echo "bench_common: a ratio was printed for a failing command: $output"; failures=$((failures + 1)) ;;
esac
case $output in
  *"command failed"*) ;;
  *) echo "bench_common: the failure was not reported: $output"; failures=$((failures + 1)) ;;
esac

output=$(bash -c "$script" bench "$top/bench/bench_common.sh" true 2>&1)
[[ $output =~ ^ratio\ [0-9]+\.[0-9]{3}$ ]] || { echo "bench_common: a working run gave: $output"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] && echo "failing commands are never timed"
exit "$failures"
