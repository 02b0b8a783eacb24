#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite.
# Usage: scripts/test.sh [build-dir]   (default: build). Extra CMake options via CMAKE_ARGS.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
scripts/deps.sh
# shellcheck disable=SC2086
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_ARGS:-}
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
