#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a user gets: both programs, the FFmpeg
# module where the installed programs look for it, the manual page, and the desktop entry and icon
# that put Tovarel into the file manager's "Open With" for SWF and FLV files.
# Usage: installed_layout_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/tovarel-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() { echo "installed layout: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/tovarel-cli lib/tovarel/libtovarel-ffmpeg.so share/man/man1/tovarel-cli.1.gz; do
  [ -f "$prefix/$file" ] || fail "missing $file"
done
if [ -f "$build/app/tovarel" ]; then
  [ -x "$prefix/bin/tovarel" ] || fail "missing bin/tovarel"
  entry="$prefix/share/applications/tovarel.desktop"
  [ -f "$entry" ] || fail "missing the desktop entry"
  grep -qx 'Exec=tovarel %F' "$entry" || fail "the desktop entry does not start tovarel with the files"
  mime=$(sed -n 's/^MimeType=//p' "$entry")
  for type in application/vnd.adobe.flash.movie application/x-shockwave-flash video/x-flv; do
    case ";$mime" in *";$type;"*) ;; *) fail "the desktop entry does not offer $type" ;; esac
  done
  grep -qx 'Icon=tovarel' "$entry" || fail "the desktop entry names no icon"
  [ -f "$prefix/share/icons/hicolor/scalable/apps/tovarel.svg" ] || fail "missing the icon"
fi

# The installed command line finds the installed module: converting to WAV decodes MP3 with FFmpeg.
work=$(mktemp -d "${TMPDIR:-/tmp}/tovarel-install-work-XXXXXX")
trap 'rm -rf "$prefix" "$work"' EXIT
env -u TOVAREL_FFMPEG_MODULE "$prefix/bin/tovarel-cli" convert --quiet --to wav --out "$work" "$source/examples/melody.swf" ||
  fail "the installed tovarel-cli could not convert"
[ -s "$work/melody.wav" ] || fail "the installed tovarel-cli wrote no WAV file"
echo "installed layout: ok"
