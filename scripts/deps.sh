#!/usr/bin/env bash
# Installs the Debian packages that building, testing and playing need, when any is missing.
# Runs apt-get update once, and only when something has to be installed. Needs root or sudo.
set -euo pipefail

packages=(
  cmake g++ make pkg-config            # the build
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev   # window, images, fonts
  libpng-dev                           # decoding pictures
  fonts-dejavu-core                    # the game's font is copied from it at build time
  libgtest-dev libgmock-dev googletest # tests
  libbenchmark-dev                     # benchmarks
  xvfb xauth xdotool imagemagick       # the window smoke test: virtual display, clicks, screenshots
  valgrind                             # the memory check of a headless game
  clang libclang-rt-14-dev             # the fuzz build: clang and its libFuzzer runtime
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
