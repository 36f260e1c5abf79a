# Runs one libFuzzer target and judges it; sourced by scripts/fuzz.sh (and by its test).

# run_fuzzer NAME FUZZER [ARGUMENT...]: runs FUZZER with the arguments, shows the lines that
# matter (the fuzzer's chatter is hidden; its whole output stays in $FUZZ_LOG_DIR/NAME.log) and
# returns the fuzzer's own status: a crash, leak, timeout or out-of-memory fails.
run_fuzzer() {
  local name=$1 fuzzer=$2 status=0
  shift 2
  local log="${FUZZ_LOG_DIR:-build/fuzz/logs}/$name.log"
  mkdir -p "$(dirname "$log")"
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    "$fuzzer" "$@" >"$log" 2>&1 || status=$?
  grep -E "^(stat::number_of_executed_units|stat::peak_rss|==[0-9]+==ERROR|SUMMARY|INFO: Done|Done )|Test unit written|DEATH|timeout" \
    "$log" || true
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $name found a fault (status $status); its output: $log" >&2
    return 1
  fi
}
