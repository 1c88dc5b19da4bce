#!/usr/bin/env bash
# Configures and builds the suite. Usage: scripts/build.sh [--sanitize]
# Build output goes to stderr; the build directory is printed on stdout.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build
cmake_args=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
for arg in "$@"; do
  case "$arg" in
    --sanitize) build_dir=build-asan; cmake_args+=(-DSUITE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
    *) echo "build.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done

cmake -S . -B "$build_dir" "${cmake_args[@]}" >&2
cmake --build "$build_dir" -j "$(nproc)" >&2
echo "$build_dir"
