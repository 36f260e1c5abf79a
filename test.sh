#!/usr/bin/env bash
# Sets up this machine, builds Tovarel and runs every test: once in a normal build (the desktop
# tests once more under valgrind memcheck), the Debian package, once under AddressSanitizer and
# UndefinedBehaviorSanitizer; then every fuzz target for a minute (FUZZ_SECONDS).
# Exits non-zero on any failure.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"

scripts/install-deps.sh
jobs=$(nproc)
# Warnings are errors when CI is set.
werror=$([ -n "${CI:-}" ] && echo ON || echo OFF)

step() { printf '\n== %s\n' "$*"; }

step "build (RelWithDebInfo)"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVAREL_WERROR=$werror --log-level=WARNING
cmake --build build/test
step "tests"
ctest --test-dir build/test --output-on-failure -j "$jobs"

# The sanitizers see only code built with them; memcheck also sees what Qt's own code writes
# (a menu deleted under its own event handler, for example). Qt's regular-expression JIT makes
# code memcheck cannot follow, so it is off for this run.
step "desktop tests under valgrind memcheck"
# (The offscreen platform's notes that it cannot grab the keyboard or raise a window are left out.)
QT_QPA_PLATFORM=offscreen QT_ENABLE_REGEXP_JIT=0 valgrind --quiet --error-exitcode=1 --leak-check=no \
  --suppressions=tests/valgrind/qt.supp --num-callers=30 build/test/tests/gui_tests --gtest_brief=1 2>&1 |
  { grep -v '^This plugin does not support' || true; }

step "Debian package (Release, installed under /usr)"
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DTOVAREL_WERROR=$werror \
  -DTOVAREL_BUILD_TESTS=OFF -DTOVAREL_BUILD_BENCHMARKS=OFF --log-level=WARNING
rm -f build/package/tovarel_*.deb
cmake --build build/package --target package
tests/install/debian_package_test.sh build/package "$top"

step "build (AddressSanitizer + UndefinedBehaviorSanitizer)"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVAREL_SANITIZE=ON -DTOVAREL_WERROR=$werror \
  -DTOVAREL_BUILD_BENCHMARKS=OFF --log-level=WARNING
cmake --build build/sanitize
step "tests under sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

step "fuzzing, ${FUZZ_SECONDS:-60} s per target"
scripts/fuzz.sh "${FUZZ_SECONDS:-60}"

step "all tests passed"
