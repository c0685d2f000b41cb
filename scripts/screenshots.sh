#!/usr/bin/env bash
# Builds the demo, runs it in a private X server (Xvfb, software OpenGL) and
# saves one screenshot per scene as docs/scene1.png ... docs/scene4.png, then
# ends it with Escape. Needs no display. Usage: scripts/screenshots.sh [OUTDIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(mkdir -p "${1:-$root/docs}" && cd "${1:-$root/docs}" && pwd)"
build="$root/build/release"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target tiledemo capture_window >/dev/null

if [ "${SCREENSHOTS_IN_XVFB:-}" != 1 ]; then
  export SCREENSHOTS_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$out"
fi

export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
"$build/demo/tiledemo" &
demo=$!
trap 'kill "$demo" 2>/dev/null || true' EXIT

window=""
for _ in $(seq 100); do
  window="$(xdotool search --onlyvisible --name '^Vantorel Application$' 2>/dev/null | head -n 1)" || true
  [ -n "$window" ] && break
  kill -0 "$demo" 2>/dev/null || { echo "screenshots.sh: the demo ended before its window showed" >&2; exit 1; }
  sleep 0.1
done
[ -n "$window" ] || { echo "screenshots.sh: no demo window after 10 s" >&2; exit 1; }
xdotool windowfocus --sync "$window"

for scene in 1 2 3 4; do
  sleep 1.2  # let the scene run a little
  "$build/tools/capture_window" "$window" "$out/scene$scene.png"
  echo "screenshots.sh: $out/scene$scene.png"
  xdotool key space
done

# Escape must be down when the demo tests it after a frame: hold it a while.
xdotool keydown Escape
sleep 0.3
xdotool keyup Escape 2>/dev/null || true
trap - EXIT
status=0
wait "$demo" || status=$?
[ "$status" -eq 0 ] || { echo "screenshots.sh: the demo ended with exit code $status" >&2; exit 1; }
