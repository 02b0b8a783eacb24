#!/usr/bin/env bash
# Installs what is missing (Debian 12, through scripts/deps.sh), builds the game and opens its
# window at the splash screen. Needs a display (X11 or Wayland).
# Usage: scripts/play.sh [build-dir]   (default: build). Extra CMake options via CMAKE_ARGS.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
scripts/deps.sh
# shellcheck disable=SC2086
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_ARGS:-}
cmake --build "$build" -j"$(nproc)" --target spindora
exec "$build/bin/spindora"
