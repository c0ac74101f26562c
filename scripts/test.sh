#!/usr/bin/env bash
# The one test command. Installs what it needs, checks the format (when the tree has a
# .clang-format), then builds and runs, side by side:
#   build/       g++, warnings as errors: every test;
#   build-asan/  clang with ASan and UBSan, halting on the first report, warnings as errors:
#                every test, and each fuzz target of tests/fuzz for a minute (the fuzz.* tests).
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/setup.sh
vd_install_packages
vd_install_locale

if [ -f .clang-format ]; then
  bash scripts/format.sh --check
  echo "format: clean"
fi

jobs=$(nproc)
# Both builds optimise lightly and carry no debug information beyond the sanitizers' line
# tables: most of the time of a run is compiling.
flags="-O1 -DNDEBUG"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="$flags" \
  -DCMAKE_CXX_FLAGS_RELEASE="$flags"
cmake -S . -B build-asan -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVD_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="$flags -gline-tables-only" \
  -DCMAKE_CXX_FLAGS_RELEASE="$flags -gline-tables-only"

# Each line of a stage's output carries the stage's name; the stage's status is its command's.
tagged() {
  local tag=$1
  shift
  "$@" 2>&1 | sed -u "s/^/[$tag] /"
}

(
  tagged plain cmake --build build -j "$jobs"
  tagged plain ctest --test-dir build --output-on-failure -j "$jobs"
) &
plain=$!
(
  export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1
  export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1
  tagged asan cmake --build build-asan -j "$jobs"
  tagged asan ctest --test-dir build-asan --output-on-failure -j "$jobs"
) &
asan=$!

failed=()
wait "$plain" || failed+=("build/ (g++)")
wait "$asan" || failed+=("build-asan/ (clang, ASan and UBSan, fuzz targets)")
if ((${#failed[@]})); then
  printf 'test.sh: failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "test.sh: both builds and all their tests passed"
