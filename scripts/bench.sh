#!/usr/bin/env bash
# Builds the benchmarks and runs them all (or those named as arguments).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build/release" -j "$(nproc)"
names=("$@")
[ ${#names[@]} -gt 0 ] || mapfile -t names < <(cd "$root/build/release/bench" && ls -1 *_bench)
for name in "${names[@]}"; do
  echo "== $name"
  "$root/build/release/bench/$name"
done
