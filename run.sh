#!/usr/bin/env bash
# Sets up this machine, builds Tovarel (Release) and runs it on the given paths, or on the demo
# movies in examples/ when none are given.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)

"$top/scripts/install-deps.sh"
build="$top/build/release"
log="$top/build/run-build.log"
mkdir -p "$top/build"
if ! { cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release --log-level=WARNING &&
       cmake --build "$build" --target tovarel-cli; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "run.sh: the build failed (log: $log)" >&2
  exit 1
fi

if [ $# -eq 0 ]; then
  set -- "$top"/examples/*.swf
fi
exec "$build/cli/tovarel-cli" info "$@"
