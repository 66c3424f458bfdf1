#!/usr/bin/env bash
# Builds the shipped game (optimised, link-time optimised, hardened) and packs it as a Debian
# package, then checks the package: the installed layout as the test command checks it, lintian
# reports no error, the desktop entry and the AppStream metainfo validate. Prints the path of the .deb on its last line.
# QUORREL_JOBS sets how many compile jobs run at once (default: the cores, at most 8).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh dpkg-dev file lintian
jobs="${QUORREL_JOBS:-$(nproc)}"
case "$jobs" in
  '' | *[!0-9]* | 0) echo "QUORREL_JOBS must be a whole number above 0, got '$jobs'" >&2; exit 2 ;;
esac
if [ -z "${QUORREL_JOBS:-}" ] && [ "$jobs" -gt 8 ]; then jobs=8; fi

cmake --preset package >/dev/null
cmake --build --preset package -j "$jobs"
# The install rules of this very build, checked before they are packed.
bash packaging/check-install.sh build/package .
rm -f build/package/quorrel_*.deb
cpack --preset package -B "$PWD/build/package" >build/package/cpack.log 2>&1 || {
  cat build/package/cpack.log >&2
  exit 1
}
deb=$(ls build/package/quorrel_*.deb)

echo "== $deb"
dpkg-deb --field "$deb" Package Version Architecture Installed-Size Depends

# Lintian: errors fail the package; warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$deb"

# The desktop files as packed (not as in the tree).
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/org.quorrel.Quorrel.desktop"
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/org.quorrel.Quorrel.metainfo.xml"
echo "$deb"
