#!/usr/bin/env bash
# Installs what is needed, builds, and starts Vantor32 connected to the
# simulated compass on virtual port 1. Ctrl+C (or closing Vantor32) stops both.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
build_dir=$(bash scripts/build.sh | tail -n 1)
bin="$PWD/$build_dir/bin"

if [ ! -x "$bin/tarsel-sim" ]; then
  echo "start: the compass simulator (tarsel-sim) is not part of this build yet; nothing to start." >&2
  exit 1
fi

port=${VANTOR_DEMO_PORT:-1}
"$bin/tarsel-sim" --port "$port" --motion rotate &
sim=$!
trap 'kill "$sim" 2>/dev/null || true' EXIT

# Vantor32 creates the compass control by its ProgID: register the one just built.
if [ -x "$bin/tarselctl" ]; then
  "$bin/tarselctl" register >/dev/null
fi

if [ ! -x "$bin/Vantor32" ]; then
  echo "start: Vantor32 is not part of this build yet; the compass simulator runs on port $port (Ctrl+C stops it)." >&2
  wait "$sim"
  exit 0
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "start: no display; run this from a desktop session (or under xvfb-run)." >&2
  exit 1
fi
"$bin/Vantor32"
