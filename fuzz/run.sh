#!/usr/bin/env bash
# Runs every fuzz target in $1 for $2 seconds on a scratch copy of its seeds.
set -euo pipefail
bin_dir="$1"; seconds="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
shopt -s nullglob
found=0
for target in "$bin_dir"/*_fuzz; do
  name="$(basename "$target")"
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  [ -d "$here/corpus/$name" ] && cp -r "$here/corpus/$name/." "$work/"
  echo "fuzz: $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work" 2>"$work.log" || { tail -50 "$work.log"; exit 1; }
  grep -E "stat::number_of_executed_units|Done" "$work.log" | tail -2
  rm -rf "$work" "$work.log"; trap - EXIT
  found=$((found + 1))
done
[ "$found" -gt 0 ] || { echo "fuzz: no targets in $bin_dir" >&2; exit 1; }
