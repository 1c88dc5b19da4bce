#!/usr/bin/env bash
# Proves the Debian package as a user meets it: on a fresh Debian 12 root
# (the base root of check-fresh-machine.sh, nothing of the suite's build
# installed) it runs `apt-get install ./vantor-suite_*.deb`, checks that every
# shared library the programs need came with it and that the Tarsel control
# is registered for every user, then a new user with no settings of any kind
# starts the simulated compass and Vantor32 by its menu entry's command line
# under xvfb-run, accepts the connection dialog's offer (port 1) and must
# stay connected; finally the package is purged and nothing of the suite may
# be left on the machine.
#
# Usage: scripts/check-package.sh [--keep] [DEB]
#   DEB     the package to check (default: made now with cpack in build/)
#   --keep  keep the root afterwards (its path is printed)
#
# Runs as root. Takes a few minutes (no build). The base root is shared with
# check-fresh-machine.sh in $VANTOR_FRESH_CACHE (default
# /var/cache/vantor-fresh-machine). See docs/installation.md.
set -euo pipefail

self=check-package
repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${VANTOR_FRESH_CACHE:-/var/cache/vantor-fresh-machine}
suite=bookworm
keep=0
deb=
while [ $# -gt 0 ]; do
  case "$1" in
    --keep) keep=1 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "$self: unknown option $1" >&2; exit 2 ;;
    *) deb=$1 ;;
  esac
  shift
done

started=$(date +%s)
log=$cache/last-package-check.log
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

[ "$(id -u)" -eq 0 ] || { echo "$self: run as root (it unpacks and mounts a root file system)." >&2; exit 2; }
# Its own archive cache: a fresh-machine check may be using the other one.
mkdir -p "$cache/package-archives/partial"
exec 9>"$cache/.package-lock"
flock -n 9 || { echo "$self: another package check is running (lock: $cache/.package-lock)" >&2; exit 2; }
: >"$log"

if [ -z "$deb" ]; then
  [ -f "$repo/build/CPackConfig.cmake" ] || fail "no build in $repo/build (run bash scripts/build.sh) and no DEB given"
  step "making the package: cpack -G DEB in $repo/build"
  (cd "$repo/build" && rm -f vantor-suite_*.deb && cpack -G DEB) >>"$log" 2>&1 || fail "cpack -G DEB failed"
  deb=$(ls "$repo"/build/vantor-suite_*.deb 2>/dev/null | head -n 1)
fi
[ -f "$deb" ] || fail "no package ${deb:-vantor-suite_*.deb}"
deb=$(realpath "$deb")
[ "$(dpkg-deb --field "$deb" Package 2>/dev/null)" = vantor-suite ] || fail "$deb is not the vantor-suite package"

base=$cache/$suite-apt-base.tar
[ -s "$base" ] || fail "no base root $base yet; scripts/check-fresh-machine.sh makes it"

root=$(mktemp -d "$cache/package-root.XXXXXX")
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
# Readable by apt's unprivileged download user, as in any /tmp.
install -m 0644 "$deb" "$root/tmp/"
step "checking $(basename "$deb") on a fresh Debian 12 root"

cat >"$root/root/package-check-inside.sh" <<'INSIDE'
#!/bin/bash
set -uo pipefail
export HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive
say() { echo "inside: $(date +%T) $*"; }
fail() { echo "RESULT: $*"; exit 1; }
# Every path outside what changes anyway (kernel file systems, homes,
# caches, logs, apt's and dpkg's own records).
snapshot() {
  find / -xdev \( -path /proc -o -path /dev -o -path /sys -o -path /run -o -path /tmp -o -path /root \
    -o -path /home -o -path /var/cache -o -path /var/log -o -path /var/lib/apt -o -path /var/lib/dpkg \) -prune \
    -o -print | sort
}

apt-get update -q || fail "apt-get update failed"
snapshot >/root/before.list

cd /tmp
say "apt-get install ./vantor-suite_*.deb"
apt-get install -y -q ./vantor-suite_*.deb || fail "apt-get install ./vantor-suite_*.deb failed"
dpkg -L vantor-suite >/root/package.list

missing=$(grep -E '^/usr/(bin|lib)/' /root/package.list | while read -r f; do
  [ -f "$f" ] && ldd "$f" 2>&1 | grep 'not found' | sed "s|^[[:space:]]*|$f: |"
done)
[ -z "$missing" ] || fail "libraries missing after installing the package: $missing"
grep -q 'InprocServer32' /etc/xdg/vantor/registry.ini 2>/dev/null &&
  grep -q '/usr/lib/vantor/libTarsel.so' /etc/xdg/vantor/registry.ini ||
  fail "the package made no machine-wide registration of the Tarsel control in /etc/xdg/vantor/registry.ini"
say "installed; every library found; the control is registered machine-wide"

# Only for this check: a display, and a hand on the keyboard.
apt-get install -y -q --no-install-recommends xvfb xauth xdotool || fail "cannot install xvfb and xdotool for the check"

useradd -m -s /bin/bash newcomer || fail "cannot add a user"
cat >/home/newcomer/first-start.sh <<'USER'
#!/bin/bash
# A new user: no registration, no settings; starts the simulated compass and
# then Vantor32 as the menu would.
set -uo pipefail
cd ~
tarsel-sim --port 1 --motion rotate >sim.out 2>&1 &
sim=$!
for _ in $(seq 1 100); do grep -q 'registered as port' sim.out && break; sleep 0.1; done
cat sim.out
device=$(sed -n 's/^tarsel-sim: Tarsel compass on \([^,]*\), registered as port.*/\1/p' sim.out | head -n 1)
[ -n "$device" ] || { echo "RESULT: the simulator did not start"; exit 1; }

# The entry's Exec key has no field codes, so it is the command line itself.
command=$(sed -n 's/^Exec=//p' /usr/share/applications/vantor32.desktop | head -n 1)
echo "menu entry: Exec=$command"
$command >vantor.out 2>&1 &
vantor=$!
# The connection dialog offers port 1 at the compass's factory baud rate.
dialog=$(timeout 60 xdotool search --sync --onlyvisible --name '^Communication Details$' | head -n 1)
[ -n "$dialog" ] || { cat vantor.out; echo "RESULT: Vantor32 showed no connection dialog"; kill "$vantor" "$sim"; exit 1; }
xdotool windowfocus --sync "$dialog" key Return

log=
for _ in $(seq 1 300); do
  log=$(ls -t ~/.local/share/vantor/LogFiles/Vantor32-*.log 2>/dev/null | head -n 1)
  [ -n "$log" ] && grep -q 'Recv:.*#!Tarsel' "$log" && break
  kill -0 "$vantor" 2>/dev/null || break
  sleep 0.1
done
# Connected; it must stay so.
sleep 20
result=ok
if ! kill -0 "$vantor" 2>/dev/null; then
  echo "RESULT: Vantor32 is no longer running"; result=fail
elif ! ls -l "/proc/$vantor/fd" 2>/dev/null | grep -q -- "-> $device\$"; then
  echo "RESULT: Vantor32 runs but does not hold the simulator's port $device open"; result=fail
elif [ -z "$log" ] || ! grep -q 'Recv:.*#!Tarsel' "$log"; then
  echo "RESULT: Vantor32 holds the port, but its communication log shows no reply from the compass"; result=fail
else
  echo "RESULT: ok: a new user started Vantor32 from its menu entry's command line; it is connected to the simulated compass on $device"
fi
[ -n "$log" ] && head -n 6 "$log"
cat vantor.out
kill -TERM "$vantor" "$sim" 2>/dev/null
wait
[ "$result" = ok ]
USER
chmod 0755 /home/newcomer/first-start.sh
say "a new user starts Vantor32 from the menu entry"
runuser -u newcomer -- xvfb-run -a -s "-screen 0 1280x1024x24" /home/newcomer/first-start.sh || exit 1

say "apt-get purge vantor-suite, then the check's own tools"
apt-get purge -y -q vantor-suite || fail "apt-get purge vantor-suite failed"
apt-get purge -y -q xvfb xauth xdotool >/dev/null && apt-get autoremove --purge -y -q >/dev/null ||
  fail "cannot remove what the check installed"
left=$(while read -r f; do [ -e "$f" ] && [ ! -d "$f" ] && echo "$f"; done </root/package.list)
[ -z "$left" ] || fail "files of the package are left after purging it: $left"
[ ! -e /etc/xdg/vantor ] || fail "the machine-wide registration is left: $(ls -A /etc/xdg/vantor)"
snapshot >/root/after.list
changed=$(diff /root/before.list /root/after.list | grep '^[<>]')
ours=$(grep -Ei 'vantor|tarsel|orbisk|wendry|mirrak' <<<"$changed")
[ -z "$ours" ] || fail "left on the machine after purging: $ours"
if [ -n "$changed" ]; then
  say "other differences from before (left by Debian's own packages, not the suite's):"
  echo "$changed"
fi
echo "RESULT: ok: installed, used and purged without a trace"
INSIDE

step "installing, starting and purging the package inside the root"
set +e
unshare --mount --pid --fork --propagation private /bin/bash -c '
  set -e
  root=$1 archives=$2
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  mount -t proc proc "$root/proc"
  mount --bind "$archives" "$root/var/cache/apt/archives"
  exec chroot "$root" /bin/bash /root/package-check-inside.sh
' inside "$root" "$cache/package-archives" >>"$log" 2>&1
status=$?
set -e

result=$(grep '^RESULT: ' "$log" | grep -v '^RESULT: ok: ' | tail -n 1 | sed 's/^RESULT: //' || true)
if [ "$status" -ne 0 ]; then
  fail "${result:-the check inside the root failed (exit status $status)}"
fi
started_line=$(grep '^RESULT: ok: a new user' "$log" | tail -n 1 | sed 's/^RESULT: ok: //' || true)
[ -n "$started_line" ] && grep -q '^RESULT: ok: installed, used and purged' "$log" ||
  fail 'the check inside the root ended without its results'
depends=$(dpkg-deb --field "$deb" Depends)
verdict PASS "$(basename "$deb") installed with apt-get on a fresh Debian 12 root (Depends: $depends); $started_line; purged without a trace"
