#!/usr/bin/env bash
# The Debian package: builds it with CPack from this build and reads it back
# with dpkg-deb: the programs, the control library, the shipped files, the
# menu entries, the computed dependencies and the machine-wide registration
# of its maintainer scripts.
# Usage: package_test.sh BUILD_DIR CPACK "PROGRAM;PROGRAM;..."
set -uo pipefail
build=$1 cpack=$2
IFS=';' read -r -a programs <<<"$3"

work=$(mktemp -d "${TMPDIR:-/tmp}/vantor-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! (cd "$build" && "$cpack" -G DEB -B "$work") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack -G DEB"
  exit 1
fi
debs=("$work"/vantor-suite_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  ls -l "$work"; echo "FAIL: cpack made no vantor-suite_*.deb"; exit 1
fi
deb=${debs[0]}
echo "package: $(basename "$deb")"

info=$(dpkg-deb --info "$deb")
contents=$(dpkg-deb --contents "$deb" | awk '{ print $NF }' | sed 's|^\./|/|')
field() { dpkg-deb --field "$deb" "$1"; }
has() { grep -qx -- "$1" <<<"$contents"; }

[ "$(field Package)" = vantor-suite ] || fail "package name $(field Package)"
depends=$(field Depends)
echo "Depends: $depends"
names=$(tr ',|' '\n\n' <<<"$depends" | awk '{ print $1 }')
for dep in libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6help6 libqt6sql6-sqlite; do
  grep -qxF -- "$dep" <<<"$names" || fail "no dependency on $dep (shlibdeps)"
done
for script in postinst postrm; do
  grep -Eq "^ +[0-9]+ bytes, +[0-9]+ lines +\* +$script " <<<"$info" || fail "no executable $script"
done

for p in "${programs[@]}"; do
  has "/usr/bin/$p" || fail "/usr/bin/$p is not in the package"
done
for f in /usr/lib/vantor/libTarsel.so /usr/share/vantor/Vantor32.RES /usr/share/vantor/Vantor32.INI \
         /usr/share/vantor/WMM2025.COF /usr/share/applications/vantor32.desktop \
         /usr/share/icons/hicolor/scalable/apps/vantor32.svg /usr/share/doc/vantor-suite/README.md; do
  has "$f" || fail "$f is not in the package"
done
for p in WendryDemo MirrakDemo Orbisk; do
  entry=/usr/share/applications/$(echo "$p" | tr 'A-Z' 'a-z').desktop
  if has "/usr/bin/$p"; then has "$entry" || fail "$p has no menu entry"; fi
done
# Each program's help beside its other shipped files.
for p in Vantor32 "${programs[@]}"; do
  case "$p" in Vantor32|WendryDemo|MirrakDemo|Orbisk) has "/usr/share/vantor/$p.qch" || fail "$p.qch is not in the package" ;; esac
done
extra=$(grep -E '^/usr/(bin|lib)/' <<<"$contents" | grep -E '_tests?$|bench|gallery|\.a$')
[ -z "$extra" ] || fail "tests, benchmarks or static libraries in the package: $(tr '\n' ' ' <<<"$extra")"
grep -q '^/etc/' <<<"$contents" && fail "the package ships files in /etc (the registration is written by postinst)"

# The registration the postinst writes names a library and a tarselctl
# that the package really installs.
mkdir -p "$work/control"
dpkg-deb --control "$deb" "$work/control"
library=$(sed -n 's/.* register "\([^"]*\)".*/\1/p' "$work/control/postinst")
tool=$(sed -n 's/.*" "\([^"]*tarselctl\)" register.*/\1/p' "$work/control/postinst")
{ [ -n "$library" ] && has "$library"; } || fail "postinst registers '$library', which the package does not install"
{ [ -n "$tool" ] && has "$tool"; } || fail "postinst runs '$tool', which the package does not install"
grep -q "rm -f \"/etc/xdg/vantor/registry.ini\"" "$work/control/postrm" || fail "postrm does not remove the registration"

[ "$failures" -eq 0 ]
