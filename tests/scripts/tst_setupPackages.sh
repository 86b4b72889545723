#!/bin/bash
# Which Debian packages the set-up scripts install, with stand-ins for
# apt-get and dpkg-query (and for every tool they look for) on a PATH that
# holds nothing else: what is there is left alone, only what is missing is
# installed, and a simulated run that would remove a package stops the
# install before anything is installed.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/vtsetup.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0

# The few system tools the scripts use besides the ones they look for.
base=$work/base
mkdir -p "$base"
for t in bash sed tr realpath mktemp rm cat id grep env dirname; do ln -s "$(command -v "$t")" "$base/$t"; done
printf '#!/bin/bash\nexec "$@"\n' > "$base/sudo"
cat > "$base/dpkg-query" <<'STUB'
#!/bin/bash
# -W -f=FORMAT packages...: the packages listed in $STATE/dpkg are installed.
fmt=${2#-f=}
shift 2
rc=0
for p in "$@"; do
  if grep -qx "$p" "$STATE/dpkg"; then
    if [[ $fmt == *Package* ]]; then printf 'ii %s\n' "$p"; else printf 'ii '; fi
  else
    echo "dpkg-query: no packages found matching $p" >&2
    rc=1
  fi
done
exit $rc
STUB
cat > "$base/apt-get" <<'STUB'
#!/bin/bash
# Logs every call; a simulated install lists what it would install and, from
# $STATE/removes (lines "package:removed"), what it would remove.
echo "$*" >> "$STATE/apt.log"
if [ "$1" = -s ]; then
  for p in "$@"; do
    case $p in -* | install) continue ;; esac
    echo "Inst $p (1.0 Debian:12/stable [amd64])"
    while IFS=: read -r wanted removed; do
      [ "$wanted" = "$p" ] && echo "Remv $removed [1.0]"
    done < "$STATE/removes"
  done
fi
exit 0
STUB
chmod +x "$base"/*

tools="cmake ninja g++ pkg-config fc-list clang++ pdftotext pdfinfo Xvfb openbox xdotool dbus-daemon"
libs="qt6-base-dev qt6-base-private-dev qt6-serialport-dev libxlsxwriter-dev libzip-dev libpugixml-dev libhunspell-dev hunspell-en-us fonts-dejavu-core"

# setup NAME: a fresh machine with every tool there and every library installed.
setup() {
  STATE=$work/$1
  export STATE
  mkdir -p "$STATE/bin" "$STATE/lo/program"
  : > "$STATE/removes"
  printf '%s\n' $libs cmake ninja-build g++ pkgconf fontconfig clang libclang-rt-14-dev poppler-utils xvfb openbox \
    xdotool dbus-daemon at-spi2-core > "$STATE/dpkg"
  for t in $tools; do printf '#!/bin/bash\n[ "${1:-}" = -dumpversion ] && echo 14.0.6\nexit 0\n' > "$STATE/bin/$t"; done
  printf '#!/bin/bash\nexit 0\n' > "$STATE/lo/program/soffice"
  : > "$STATE/lo/program/libsclo.so"
  chmod +x "$STATE/bin"/* "$STATE/lo/program/soffice"
  ln -s "$STATE/lo/program/soffice" "$STATE/bin/soffice"
}
# install ARGS: runs vt_install with the stand-ins alone on PATH.
install() {
  env -u VT_CLANG_FUZZ_OK PATH="$STATE/bin:$base" bash -c '. "$1/scripts-common.sh"; shift; vt_install "$@"' \
    - "$root" "$@" > "$STATE/out" 2>&1
  rc=$?
}
apt_calls() { cat "$STATE/apt.log" 2>/dev/null; }
check() { # what, condition...
  local what=$1
  shift
  if ! "$@"; then
    echo "FAIL: $case: $what"
    echo "--- output:"; cat "$STATE/out"; echo "--- apt-get calls:"; apt_calls
    failed=1
  fi
}
no_apt() { [ ! -s "$STATE/apt.log" ]; }
apt_line() { grep -qx -- "$1" "$STATE/apt.log"; }

case="all present"
setup all
printf '%s\n' libreoffice-calc-nogui libreoffice-core-nogui >> "$STATE/dpkg"
install --tests
check "succeeds" [ "$rc" -eq 0 ]
check "asks apt nothing" no_apt

case="the desktop Calc is there"
setup desktop
printf '%s\n' libreoffice-calc libreoffice-core >> "$STATE/dpkg"
install --tests
check "succeeds" [ "$rc" -eq 0 ]
check "installs nothing (no headless-only Calc)" no_apt

case="the desktop LibreOffice without Calc"
setup writer
printf '%s\n' libreoffice-writer libreoffice-core >> "$STATE/dpkg"
rm "$STATE/lo/program/libsclo.so"
install --tests
check "succeeds" [ "$rc" -eq 0 ]
check "adds the desktop Calc" apt_line "install -y -qq --no-install-recommends libreoffice-calc"

case="missing tools and a missing library"
setup missing
rm "$STATE/bin/Xvfb" "$STATE/bin/xdotool" "$STATE/bin/soffice"
grep -vx -e fonts-dejavu-core -e at-spi2-core "$STATE/dpkg" > "$STATE/dpkg.new" && mv "$STATE/dpkg.new" "$STATE/dpkg"
install --tests
check "succeeds" [ "$rc" -eq 0 ]
check "updates the lists" apt_line "update -qq"
check "asks apt first" apt_line "-s install --no-install-recommends fonts-dejavu-core libreoffice-calc-nogui xvfb xdotool at-spi2-core"
check "installs exactly what is missing" \
  apt_line "install -y -qq --no-install-recommends fonts-dejavu-core libreoffice-calc-nogui xvfb xdotool at-spi2-core"

case="a tool there from another package"
setup elsewhere
grep -vx -e xdotool -e poppler-utils "$STATE/dpkg" > "$STATE/dpkg.new" && mv "$STATE/dpkg.new" "$STATE/dpkg"
install --tests
check "installs nothing" no_apt

case="only what running needs"
setup build
rm "$STATE/bin/Xvfb" "$STATE/bin/soffice"
install
check "succeeds" [ "$rc" -eq 0 ]
check "installs no test tools" no_apt

case="an install that would remove a package"
setup conflict
rm "$STATE/bin/soffice" "$STATE/bin/xdotool"
echo "libreoffice-calc-nogui:libreoffice-calc" > "$STATE/removes"
install --tests
check "fails" [ "$rc" -ne 0 ]
check "installs nothing" bash -c '! grep -q "^install" "$STATE/apt.log"'
check "names the removal and its cause" grep -q \
  "Stopped: installing libreoffice-calc-nogui would make apt remove libreoffice-calc." "$STATE/out"
check "says what to do" grep -q "What to do:" "$STATE/out"

case="run.sh without a display"
STATE=$work/nodisplay
mkdir -p "$STATE"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$base" "$root/run.sh" > "$STATE/out" 2>&1
rc=$?
check "fails at once" [ "$rc" -eq 1 ]
check "says why and what to do" grep -q "no graphical display.*DISPLAY" "$STATE/out"
check "asks apt nothing" no_apt

[ $failed -eq 0 ] && echo "PASS: the set-up scripts' package choice"
exit $failed
