#!/usr/bin/env bash
# Builds the demo and runs it on this machine's display.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build/release" -j "$(nproc)" --target tiledemo
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "demo.sh: no display here (DISPLAY is not set), so the window can't be shown." >&2
  echo "demo.sh: scripts/screenshots.sh runs the demo under Xvfb and saves one picture per scene." >&2
  exit 1
fi
exec "$root/build/release/demo/tiledemo"
