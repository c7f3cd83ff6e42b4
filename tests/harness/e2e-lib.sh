# Sourced by the end-to-end test scripts. Each test gets its own X display
# (unless DISPLAY is set), its own copy of the run's prepared Wine prefix and
# its own persistent wineserver; all of it is stopped and removed at exit.
# Every Wine run is bounded in time.
#
#   e2e_begin [--locale L]         start; call first. L: pl_PL (default: a
#                                  Polish Windows) or en_US (an English one);
#                                  VLM_WINE_LOCALE, set by vlm_e2e_test's
#                                  LOCALE, is the default
#   e2e_start [--dir D] [--timeout S] PROG [ARGS]   a program in the background
#   e2e_wait_exit [SECS] [N]       prints the exit code of program N (default:
#                                  the last started), or "timeout" (status 1)
#   drv ARGS...                    runs driver.exe (see tests/harness/README.md)
#   e2e_shot NAME                  $VLM_ARTIFACTS/NAME.png of the whole screen
#   e2e_winpath UNIXPATH           the Windows path (C:\... inside the prefix)
#   e2e_reg_add KEY VALUE TYPE DATA, e2e_reg_del KEY [VALUE],
#   e2e_reg_query KEY VALUE (prints "TYPE DATA"), e2e_reg_import FILE
#   expect_eq WHAT EXPECTED ACTUAL, expect_match WHAT REGEX ACTUAL,
#   expect_ok WHAT CMD...,
#   expect_eventually WHAT EXPECTED SECS CMD...   record a failed check, go on
#   drv_field TITLE ID FIELD [--page N]           one field of `drv list`
#   must CMD..., fail MSG          stop the test at once
#
# Under emulation (VLM_E2E_SLOWDOWN > 1) every wait above grows by that
# factor, and so do the driver's own waits: the programs start and react more
# slowly. Checks of the programs' own timing compare their figures, never
# these waits.
#
# Do not use `set -e` in a test: a failed check is recorded and the test goes
# on; the script's exit status is non-zero when any check failed.

_e2e_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
: "${VLM_ROOT:=$(cd "$_e2e_here/../.." && pwd)}"
. "$_e2e_here/wine-env.sh"
. "$_e2e_here/display.sh"

E2E_NAME=${VLM_E2E_NAME:-$(basename "$0" .sh)}
: "${VLM_ARTIFACTS:=$VLM_WINE_ROOT/artifacts/$E2E_NAME}"
: "${VLM_BIN:=}"
E2E_DRIVER=${E2E_DRIVER:-$VLM_BIN/tests/harness/driver.exe}
export VLM_E2E_SLOWDOWN=${VLM_E2E_SLOWDOWN:-1}
E2E_CHECKS=0
E2E_FAILS=0
E2E_N=0
E2E_LAST=0
E2E_PIDS=()
E2E_TMP=
E2E_WATCHDOG=
E2E_PREFIX=
E2E_STARTED=

_e2e_say() { printf '%s\n' "$*" >&2; }

# Failures are also noted in a file, so that a check failing inside a
# command substitution still fails the test.
_e2e_failed() {
  E2E_FAILS=$((E2E_FAILS + 1))
  _e2e_say "$(_e2e_where): Test failed: $*"
  [ -n "$E2E_TMP" ] && printf '%s\n' "$*" >>"$E2E_TMP/failures"
}

# file:line of the test script's call, for failure messages.
_e2e_where() {
  local i
  for ((i = 1; i < ${#BASH_SOURCE[@]}; i++)); do
    if [ "${BASH_SOURCE[$i]}" != "${BASH_SOURCE[0]}" ]; then
      printf '%s:%s' "$(basename "${BASH_SOURCE[$i]}")" "${BASH_LINENO[$((i - 1))]}"
      return
    fi
  done
}

e2e_begin() {
  while [ $# -gt 0 ]; do
    case "$1" in
      --locale) wine_use_locale "$2" || exit 1; shift 2 ;;
      *) echo "e2e_begin: unknown option $1" >&2; exit 2 ;;
    esac
  done
  # E2E_TRACE=1: every command with the seconds elapsed, for slow or hung steps.
  if [ -n "${E2E_TRACE:-}" ]; then
    PS4='+ [${SECONDS}s] '
    set -x
  fi
  E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/vlm-e2e.XXXXXX")
  trap _e2e_end EXIT
  trap 'exit 1' TERM INT HUP
  mkdir -p "$VLM_ARTIFACTS"
  [ -f "$E2E_DRIVER" ] || fail "no driver program at $E2E_DRIVER (set VLM_BIN to the Windows build folder)"
  # Without the glibc locale Wine still names the locale's code page, but
  # file names with Polish letters fail.
  locale -a 2>/dev/null | grep -qi "^$VLM_WINE_LOCALE\.utf-\?8\$" ||
    fail "the $VLM_WINE_LOCALE.UTF-8 locale is missing (scripts/setup makes it)"
  VLM_DISPLAY_NO_TRAP=1 vlm_display_start || fail "no X display"
  export WINEPREFIX="$VLM_WINE_ROOT/e2e/$E2E_NAME"
  E2E_PREFIX=$WINEPREFIX
  wine_fresh_prefix "$WINEPREFIX" || fail "cannot prepare the Wine prefix"
  wine_server_start || fail "the Wine prefix does not start"
  E2E_STARTED=1
  # Ends the test before CTest's own timeout would, so that the clean-up
  # still runs.
  local secs=$(( ${VLM_E2E_TIMEOUT:-300} - 20 ))
  [ "$secs" -gt 10 ] || secs=10
  (
    trap 'kill "$s" 2>/dev/null; exit 0' TERM
    sleep "$secs" &
    s=$!
    wait "$s"
    echo "watchdog: the test ran longer than $secs s" >&2
    echo "watchdog" >>"$E2E_TMP/failures"
    kill -TERM $$
    # The test's shell runs its trap only once the command in progress has
    # ended: end the bounded Wine run it may be waiting for.
    for p in $(ps -o pid=,comm= --ppid $$ | awk '$2 == "timeout" { print $1 }'); do
      kill -TERM "$p"
    done
  ) &
  E2E_WATCHDOG=$!
  _e2e_say "e2e $E2E_NAME: prefix $WINEPREFIX ($VLM_WINE_LOCALE), display $DISPLAY"
}

_e2e_end() {
  local rc=$? pid n
  trap - EXIT TERM INT HUP
  [ -f "$E2E_TMP/failures" ] && E2E_FAILS=$(wc -l <"$E2E_TMP/failures")
  if [ "$rc" -eq 0 ] && [ "$E2E_FAILS" -gt 0 ]; then rc=1; fi
  if [ -n "$E2E_WATCHDOG" ]; then
    kill "$E2E_WATCHDOG" 2>/dev/null
    wait "$E2E_WATCHDOG" 2>/dev/null
  fi
  if [ "$rc" -ne 0 ] && [ -n "$E2E_STARTED" ]; then
    e2e_shot failure >/dev/null 2>&1
    drv windows >"$VLM_ARTIFACTS/windows.txt" 2>&1
    _e2e_count
    for ((n = 1; n <= E2E_N; n++)); do
      if [ -s "$E2E_TMP/prog$n.out" ]; then
        _e2e_say "--- output of program $n:"
        cat "$E2E_TMP/prog$n.out" >&2
      fi
    done
  fi
  # Ending the prefix's server ends every Wine process of the test.
  if [ -n "$E2E_PREFIX" ]; then
    wine_server_stop
    _e2e_reap || rc=1
  fi
  for pid in "${E2E_PIDS[@]}"; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  vlm_display_stop
  if [ -n "$E2E_PREFIX" ] && [ -z "${E2E_KEEP:-}" ]; then rm -rf "$E2E_PREFIX"; fi
  [ -n "$E2E_TMP" ] && rm -rf "$E2E_TMP"
  _e2e_say "e2e $E2E_NAME: $E2E_CHECKS checks, $E2E_FAILS failed, exit $rc"
  exit "$rc"
}

# Wine processes still running in the test's prefix (they all carry its
# WINEPREFIX): none should be left once its server has ended.
_e2e_prefix_pids() {
  local f pid
  for f in $(grep -lzxF "WINEPREFIX=$E2E_PREFIX" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${f#/proc/}
    pid=${pid%/environ}
    # Under emulation a 32-bit Wine process is the emulator's.
    case "$(readlink "/proc/$pid/exe" 2>/dev/null)" in
      */wine* | */qemu-i386*) echo "$pid" ;;
    esac
  done
}

_e2e_reap() {
  local i left
  for i in $(seq 50); do
    left=$(_e2e_prefix_pids)
    [ -z "$left" ] && return 0
    sleep 0.1
  done
  _e2e_say "Test failed: Wine processes left after the test:"
  ps -o pid,args -p "$(echo $left | tr ' ' ,)" >&2
  kill -9 $left 2>/dev/null
  return 1
}

# The programs started so far, counted in a file: a program started inside
# $(...) gets a number of its own too, and no later program takes over its
# output or its exit code.
_e2e_count() { E2E_N=$(cat "$E2E_TMP/.programs" 2>/dev/null || echo 0); }

e2e_start() {
  local dir=. secs=${E2E_PROG_TIMEOUT:-120}
  while :; do
    case "${1:-}" in
      --dir) dir=$2; shift 2 ;;
      --timeout) secs=$2; shift 2 ;;
      *) break ;;
    esac
  done
  secs=$((secs * VLM_E2E_SLOWDOWN))
  _e2e_count
  E2E_N=$((E2E_N + 1))
  echo "$E2E_N" >"$E2E_TMP/.programs"
  E2E_LAST=$E2E_N
  local out="$E2E_TMP/prog$E2E_N.out" rcf="$E2E_TMP/prog$E2E_N.rc"
  (
    cd "$dir" || exit 1
    (vlm_without_fds timeout -k 5 "$secs" $VLM_WINE "$@") </dev/null >"$out" 2>&1
    echo $? >"$rcf.tmp" && mv "$rcf.tmp" "$rcf"
  ) &
  E2E_PID=$!
  E2E_PIDS+=("$E2E_PID")
}

e2e_wait_exit() {
  local secs=$((${1:-60} * VLM_E2E_SLOWDOWN)) n=${2:-$E2E_LAST} i
  local rcf="$E2E_TMP/prog$n.rc"
  for ((i = 0; i < secs * 10; i++)); do
    if [ -f "$rcf" ]; then
      cat "$rcf"
      return 0
    fi
    sleep 0.1
  done
  echo timeout
  return 1
}

# The output goes through files: Wine's background services inherit the
# program's handles and must not hold a caller's pipe open.
drv() {
  local out err rc
  out=$(mktemp "$E2E_TMP/drv.XXXXXX")
  err=$(mktemp "$E2E_TMP/drv.XXXXXX")
  (vlm_without_fds timeout -k 5 "$((${E2E_DRV_TIMEOUT:-60} * VLM_E2E_SLOWDOWN))" $VLM_WINE "$E2E_DRIVER" "$@") </dev/null >"$out" 2>"$err"
  rc=$?
  cat "$out"
  cat "$err" >&2
  rm -f "$out" "$err"
  return $rc
}

# One field (1-based: 1 id, 2 class, 3 flags, 4 text, 5 hex, 6 items) of
# the first control with this id in `drv list`.
drv_field() {
  local title=$1 id=$2 field=$3
  shift 3
  drv list "$title" "$@" | awk -F'\t' -v id="$id" -v f="$field" '$1 == id { print $f; exit }'
}

e2e_shot() {
  local file="$VLM_ARTIFACTS/$1.png"
  timeout 30 import -window root -display "$DISPLAY" "$file" || { _e2e_say "screenshot $1 failed"; return 1; }
  echo "$file"
}

e2e_winpath() {
  local p prefix
  p=$(realpath -m "$1")
  prefix=$(realpath -m "$WINEPREFIX/drive_c")
  case "$p" in
    "$prefix") printf 'C:\\\n' ;;
    "$prefix"/*) p=${p#"$prefix"}; printf 'C:%s\n' "${p//\//\\}" ;;
    *) printf 'Z:%s\n' "${p//\//\\}" ;;
  esac
}

# Registry access through the driver: values with Polish letters pass
# unchanged both ways (reg.exe prints in the OEM code page).
e2e_reg_add() { drv regset "$1" "$2" "$3" "$4"; }
e2e_reg_del() { drv regdel "$@"; }
e2e_reg_query() {
  local line
  line=$(drv regget "$1" "$2") || return 1
  printf '%s %s\n' "${line%%$'\t'*}" "${line#*$'\t'}"
}
e2e_reg_import() {
  local out rc
  out=$(mktemp "$E2E_TMP/reg.XXXXXX")
  (vlm_without_fds timeout -k 5 $((60 * VLM_E2E_SLOWDOWN)) $VLM_WINE reg import "$(e2e_winpath "$1")") </dev/null >"$out" 2>&1
  rc=$?
  [ "$rc" -eq 0 ] || cat "$out" >&2
  rm -f "$out"
  return $rc
}

expect_eq() {
  E2E_CHECKS=$((E2E_CHECKS + 1))
  [ "$2" == "$3" ] && return 0
  _e2e_failed "$1: expected \"$2\", got \"$3\""
  return 1
}

expect_match() {
  E2E_CHECKS=$((E2E_CHECKS + 1))
  [[ "$3" =~ $2 ]] && return 0
  _e2e_failed "$1: expected a match of /$2/, got \"$3\""
  return 1
}

expect_ok() {
  local what=$1 rc
  shift
  E2E_CHECKS=$((E2E_CHECKS + 1))
  "$@"
  rc=$?
  [ "$rc" -eq 0 ] && return 0
  _e2e_failed "$what: \"$*\" exited with $rc"
  return 1
}

# For effects that come later (a posted click, real input): re-runs CMD
# until it prints EXPECTED, for at most SECS seconds.
expect_eventually() {
  local what=$1 want=$2 secs=$(($3 * VLM_E2E_SLOWDOWN)) got start=$SECONDS
  shift 3
  E2E_CHECKS=$((E2E_CHECKS + 1))
  while :; do
    got=$("$@" 2>/dev/null)
    [ "$got" == "$want" ] && return 0
    [ $((SECONDS - start)) -ge "$secs" ] && break
    sleep 0.2
  done
  _e2e_failed "$what: expected \"$want\" within $secs s, got \"$got\""
  return 1
}

fail() {
  _e2e_failed "$*"
  exit 1
}

must() {
  "$@" && return 0
  local rc=$?
  _e2e_failed "\"$*\" exited with $rc"
  exit 1
}
