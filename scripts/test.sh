#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test headless.
# Usage: scripts/test.sh [--sanitize] [extra ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

build_args=()
ctest_args=()
for arg in "$@"; do
  case "$arg" in
    --sanitize) build_args+=(--sanitize) ;;
    *) ctest_args+=("$arg") ;;
  esac
done

bash scripts/install-deps.sh
build_dir=$(bash scripts/build.sh "${build_args[@]}" | tail -n 1)

export QT_QPA_PLATFORM=offscreen
# Tests never touch a person's real settings or serial port map.
sandbox="$PWD/$build_dir/test-home"
mkdir -p "$sandbox"
export VANTOR_CONFIG_HOME="$sandbox/config" VANTOR_DATA_HOME="$sandbox/data"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" "${ctest_args[@]}"
