#!/bin/bash
# `cmake --install` of a build tree into a temporary prefix: the program, the
# resources it fills a program folder from (the workbook template among
# them), the desktop entry and the icon. The installed program answers
# --version, and starts (offscreen) filling a fresh program folder from the
# prefix's share folder, not from the source tree.
#   tst_install.sh BUILD_DIR
set -u
build=$1
work=$(mktemp -d /tmp/vtinstall.XXXXXX)
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
prefix=$work/prefix
failed=0
fail() { echo "FAIL: $*"; failed=1; }

if ! cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1; then
  cat "$work/install.log"
  fail "cmake --install"
  exit 1
fi
share=$prefix/share/vantrell
for f in bin/vantrell share/vantrell/vantnots.ini share/vantrell/vantcmds.ini share/vantrell/vanthlpx.htm \
  share/vantrell/CBoox.xls share/vantrell/vantboox.ixi share/applications/vantrell.desktop \
  share/icons/hicolor/scalable/apps/vantrell.svg; do
  [ -s "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/bin/vantrell" ] || fail "bin/vantrell is not executable"
# The workbook file module the program loads when it first reads or writes a workbook.
[ -n "$(find "$prefix" -path '*/vantrell/vantrell-xlsx.so' -print -quit)" ] || fail "the workbook file module is not installed"
grep -qx 'Exec=vantrell' "$prefix/share/applications/vantrell.desktop" || fail "the desktop entry does not start vantrell"

version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/vantrell" --version 2>&1)
[[ $version =~ ^vantrell\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version said: $version"

# Marks in the installed files show where the program folder was filled from.
echo '<!-- installed copy -->' >> "$share/vanthlpx.htm"
printf 'installed copy' >> "$share/vantboox.ixi"
export VANTRELL_HOME=$work/program VANTRELL_CONFIG=$work/config VANTRELL_READY=$work/ready
export VANTRELL_ANSWERS=$work/answers QT_QPA_PLATFORM=offscreen
: > "$VANTRELL_ANSWERS"
"$prefix/bin/vantrell" > "$work/run.log" 2>&1 &
pid=$!
for _ in $(seq 1200); do
  [ -s "$VANTRELL_READY" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -s "$VANTRELL_READY" ]; then
  cmp -s "$share/vanthlpx.htm" "$VANTRELL_HOME/vanthlpx.htm" || fail "the help page is not the installed one"
  cmp -s "$share/vantboox.ixi" "$VANTRELL_HOME/vantboox.ixi" || fail "the workbook template is not the installed one"
  [ -s "$VANTRELL_HOME/vantnots.ini" ] || fail "the notes file was not copied"
else
  cat "$work/run.log"
  fail "the installed program did not start"
fi
kill -TERM "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
pid=

[ $failed -eq 0 ] && echo "PASS: install into a prefix and start from there"
exit $failed
