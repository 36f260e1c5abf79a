#!/usr/bin/env bash
# Checks the Debian package a build made, without installing it: what it holds (and nothing of
# the build tree or the tests), the dependencies dpkg-shlibdeps found, the validators of the
# desktop entry, the AppStream metainfo and the package, and the programs run from the package
# unpacked into a temporary root.
# Usage: debian_package_test.sh PACKAGE_BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
fail() { echo "debian package: $*" >&2; exit 1; }

shopt -s nullglob
packages=("$build"/tovarel_*.deb)
[ ${#packages[@]} -eq 1 ] || fail "expected one tovarel_<version>_<arch>.deb in $build, found ${#packages[@]}"
deb=${packages[0]}
arch=$(dpkg --print-architecture)
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "tovarel_${version}_${arch}.deb" ] || fail "badly named: $(basename "$deb")"
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

# What it holds: exactly these files.
expected=$(sort <<LIST
./usr/bin/tovarel
./usr/bin/tovarel-cli
./usr/lib/$triplet/tovarel/libtovarel-ffmpeg.so
./usr/share/applications/tovarel.desktop
./usr/share/doc/tovarel/changelog.gz
./usr/share/doc/tovarel/copyright
./usr/share/icons/hicolor/128x128/apps/tovarel.png
./usr/share/icons/hicolor/16x16/apps/tovarel.png
./usr/share/icons/hicolor/24x24/apps/tovarel.png
./usr/share/icons/hicolor/256x256/apps/tovarel.png
./usr/share/icons/hicolor/32x32/apps/tovarel.png
./usr/share/icons/hicolor/48x48/apps/tovarel.png
./usr/share/icons/hicolor/64x64/apps/tovarel.png
./usr/share/icons/hicolor/scalable/apps/tovarel.svg
./usr/share/man/man1/tovarel-cli.1.gz
./usr/share/man/man1/tovarel.1.gz
./usr/share/metainfo/io.github.quenvia.Tovarel.metainfo.xml
LIST
)
held=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
if [ "$held" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$held") >&2 || true
  fail "the package does not hold what it should (< missing, > not expected)"
fi

# Dependencies: found from the binaries, each library's runtime package, no development package.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libc6 libqt6widgets6 libqt6multimedia6 libavcodec59 libavformat59 libmp3lame0 libarchive13 qt6-qpa-plugins; do
  case "$depends" in *"$needed"*) ;; *) fail "Depends lacks $needed: $depends" ;; esac
done
case "$depends" in *-dev*) fail "Depends names a development package: $depends" ;; esac

root=$(mktemp -d "${TMPDIR:-/tmp}/tovarel-package-XXXXXX")
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

# The validators.
desktop-file-validate "$root/usr/share/applications/tovarel.desktop" || fail "desktop-file-validate refused the entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.quenvia.Tovarel.metainfo.xml" ||
  fail "appstreamcli refused the metainfo"
lintian_out=$(lintian --allow-root "$deb" 2>&1 || true)
echo "$lintian_out" | grep -E '^[WE]: ' || true
if echo "$lintian_out" | grep -q '^E: '; then
  fail "lintian reports errors"
fi

# The programs, run from the unpacked package: they find their module beside them.
work="$root/work"
mkdir -p "$work/home"
cli="$root/usr/bin/tovarel-cli"
"$cli" --version | grep -qx "tovarel-cli $version" || fail "tovarel-cli --version: $("$cli" --version)"
env -u TOVAREL_FFMPEG_MODULE "$cli" convert --quiet --to wav --out "$work" "$source/examples/melody.swf" ||
  fail "the packaged tovarel-cli could not convert"
[ -s "$work/melody.wav" ] || fail "the packaged tovarel-cli wrote no WAV file"

# The desktop program starts (offscreen, with a home of its own) and ends when told to.
env -u TOVAREL_FFMPEG_MODULE HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=offscreen \
  "$root/usr/bin/tovarel" "$source/examples/melody.swf" >"$work/gui.log" 2>&1 &
gui=$!
sleep 3
kill -0 "$gui" 2>/dev/null || { cat "$work/gui.log" >&2; fail "the packaged tovarel did not stay running"; }
# Its settings are written once its window is up: a program stuck on a failure message has none.
grep -qx 'FirstRun=0' "$work/home/.config/Quenvia/Tovarel.conf" 2>/dev/null ||
  { kill "$gui"; cat "$work/gui.log" >&2; fail "the packaged tovarel did not open its window"; }
kill -TERM "$gui"
wait "$gui" || true
kill -0 "$gui" 2>/dev/null && fail "the packaged tovarel did not end"
echo "debian package: ok ($(basename "$deb"), $(du -k "$deb" | cut -f1) KiB)"
