#!/usr/bin/env bash
# An installed tree works from its own place: installs this build into a
# temporary prefix and runs the programs from there, with a machine-wide
# registration made as the package makes it, a private home, and the
# simulated compass.
# Usage: installed_tree_test.sh BUILD_DIR CMAKE
set -uo pipefail
build=$1 cmake=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/vantor-installed.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }
# wait_for SECONDS COMMAND...: polls COMMAND until it succeeds.
wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.2
  done
}

prefix=$work/prefix
if ! "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install into $prefix"
  exit 1
fi
prefix=$(cd "$prefix" && pwd -P)

# The layout.
for f in bin/Vantor32 bin/tarselctl bin/tarsel-sim bin/nav-module-sim bin/wendry-sim bin/mirrak-sim \
         lib/vantor/libTarsel.so share/vantor/Vantor32.RES share/vantor/Vantor32.INI share/vantor/WMM2025.COF \
         share/vantor/Vantor32.qch share/vantor/WendryDemo.qch share/vantor/MirrakDemo.qch share/vantor/Orbisk.qch \
         share/applications/vantor32.desktop share/icons/hicolor/scalable/apps/vantor32.svg \
         share/doc/vantor-suite/README.md; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
for program in WendryDemo MirrakDemo Orbisk; do
  entry=$(echo "$program" | tr 'A-Z' 'a-z')
  if [ -e "$prefix/bin/$program" ]; then
    [ -e "$prefix/share/applications/$entry.desktop" ] || fail "$program has no menu entry"
  else
    [ ! -e "$prefix/share/applications/$entry.desktop" ] || fail "a menu entry for $program, which is not installed"
  fi
done
grep -q "usermod -aG dialout" "$prefix/share/doc/vantor-suite/README.md" ||
  fail "the installed README does not say how to join the serial port group"
# Nothing installed may look for libraries in the build tree.
for f in "$prefix"/bin/* "$prefix"/lib/vantor/*.so; do
  if readelf -d "$f" 2>/dev/null | grep -E 'R(UN)?PATH' | grep -q "$build"; then
    fail "$f looks for libraries in the build tree"
  fi
done

# Everything from here on runs the installed programs, never the build's.
export VANTOR_CONFIG_HOME=$work/home/config VANTOR_DATA_HOME=$work/home/data
export VANTOR_SYSTEM_CONFIG_DIRS=$prefix/etc/xdg/vantor
export QT_QPA_PLATFORM=offscreen
mkdir -p "$VANTOR_CONFIG_HOME" "$VANTOR_DATA_HOME"
bin=$prefix/bin

if "$bin/tarselctl" --help >"$work/help.out" 2>&1 && grep -q "register" "$work/help.out"; then
  ok "tarselctl --help"
else
  cat "$work/help.out"; fail "tarselctl --help"
fi

# The machine-wide registration, made as the package's postinst makes it
# (tarselctl's default library: the one installed with it).
if VANTOR_CONFIG_HOME=$VANTOR_SYSTEM_CONFIG_DIRS "$bin/tarselctl" register >"$work/register.out" 2>&1 &&
   grep -q "$prefix/lib/vantor/libTarsel.so" "$VANTOR_SYSTEM_CONFIG_DIRS/registry.ini"; then
  ok "tarselctl register finds the installed control library"
else
  cat "$work/register.out"; fail "tarselctl register into the machine-wide directory"
fi
[ ! -e "$VANTOR_CONFIG_HOME/registry.ini" ] || fail "the machine-wide registration wrote into the user's home"

# The magnetic model of the navigation module simulator.
"$bin/nav-module-sim" --port 0 >"$work/nav.out" 2>&1 &
nav=$!; pids+=("$nav")
if wait_for 10 grep -q "navigation module" "$work/nav.out" && ! grep -q "magnetic model" "$work/nav.out"; then
  ok "nav-module-sim reads the installed magnetic model coefficients"
else
  cat "$work/nav.out"; fail "nav-module-sim and the installed magnetic model"
fi
kill "$nav" 2>/dev/null

# Vantor32 from the prefix, with the shipped default configuration pointed
# at the simulated compass: it reads its numbered texts (required at start)
# and the configuration from share/vantor, creates the control from the
# machine-wide registration, and talks to the compass.
"$bin/tarsel-sim" --port 1 --motion rotate >"$work/sim.out" 2>&1 &
pids+=($!)
wait_for 10 grep -q "registered as port" "$work/sim.out" || { cat "$work/sim.out"; fail "tarsel-sim did not start"; }
ini=$prefix/share/vantor/Vantor32.INI
sed -i -e "s/^\[Application\][[:space:]]*\$/[Application]\nPort=1\nBaudIndex=4/" "$ini"
"$bin/Vantor32" >"$work/vantor.out" 2>&1 &
vantor=$!; pids+=("$vantor")
replied() { grep -qs "Recv:.*#!Tarsel" "$VANTOR_DATA_HOME"/LogFiles/Vantor32-*.log; }
if wait_for 30 replied && kill -0 "$vantor" 2>/dev/null; then
  ok "Vantor32 from the prefix started and talks to the compass"
else
  cat "$work/vantor.out" "$VANTOR_DATA_HOME"/LogFiles/Vantor32-*.log 2>/dev/null
  fail "Vantor32 from the prefix did not connect to the simulated compass"
fi
[ ! -e "$VANTOR_CONFIG_HOME/Vantor32.INI" ] || fail "Vantor32 used a configuration other than the shipped one"

[ "$failures" -eq 0 ]
