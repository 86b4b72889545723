# Shared by run.sh, test.sh, bench/run.sh and tests/fuzz/run-fuzz.sh: installs
# the Debian packages whose tools are missing, never removing or replacing a
# package that is there, and builds into one configuration of a build folder.

# What building and running need (the tests built with the program include
# one private header of Qt's platform layer: qt6-base-private-dev).
VT_PACKAGES="cmake ninja-build g++ pkgconf qt6-base-dev qt6-base-private-dev qt6-serialport-dev libxlsxwriter-dev libzip-dev libpugixml-dev libhunspell-dev hunspell-en-us fonts-dejavu-core fontconfig"

# What only the tests need: clang and its sanitizer and fuzzer runtimes for
# the sanitizer tree and the fuzzers, LibreOffice Calc to recompute a saved
# workbook with a spreadsheet program of others, poppler's pdfinfo and
# pdftotext to read back what was printed to a PDF file; Xvfb and openbox to
# look at what a real window system shows, xdotool to give the real program
# keys there, a message bus and the accessibility bus to reach it as an
# assistive tool does (tests that need them start their own and skip without
# them).
vt_test_packages() {
  local v
  v=$(clang++ -dumpversion 2>/dev/null) || v=14
  echo clang "libclang-rt-${v%%.*}-dev" "$(vt_calc_package)" poppler-utils xvfb openbox xdotool dbus-daemon at-spi2-core
}

# LibreOffice Calc to add when soffice cannot convert workbooks: the desktop
# package where the desktop LibreOffice is installed (its headless-only
# variant would replace it), else the headless-only one.
vt_calc_package() {
  if vt_dpkg_installed libreoffice-core; then echo libreoffice-calc; else echo libreoffice-calc-nogui; fi
}

vt_dpkg_installed() { # package
  [ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null)" = "ii " ]
}

# soffice that converts workbooks without a display: LibreOffice with Calc,
# from whichever package (the desktop one or the headless-only one).
vt_soffice_converts() {
  local office
  office=$(command -v soffice) || return 1
  office=$(realpath "$office") || return 1
  [ -x "$office" ] && [ -e "${office%/*}/libsclo.so" ]
}

# clang++ that builds with AddressSanitizer, UBSan and libFuzzer (decided
# once per shell: a probe compiles and links a small program).
vt_clang_fuzzer_works() {
  if [ -z "${VT_CLANG_FUZZ_OK:-}" ]; then
    VT_CLANG_FUZZ_OK=no
    if command -v clang++ >/dev/null 2>&1; then
      local d
      d=$(mktemp -d)
      echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }' > "$d/probe.cpp"
      clang++ -fsanitize=fuzzer,address,undefined "$d/probe.cpp" -o "$d/probe" >/dev/null 2>&1 && VT_CLANG_FUZZ_OK=yes
      rm -rf "$d"
    fi
  fi
  [ "$VT_CLANG_FUZZ_OK" = yes ]
}

# Whether what a package gives is already there, whichever package gave it:
# 0 there, 1 missing, 2 no such check (then dpkg's record decides).
vt_have() { # package
  case $1 in
    cmake) command -v cmake ;;
    ninja-build) command -v ninja ;;
    g++) command -v g++ ;;
    pkgconf) command -v pkg-config ;;
    fontconfig) command -v fc-list ;;
    clang) command -v clang++ ;;
    libclang-rt-*-dev) vt_clang_fuzzer_works ;;
    libreoffice-calc | libreoffice-calc-nogui) vt_soffice_converts ;;
    poppler-utils) command -v pdftotext && command -v pdfinfo ;;
    xvfb) command -v Xvfb ;;
    openbox) command -v openbox ;;
    xdotool) command -v xdotool ;;
    dbus-daemon) command -v dbus-daemon ;;
    *) return 2 ;;
  esac >/dev/null 2>&1
}

# What the package gives, for messages.
vt_gives() { # package
  case $1 in
    libclang-rt-*-dev) echo "clang's sanitizer and fuzzer runtimes" ;;
    libreoffice-calc | libreoffice-calc-nogui) echo "soffice with Calc, converting workbooks headless" ;;
    poppler-utils) echo "pdftotext and pdfinfo" ;;
    xvfb) echo "Xvfb" ;;
    *) echo "$1" ;;
  esac
}

# Prints, one a line, the packages among those given whose tools are missing.
vt_missing() { # packages...
  local installed p rc
  # One query for all, matched in the shell: a process per package costs
  # a second on a busy machine.
  installed=$'\n'$(dpkg-query -W -f='${db:Status-Abbrev}${Package}\n' "$@" 2>/dev/null || true)$'\n'
  for p in "$@"; do
    rc=0
    vt_have "$p" || rc=$?
    [ $rc -eq 0 ] && continue
    [ $rc -eq 2 ] && [[ $installed == *$'\n'"ii $p"$'\n'* ]] && continue
    echo "$p"
  done
}

# Packages apt's simulated install of the given ones would remove (a
# package that replaces or conflicts with one installed removes it).
vt_would_remove() { # packages...
  local sim
  sim=$(LC_ALL=C ${VT_SUDO:-} apt-get -s install --no-install-recommends "$@" 2>&1) || {
    echo "$sim" >&2
    return 1
  }
  sed -n 's/^\(Remv\|Purg\) \([^ ]*\).*/\2/p' <<<"$sim" | tr '\n' ' '
}

# Installs what building needs, and with --tests what the tests need, when
# its tools are missing. Before installing, apt is asked in a simulated run;
# if it would remove any package, nothing is installed and the conflict is
# named.
vt_install() { # [--tests]
  local want=($VT_PACKAGES) missing=() p removed culprits=""
  [ "${1:-}" = --tests ] && want+=($(vt_test_packages))
  mapfile -t missing < <(vt_missing "${want[@]}")
  [ ${#missing[@]} -eq 0 ] && return 0
  VT_SUDO=""
  [ "$(id -u)" -ne 0 ] && VT_SUDO="sudo"
  echo "Missing, to be installed: ${missing[*]}"
  $VT_SUDO apt-get update -qq
  if ! removed=$(vt_would_remove "${missing[@]}"); then
    echo "apt-get cannot install ${missing[*]} (its answer is above). Nothing was installed." >&2
    return 1
  fi
  if [ -n "$removed" ]; then
    # Name the package that brings each conflict.
    for p in "${missing[@]}"; do
      [ ${#missing[@]} -eq 1 ] && { culprits="$p"; break; }
      [ -n "$(vt_would_remove "$p" 2>/dev/null)" ] && culprits+="${culprits:+ }$p"
    done
    {
      echo "Stopped: installing ${culprits:-${missing[*]}} would make apt remove ${removed% }."
      echo "Nothing was installed; these scripts never remove or replace a package you have."
      for p in $culprits; do
        echo "  $p is wanted for: $(vt_gives "$p")"
      done
      echo "What to do: install, by a way of your choosing that keeps ${removed% }, a package that gives the same"
      echo "(for LibreOffice: its desktop package libreoffice-calc), or remove ${removed% } yourself if you no"
      echo "longer need it; then run the command again."
    } >&2
    return 1
  fi
  DEBIAN_FRONTEND=noninteractive $VT_SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The one configuration of build/ that run.sh, test.sh and bench/run.sh share,
# so that none of them makes the others compile again.
VT_BUILD_ARGS="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_WERROR=ON"

# The sanitizer tree build-asan/: every test again under AddressSanitizer and
# UBSan, and the fuzzers, from one compile of the core. Built with clang when
# clang's fuzzer runtime is there (the fuzz targets come with it), else with
# g++ and without the fuzzers.
vt_asan_args() {
  local args="-DCMAKE_BUILD_TYPE=Debug -DVT_WERROR=ON -DVT_SANITIZE=ON -DVT_BENCH=OFF"
  vt_clang_fuzzer_works && args+=" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++"
  echo "$args"
}

# Configures `dir` with the given arguments unless it already is (configuring
# again costs seconds even when nothing changed; a changed CMakeLists.txt is
# picked up by the build itself), then builds the targets named after "--",
# or everything.
vt_build() { # dir, cmake args... [-- targets...]
  local dir=$1; shift
  local args=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  targets=("$@")
  local stamp="$dir/vt-configured-with"
  if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$stamp" 2>/dev/null)" != "${args[*]}" ]; then
    # Other arguments may name another compiler, which a cache keeps: start
    # the configuration afresh (objects whose command is unchanged stay).
    rm -f "$dir/CMakeCache.txt"
    cmake -S "$VT_ROOT" -B "$dir" -G Ninja "${args[@]}" >/dev/null
    printf '%s' "${args[*]}" > "$stamp"
  fi
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}"
  else
    cmake --build "$dir" -j"$(nproc)"
  fi
}
