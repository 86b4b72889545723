#!/bin/bash
# `cmake --install` of a build tree into a temporary prefix: the program, the
# resources it fills a program folder from (the workbook template among
# them), the desktop entry and the icon. The installed program answers
# --version, and starts (offscreen) filling a fresh program folder from the
# prefix's share folder, not from the source tree. Then, with its workbook
# file module cut short as a partial copy or a full disk leaves it, the
# installed program is driven on a private X server as a user would drive it
# (Excel > CFile, twice, with the simulated chronograph on COM1): each time
# one box names the workbook support, and the program goes on. With the
# module gone, the box names it where this install keeps it.
#   tst_install.sh BUILD_DIR
set -u
build=$1
work=$(mktemp -d /tmp/vtinstall.XXXXXX)
pid=
helpers=()
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; for h in "${helpers[@]}"; do kill "$h" 2>/dev/null; done; rm -rf "$work"' EXIT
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

# Waits up to a bound (only there to stop a hung run) for a command to succeed.
await() { for _ in $(seq 1200); do "$@" && return 0; sleep 0.1; done; return 1; }
# Waits for a helper program to come up (the command succeeds) while it runs,
# as long as a busy machine takes, up to three minutes; one that ends first,
# or never comes up, fails with what it wrote.
come_up() {
  local pid=$1 name=$2 log=$3 until=$((SECONDS + 180))
  shift 3
  until "$@"; do
    if ! kill -0 "$pid" 2>/dev/null; then
      fail "$name ended before it came up"; cat "$log"; return 1
    fi
    if [ $SECONDS -ge $until ]; then
      fail "$name did not come up in 3 minutes"; cat "$log"; return 1
    fi
    sleep 0.1
  done
}
boxes() { cat "$VANTRELL_ASKLOG" 2>/dev/null | grep -c '^=== box'; }
cut_short() {
  module=$(find "$prefix" -path '*/vantrell/vantrell-xlsx.so' -print -quit)
  head -c 4096 "$module" > "$work/cut.so" && cp "$work/cut.so" "$module"
  for tool in Xvfb openbox xdotool; do
    command -v "$tool" > /dev/null || { echo "SKIP: the module cut short: $tool is not installed"; return; }
  done
  [ -x "$build/vantrell-sim" ] || { echo "SKIP: the module cut short: $build/vantrell-sim is not built"; return; }
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
  helpers+=($!)
  come_up $! Xvfb "$work/xvfb.log" test -s "$work/display" || return
  export DISPLAY=:$(head -1 "$work/display") QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled:
  openbox --sm-disable > "$work/openbox.log" 2>&1 &
  helpers+=($!)
  come_up $! openbox "$work/openbox.log" eval 'xdotool get_num_desktops > /dev/null 2>&1' || return
  "$build/vantrell-sim" > "$work/sim" 2>&1 &
  helpers+=($!)
  await test -s "$work/sim" || { fail "the simulated chronograph did not start"; return; }
  export VANTRELL_COM1=$(head -1 "$work/sim") VANTRELL_ASKLOG=$work/asklog
  start_on_display 2 || return
  for try in 1 2; do
    excel_cfile "cut short" "$try" || return
  done
  [ "$(grep -c "^text: The workbook file support could not be loaded: $module is incomplete" "$VANTRELL_ASKLOG")" -eq 2 ] ||
    { fail "the boxes do not name the workbook support and the module"; cat "$VANTRELL_ASKLOG"; }
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null
  pid=
  echo "PASS: a module cut short gives the box at Excel > CFile, twice, and the program goes on"

  # The module missing altogether: the box names where this install keeps it,
  # not the folder of the prefix the build was configured with.
  rm -f "$module"
  : > "$VANTRELL_ASKLOG"
  start_on_display 3 || return
  excel_cfile "missing" 1 || return
  grep -q "^text: The workbook file support could not be loaded: $module is missing; install Vantrell again\.$(printf '\r')\?\$" "$VANTRELL_ASKLOG" ||
    { fail "the box does not name the module where this install keeps it"; cat "$VANTRELL_ASKLOG"; return; }
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null
  pid=
  echo "PASS: a missing module is named where this install keeps it"
}

# The installed program started on the X server (run N) with settings and a
# program folder of its own, its main window in $win.
start_on_display() {
  export VANTRELL_HOME=$work/program$1 VANTRELL_CONFIG=$work/config$1 VANTRELL_READY=$work/ready$1
  # COM1 at once, no start-up note, Interface > More checked (Excel > CFile enabled).
  mkdir -p "$VANTRELL_CONFIG"
  printf '[frmComSet]\nAutoConnect=True\nAutoDetect=False\nChronSelect=0\nCommPort=1\n[frmVipNotes]\nShowVipNotes=0\n[frmMDI]\nMoreOptions=True\n' \
    > "$VANTRELL_CONFIG/Vantrell0.ini"
  "$prefix/bin/vantrell" > "$work/run$1.log" 2>&1 &
  pid=$!
  await test -s "$VANTRELL_READY" || { cat "$work/run$1.log"; fail "the installed program did not start on the X server"; return 1; }
  win=
  await eval 'win=$(xdotool search --onlyvisible --pid "$pid" --name Vantrell 2>/dev/null | head -1); [ -n "$win" ]' ||
    { fail "no main window"; return 1; }
}

# Excel > CFile once, which must give one box and leave the program running.
excel_cfile() { # what try
  local before
  before=$(boxes)
  # Excel, then up from its first item round to CFile (Setup, zEzede, CFile).
  timeout 60 xdotool windowactivate --sync "$win" key --delay 200 alt+x Up Up Up Return ||
    { fail "the keys did not reach the main window"; return 1; }
  await eval '[ "$(boxes)" -gt $before ] || ! kill -0 $pid 2>/dev/null'
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    fail "the program ended at Excel > CFile with the module $1 (exit status $?)"
    pid=
    return 1
  fi
  [ "$(boxes)" -eq $((before + 1)) ] || { fail "Excel > CFile ($1, try $2) did not give one box"; cat "$VANTRELL_ASKLOG"; return 1; }
}
cut_short

exit $failed
