# Sourced by the harness scripts: the environment of a Polish (or English)
# Windows under Wine, and the prefix and server handling shared by every
# Wine run.
#
#   VLM_WINE_ROOT     folder of the run's prefixes (base/, unit/, e2e copies)
#   VLM_WINE_LOCALE   the Windows the prefix stands for: pl_PL (default, ANSI
#                     code page 1250, OEM 852) or en_US (1252, OEM 437)
#   wine_base         path of the prepared prefix of that Windows, made once
#                     per run (base/ for pl_PL, base-en_US/ for en_US)
#   wine_use_locale LOCALE       switch the environment and wine_base to it
#   wine_prepare_base            make the base prefix when it is missing
#   wine_fresh_prefix DIR        a copy of the base prefix of one's own
#   wine_server_start / _stop [PID]  the persistent wineserver of $WINEPREFIX
#   wine_timeout SECS PROG ARGS  a Wine run bounded in time
#   $VLM_WINE                    the Wine loader to run programs with

: "${VLM_WINE_ROOT:=${TMPDIR:-/tmp}/vlm-wine}"
export VLM_WINE_ROOT
# The programs are 32-bit, and their end-to-end tests always run a win32
# prefix (VLM_WINE_ARCH=win32, under emu/emu-run where this machine cannot
# run 32-bit code). Left unset here, the kind follows the machine: there the
# Windows unit tests run the x86_64 build of the same sources in a win64
# prefix.
if [ -z "${VLM_WINE_ARCH:-}" ]; then
  if /usr/lib/wine/wineserver32 --version >/dev/null 2>&1; then
    VLM_WINE_ARCH=win32
  else
    VLM_WINE_ARCH=win64
  fi
fi
export VLM_WINE_ARCH
export WINEARCH=$VLM_WINE_ARCH
if [ "$VLM_WINE_ARCH" = win64 ]; then
  VLM_WINE=/usr/lib/wine/wine64
  export WINELOADER=$VLM_WINE
else
  VLM_WINE=wine
fi
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset LANGUAGE
# An ALSA default device of type null: DirectSound then lists a driver and
# plays silently.
export HOME="$VLM_WINE_ROOT/home"
mkdir -p "$HOME"
[ -f "$HOME/.asoundrc" ] || printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$HOME/.asoundrc"

# Wine takes the Windows code pages from the Unix locale (LC_ALL), at every
# process start: a prefix is made and used under one locale. The glibc
# locale itself must exist (scripts/setup makes both): without it Wine
# still names the code page, but file names outside ASCII fail.
wine_use_locale() {
  case "$1" in
    pl_PL | en_US) ;;
    *) echo "wine-env: no prefix recipe for the locale $1 (pl_PL, en_US)" >&2; return 1 ;;
  esac
  VLM_WINE_LOCALE=$1
  export VLM_WINE_LOCALE
  export LC_ALL=$1.UTF-8
  if [ "$1" = pl_PL ]; then
    wine_base="$VLM_WINE_ROOT/base"
  else
    wine_base="$VLM_WINE_ROOT/base-$1"
  fi
  wine_base_recipe="$VLM_WINE_ARCH, $1, virtual desktop, Marlett"
}
wine_use_locale "${VLM_WINE_LOCALE:-pl_PL}" || return 1 2>/dev/null || exit 1

# The ANSI code page a prefix of the current locale reports.
wine_expected_acp() {
  case "$VLM_WINE_LOCALE" in
    pl_PL) echo 1250 ;;
    en_US) echo 1252 ;;
  esac
}
wine_expected_oemcp() {
  case "$VLM_WINE_LOCALE" in
    pl_PL) echo 852 ;;
    en_US) echo 437 ;;
  esac
}

# Runs a command with no descriptors of ours beyond 0-2. Wine's server and
# services outlive the command, and a pipe they inherit (a build tool's or a
# test runner's, leaked through several processes) would never see its end.
vlm_without_fds() {
  local fd
  for fd in /proc/$BASHPID/fd/*; do
    fd=${fd##*/}
    [ "$fd" -gt 2 ] 2>/dev/null && eval "exec $fd>&-" 2>/dev/null
  done
  exec "$@"
}

wine_prepare_base() {
  mkdir -p "$VLM_WINE_ROOT"
  (
    flock 9
    # .ready names how the prefix was made: one made otherwise (another
    # kind, an older recipe) is made again.
    [ "$(cat "$wine_base/.ready" 2>/dev/null)" = "$wine_base_recipe" ] && exit 0
    rm -rf "$wine_base"
    export WINEPREFIX="$wine_base"
    (vlm_without_fds timeout 180 $VLM_WINE wineboot -i) </dev/null >/dev/null 2>&1 || { echo "wineboot failed" >&2; exit 1; }
    # A virtual desktop as the default: full-screen display tests can then
    # switch modes, and every window of a run lands on one desktop.
    (vlm_without_fds timeout 60 $VLM_WINE reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f) </dev/null >/dev/null 2>&1 &&
      (vlm_without_fds timeout 60 $VLM_WINE reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f) </dev/null >/dev/null 2>&1 &&
      # Wine has no "MS Sans Serif"; a condensed face comes closest to its
      # widths, so that texts fit the controls made for it.
      (vlm_without_fds timeout 60 $VLM_WINE reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS Sans Serif' /d 'DejaVu Sans Condensed' /f) </dev/null >/dev/null 2>&1 ||
      { echo "cannot set the virtual desktop" >&2; exit 1; }
    (vlm_without_fds timeout 60 wineserver -w) </dev/null >/dev/null 2>&1
    # Wine draws the caption buttons with Marlett, which it does not find in
    # its own font folder here: without it the title bars show "0 1 r".
    # Wine loads the fonts of the prefix's Fonts folder.
    cp /usr/share/wine/fonts/marlett.ttf "$wine_base/drive_c/windows/Fonts/" ||
      { echo "no Marlett font (fonts-wine)" >&2; exit 1; }
    echo "$wine_base_recipe" >"$wine_base/.ready"
  ) 9>"$VLM_WINE_ROOT/.base.lock"
}

wine_fresh_prefix() {
  wine_prepare_base || return 1
  rm -rf "$1"
  mkdir -p "$(dirname "$1")"
  cp -a "$wine_base" "$1"
}

wine_server_start() {
  # Started from inside the callers' locks: fd 9 (the lock) must not be
  # inherited by the long-lived server and services. In the foreground
  # (-f), so that $wine_server_pid is the server itself.
  # Wine's background services start with the first program, here, with
  # their output in a file, so they never hold a caller's pipe open; what
  # Wine said is shown when the start fails. A failed start is tried once
  # more, after its server has been ended.
  local log rc try
  for try in 1 2; do
    (vlm_without_fds wineserver -f -p) </dev/null >/dev/null 2>&1 &
    wine_server_pid=$!
    log=$(mktemp)
    rc=0
    (vlm_without_fds timeout 60 $VLM_WINE cmd /c exit) </dev/null >"$log" 2>&1 || rc=$?
    if [ "$rc" -ne 0 ]; then
      echo "Wine did not start in $WINEPREFIX (try $try, exit $rc):" >&2
      tail -n 20 "$log" >&2
    fi
    rm -f "$log"
    [ "$rc" -eq 0 ] && return 0
    wine_server_stop
  done
  return 1
}

# Ends the server of $WINEPREFIX and, with it, every Wine process of the
# prefix; waits until the server started by wine_server_start is gone.
wine_server_stop() {
  timeout 20 wineserver -k >/dev/null 2>&1 || true
  local pid=${1:-${wine_server_pid:-}} i
  [ -n "$pid" ] || return 0
  for i in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then kill -9 "$pid"; fi
  wait "$pid" 2>/dev/null
  wine_server_pid=
  return 0
}

wine_timeout() {
  local secs="$1"; shift
  timeout -k 5 "$secs" $VLM_WINE "$@"
}
