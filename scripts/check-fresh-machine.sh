#!/usr/bin/env bash
# Proves that the README's two set-up commands work on a fresh Debian 12
# machine: builds a minimal Debian 12 root (mmdebstrap, variant apt, plus git
# and ca-certificates), clones this checkout's committed HEAD into it, runs
# README command 2 (`bash scripts/test.sh`), then README command 1
# (`bash scripts/start.sh`) under xvfb-run and checks that Vantor32 is still
# running and connected to the simulated compass 40 seconds later.
#
# Usage: scripts/check-fresh-machine.sh [--refresh-base] [--keep] [--rev REV]
#   --refresh-base  build the base root anew instead of using the cached one
#   --keep          keep the root afterwards (its path is printed)
#   --rev REV       check REV instead of HEAD
#
# Runs as root (it makes a root file system and mounts into it). Takes
# several minutes: the whole suite is built inside without ccache. The base
# root and the downloaded packages are cached in $VANTOR_FRESH_CACHE
# (default /var/cache/vantor-fresh-machine); one check runs at a time.
# See docs/installation.md.
set -euo pipefail

self=check-fresh-machine
repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${VANTOR_FRESH_CACHE:-/var/cache/vantor-fresh-machine}
suite=bookworm
refresh=0
keep=0
rev=HEAD
while [ $# -gt 0 ]; do
  case "$1" in
    --refresh-base) refresh=1 ;;
    --keep) keep=1 ;;
    --rev) rev=${2:?--rev needs a revision}; shift ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "$self: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

started=$(date +%s)
log=$cache/last-run.log
verdict() {  # verdict PASS|FAIL text
  local minutes
  minutes=$(awk -v s=$(( $(date +%s) - started )) 'BEGIN { printf "%.1f", s / 60 }')
  echo "$self: $1: $2 (${minutes} min; log: $log)"
}
fail() {
  if [ -f "$log" ]; then
    echo "---- last lines of $log ----"
    tail -n 40 "$log"
    echo "----"
  fi
  verdict FAIL "$*"
  exit 1
}
step() { echo "$self: $(date +%T) $*"; }

[ "$(id -u)" -eq 0 ] || { echo "$self: run as root (it builds and mounts a root file system)." >&2; exit 2; }
mkdir -p "$cache/apt-archives/partial"
exec 9>"$cache/.lock"
flock -n 9 || { echo "$self: another check is running (lock: $cache/.lock)" >&2; exit 2; }
: >"$log"

sha=$(git -C "$repo" rev-parse --verify "$rev^{commit}") || fail "no revision $rev in $repo"
if [ "$rev" = HEAD ] && [ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]; then
  step "note: uncommitted changes in $repo are not part of the check (it clones $sha)"
fi

# The base root: Debian 12 with apt, git and ca-certificates, nothing else.
# The package sources are the host's own.
base=$cache/$suite-apt-base.tar
if [ "$refresh" -eq 1 ] || [ ! -s "$base" ]; then
  if ! command -v mmdebstrap >/dev/null; then
    step "installing mmdebstrap on this machine"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends mmdebstrap >>"$log" 2>&1 ||
      { apt-get update -q >>"$log" 2>&1 &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends mmdebstrap >>"$log" 2>&1; } ||
      fail "cannot install mmdebstrap"
  fi
  sources=/etc/apt/sources.list.d/debian.sources
  [ -s "$sources" ] || sources=/etc/apt/sources.list
  step "making the base root ($suite, variant apt) in $base"
  mmdebstrap --variant=apt --include=git,ca-certificates "$suite" "$base.new" "$sources" \
    </dev/null >>"$log" 2>&1 || fail "mmdebstrap could not make the base root"
  mv "$base.new" "$base"
fi

root=$(mktemp -d "$cache/root.XXXXXX")
cleanup() {
  if [ "$keep" -eq 1 ]; then
    echo "$self: the root is kept in $root"
  else
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT
tar -xf "$base" -C "$root" || fail "cannot unpack $base"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

step "cloning $sha into the root"
git clone -q --no-local "$repo" "$root/root/vantor" >>"$log" 2>&1 || fail "cannot clone $repo"
git -C "$root/root/vantor" checkout -q --detach "$sha" >>"$log" 2>&1 || fail "cannot check out $sha"

# What runs inside: the README's commands as a new user types them, then the
# check that Vantor32 stays up and connected.
cat >"$root/root/fresh-check-inside.sh" <<'INSIDE'
#!/bin/bash
set -uo pipefail
export HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
cd /root/vantor

say() { echo "inside: $(date +%T) $*"; }
procs_named() {  # PIDs whose command name is $1
  local d
  for d in /proc/[0-9]*; do
    [ "$(cat "$d/comm" 2>/dev/null)" = "$1" ] && echo "${d#/proc/}"
  done
  return 0
}

say "README command 2: bash scripts/test.sh"
if ! bash scripts/test.sh; then
  echo "RESULT: command 2 (bash scripts/test.sh) failed"
  exit 1
fi
say "command 2 passed"

say "README command 1: bash scripts/start.sh under xvfb-run"
start_log=/root/start.log
xvfb-run -a -s "-screen 0 1280x1024x24" bash scripts/start.sh >"$start_log" 2>&1 &
starter=$!
vantor=
for _ in $(seq 1 600); do
  vantor=$(procs_named Vantor32 | head -n 1)
  [ -n "$vantor" ] && break
  kill -0 "$starter" 2>/dev/null || break
  sleep 0.5
done
if [ -z "$vantor" ]; then
  cat "$start_log"
  echo "RESULT: command 1 (bash scripts/start.sh) ended or hung before Vantor32 started"
  exit 1
fi
say "Vantor32 started (pid $vantor); waiting 40 s"
sleep 40
cat "$start_log"

result=ok
device=$(sed -n 's/^tarsel-sim: Tarsel compass on \([^,]*\), registered as port.*/\1/p' "$start_log" | head -n 1)
log=$(ls -t /root/vantor/build/demo-home/data/LogFiles/Vantor32-*.log 2>/dev/null | head -n 1)
if ! kill -0 "$vantor" 2>/dev/null; then
  echo "RESULT: Vantor32 is no longer running 40 s after it started"
  result=fail
elif [ -z "$device" ]; then
  echo "RESULT: the simulator did not say which device it is on"
  result=fail
elif ! ls -l "/proc/$vantor/fd" 2>/dev/null | grep -q -- "-> $device\$"; then
  echo "RESULT: Vantor32 runs but does not hold the simulator's port $device open"
  result=fail
elif [ -z "$log" ] || ! grep -q "Recv:.*#!Tarsel" "$log"; then
  echo "RESULT: Vantor32 holds the port, but its communication log shows no reply from the compass"
  result=fail
else
  echo "RESULT: ok: Vantor32 (pid $vantor) is running and connected to the simulated compass on $device"
fi
[ -n "$log" ] && { say "communication log $log:"; head -n 12 "$log"; }
kill -TERM "$vantor" 2>/dev/null
wait "$starter" 2>/dev/null
[ "$result" = ok ]
INSIDE

# Everything inside runs in its own mount and PID namespaces, so the mounts
# and every process started inside go away with it, even on Ctrl+C.
step "running README command 2 and then command 1 inside the root (this takes a while)"
set +e
unshare --mount --pid --fork --propagation private /bin/bash -c '
  set -e
  root=$1 archives=$2
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  mount -t proc proc "$root/proc"
  mount --bind "$archives" "$root/var/cache/apt/archives"
  exec chroot "$root" /bin/bash /root/fresh-check-inside.sh
' inside "$root" "$cache/apt-archives" >>"$log" 2>&1
status=$?
set -e

result=$(grep '^RESULT: ' "$log" | tail -n 1 | sed 's/^RESULT: //')
if [ "$status" -ne 0 ]; then
  fail "${result:-the check inside the root failed (exit status $status)}"
fi
tests=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1)
verdict PASS "on a fresh Debian 12 root, command 2 passed (${tests:-tests passed}) and command 1 ran: ${result#ok: }"
