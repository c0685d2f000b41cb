#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running, testing and
# benchmarking need. Quick when everything is present; needs root otherwise.
set -euo pipefail

packages=(
  cmake make g++ clang libclang-rt-14-dev pkg-config git
  libsdl2-dev libgl-dev libgl1-mesa-dri
  libpng-dev libjpeg62-turbo-dev zlib1g-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool libx11-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}" >&2
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: run as root to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
