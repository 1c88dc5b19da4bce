#!/usr/bin/env bash
# Installs what is needed, builds, and starts Vantor32 connected to the
# simulated Tarsel compass. Ctrl+C (or leaving Vantor32) stops both.
#
# Everything the demo writes — the control's registration, the simulator's
# port, Vantor32.INI, logs and captured data — lives in a demo home inside the
# build directory, so a person's own settings are never touched. Set
# VANTOR_CONFIG_HOME and VANTOR_DATA_HOME to use other places, and
# VANTOR_DEMO_PORT to choose the port number (default 1).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
build_dir=$(bash scripts/build.sh | tail -n 1)
bin="$PWD/$build_dir/bin"

for program in tarsel-sim Vantor32; do
  if [ ! -x "$bin/$program" ]; then
    echo "start: $program is not part of this build; nothing to start." >&2
    exit 1
  fi
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "start: no display; run this from a desktop session (or under xvfb-run)." >&2
  exit 1
fi

demo_home="$PWD/$build_dir/demo-home"
export VANTOR_CONFIG_HOME=${VANTOR_CONFIG_HOME:-$demo_home/config}
export VANTOR_DATA_HOME=${VANTOR_DATA_HOME:-$demo_home/data}
mkdir -p "$VANTOR_CONFIG_HOME" "$VANTOR_DATA_HOME"
port=${VANTOR_DEMO_PORT:-1}
case "$port" in
  ''|*[!0-9]*) echo "start: VANTOR_DEMO_PORT must be a port number, not '$port'." >&2; exit 2 ;;
esac

# The compass, turning slowly, on virtual port $port.
sim_out="$VANTOR_DATA_HOME/tarsel-sim.out"
"$bin/tarsel-sim" --port "$port" --motion rotate >"$sim_out" 2>&1 &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  grep -q "registered as port" "$sim_out" 2>/dev/null && break
  if ! kill -0 "$sim" 2>/dev/null; then
    cat "$sim_out" >&2
    echo "start: the compass simulator did not start." >&2
    exit 1
  fi
  sleep 0.1
done
cat "$sim_out"

# The control, so that Vantor32 can create it by its ProgID.
if [ -x "$bin/tarselctl" ]; then
  "$bin/tarselctl" register >/dev/null
else
  echo "start: tarselctl is not part of this build; Vantor32 will report the control as missing." >&2
fi

# The configuration file: the shipped default, pointed at the simulator's
# port, in the user configuration directory (looked in first). The numbered
# texts (Vantor32.RES) are shipped beside the program by the build.
ini="$VANTOR_CONFIG_HOME/Vantor32.INI"
if [ ! -f "$ini" ]; then
  cp interface_program/core/resources/Vantor32.INI "$ini"
fi
# The simulated compass talks at 19200 baud (index 4).
sed -i -e '/^Port=/d' -e '/^BaudIndex=/d' \
  -e "s/^\[Application\][[:space:]]*\$/[Application]\nPort=$port\nBaudIndex=4/" "$ini"
echo "start: Vantor32 uses $ini; logs go to $VANTOR_DATA_HOME/LogFiles."

"$bin/Vantor32"
