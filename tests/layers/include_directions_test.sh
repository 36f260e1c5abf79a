#!/usr/bin/env bash
# Checks that every folder includes only from the layers below it (and itself), and that the
# engine includes no Qt. The build's include views enforce the same; this names the offender.
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$top"

engine="core platform swf flv audio script engine"
declare -A allowed=(
  [platform]="platform"
  [core]="core platform"
  [audio]="audio core platform"
  [script]="script core platform"
  [swf]="swf script audio core platform"
  [flv]="flv audio core platform"
  [engine]="engine swf flv audio script core platform"
  [cli]="cli $engine"
  [ui]="ui"
  [tools]="tools ui $engine"
  [app]="app tools ui $engine"
)

failures=0
for folder in "${!allowed[@]}"; do
  while IFS=: read -r file line text; do
    included=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^/"]+)\/.*/\1/' <<<"$text")
    [ "$included" = "$text" ] && continue # a file of the same folder, named without its folder
    if ! grep -qw -- "$included" <<<"${allowed[$folder]}"; then
      echo "$file:$line: $folder/ may not include from $included/: $text"
      failures=$((failures + 1))
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$folder" --include='*.h' --include='*.cpp' || true)
done

for folder in $engine; do
  if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+<Q' "$folder" --include='*.h' --include='*.cpp'; then
    echo "the engine ($folder/) includes Qt"
    failures=$((failures + 1))
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "$failures include(s) against the layer directions"
  exit 1
fi
echo "every include follows the layer directions"
