#!/usr/bin/env bash
# Builds everything and runs every test: the unit and display tests, the unit
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and each
# fuzz target for a bounded time. Needs no display: display tests start Xvfb.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"

jobs="$(nproc)"
fuzz_seconds="${FUZZ_SECONDS:-20}"

echo "== build and test (RelWithDebInfo)"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO_WERROR=ON >/dev/null
cmake --build "$root/build/release" -j "$jobs"
ctest --test-dir "$root/build/release" --output-on-failure -j "$jobs"

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$root" -B "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DDEMO_WERROR=ON -DDEMO_SANITIZE=ON \
  -DDEMO_BENCH=OFF >/dev/null
cmake --build "$root/build/asan" -j "$jobs"
ctest --test-dir "$root/build/asan" --output-on-failure -j "$jobs" -L unit

echo "== fuzz targets, ${fuzz_seconds} s each"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDEMO_FUZZ=ON -DDEMO_TESTS=OFF -DDEMO_BENCH=OFF >/dev/null
cmake --build "$root/build/fuzz" -j "$jobs"
"$root/fuzz/run.sh" "$root/build/fuzz/fuzz" "$fuzz_seconds"
