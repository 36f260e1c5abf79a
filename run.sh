#!/usr/bin/env bash
# Sets up this machine, builds Tovarel (Release) and starts the desktop program on the given SWF
# and FLV files and folders. Without a display it says so and converts them with tovarel-cli
# instead (the demo movies in examples/ when no paths are given, written to build/examples-out).
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)

"$top/scripts/install-deps.sh"
build="$top/build/release"
log="$top/build/run-configure.log"
mkdir -p "$top/build"
if ! cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release --log-level=WARNING >"$log" 2>&1; then
  cat "$log" >&2
  echo "run.sh: configuring the build failed (log: $log)" >&2
  exit 1
fi
# The build shows its progress (Ninja's counter of steps); the first one takes a few minutes.
if ninja -C "$build" -n tovarel tovarel-cli 2>/dev/null | grep -q '^\['; then
  echo "run.sh: building Tovarel in $build" >&2
fi
if ! cmake --build "$build" --target tovarel tovarel-cli >&2; then
  echo "run.sh: the build failed" >&2
  exit 1
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/app/tovarel" "$@"
fi

echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the desktop program cannot start;" \
     "converting with tovarel-cli instead." >&2
if [ $# -eq 0 ]; then
  rm -rf "$top/build/examples-out" # made by an earlier run of this script
  exec "$build/cli/tovarel-cli" convert --out "$top/build/examples-out" "$top/examples"
fi
exec "$build/cli/tovarel-cli" convert "$@"
