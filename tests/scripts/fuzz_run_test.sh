#!/usr/bin/env bash
# The fuzzing script's judgement: a target that crashes, leaks or times out must fail the run,
# whatever the filter of its output does; a clean one must pass. Fake fuzzers stand in for real ones.
set -uo pipefail
top=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export FUZZ_LOG_DIR="$work/logs"
# shellcheck source=scripts/fuzz_run.sh
. "$top/scripts/fuzz_run.sh"

fake() { # fake NAME STATUS OUTPUT-LINE
  printf '#!/bin/sh\necho "%s"\necho "INFO: lots of chatter"\nexit %s\n' "$3" "$2" >"$work/$1"
  chmod +x "$work/$1"
}
fake clean 0 "Done 1000 runs in 60 second(s)"
fake crash 1 "==4242==ERROR: AddressSanitizer: heap-buffer-overflow"
fake leak 1 "==4242==ERROR: LeakSanitizer: detected memory leaks"
fake timeout 70 "==4242== ERROR: libFuzzer: timeout after 20 seconds"
fake silent 77 "nothing the filter shows"

failures=0
expect() { # expect NAME WANTED-STATUS
  local status=0
  run_fuzzer "$1" "$work/$1" -max_total_time=1 >"$work/$1.out" 2>&1 || status=$?
  if { [ "$2" = pass ] && [ "$status" -ne 0 ]; } || { [ "$2" = fail ] && [ "$status" -eq 0 ]; }; then
    echo "fuzz_run: the $1 fuzzer should $2, it returned $status"
    failures=$((failures + 1))
  fi
  grep -q "chatter" "$work/$1.out" && { echo "fuzz_run: the chatter of $1 was shown"; failures=$((failures + 1)); }
  [ -s "$FUZZ_LOG_DIR/$1.log" ] || { echo "fuzz_run: no log kept for $1"; failures=$((failures + 1)); }
}
expect clean pass
expect crash fail
expect leak fail
expect timeout fail
expect silent fail

[ "$failures" -eq 0 ] && echo "every fuzzer status is judged right"
exit "$failures"
