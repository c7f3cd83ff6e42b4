#!/bin/bash
# The runs of scripts/bench's extraction figures on one road: in a fresh
# prefix of $VLM_WINE_ROOT ($VLM_WINE_ARCH), as the caller runs it (directly,
# or inside tests/harness/emu/emu-run for the emulated road):
#
#   extraction_road.sh WORK UNLOC RUNS FILES BYTES [LANGMEND DRIVER]
#
# WORK holds tr.7z; UNLOC is the 7-Zip console to measure. RUNS runs of
# "UNLOC x -y -bso0 -bspN tr.7z" for N = 0 and 1 (the progress to a pipe,
# as Langmend reads it), alternating, each into an empty WORK/out. With
# LANGMEND: the player's wait, that Langmend.exe with UNLOC as its unloc.exe
# beside tr.7z in C:\Spolszczenie, from "Dalej >" until its status says 100%,
# polled with the harness's DRIVER.
#
# Every run is checked: exit code 0, and the unpacked fld\ has FILES files of
# BYTES bytes in all. Prints "bsp0 SECONDS", "bsp1 SECONDS" per run and
# "wait SECONDS OWN-CLOCK" for the player's wait; the first failed run ends
# the script with exit code 1 and its reason on stderr, and no figure for it.
set -uo pipefail
work=${1:?work folder} unloc=${2:?console} runs=${3:?runs} files=${4:?files} bytes=${5:?bytes}
langmend=${6:-} driver=${7:-}
work=$(realpath "$work") unloc=$(realpath "$unloc")
[ -z "$langmend" ] || { langmend=$(realpath "$langmend"); driver=$(realpath "$driver"); }
here=$(cd "$(dirname "$0")/../harness" && pwd)
. "$here/wine-env.sh"
. "$here/display.sh"
VLM_DISPLAY_NO_TRAP=1 vlm_display_start || exit 1
export WINEPREFIX="$VLM_WINE_ROOT/bench-extraction"
trap 'wine_server_stop; rm -rf "$WINEPREFIX"; vlm_display_stop' EXIT
wine_fresh_prefix "$WINEPREFIX" && wine_server_start || { echo "no Wine prefix ($VLM_WINE_ARCH)" >&2; exit 1; }

now() { date +%s.%N; }
seconds() { LC_ALL=C awk -v s="$1" -v e="$2" 'BEGIN { printf "%.2f", e - s }'; }
failed() { echo "$1: FAILED: $2" >&2; exit 1; }
# The unpacked tree under $1/fld: "ok", or what is wrong with it.
tree_check() {
  local n b
  n=$(find "$1/fld" -type f 2>/dev/null | wc -l)
  b=$(find "$1/fld" -type f -printf '%s\n' 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }')
  if [ "$n" -eq "$files" ] && [ "$b" -eq "$bytes" ]; then
    echo ok
  else
    echo "unpacked $n files of $b bytes, expected $files files of $bytes bytes"
  fi
}

cp "$unloc" "$work/unloc-road.exe"
mkdir -p "$work/out"
cd "$work/out" || exit 1
for ((run = 1; run <= runs; run++)); do
  for progress in 0 1; do
    rm -rf "$work/out"/*
    t0=$(now)
    (vlm_without_fds timeout 3600 $VLM_WINE ../unloc-road.exe x -y -bso0 -bsp$progress ../tr.7z) \
      </dev/null 2>"$work/road.err" | cat >/dev/null
    rc=${PIPESTATUS[0]}
    t1=$(now)
    what="$(basename "$unloc") -bsp$progress, run $run"
    [ "$rc" -eq 0 ] || failed "$what" "exit code $rc: $(tail -3 "$work/road.err" | tr '\n' ' ')"
    check=$(tree_check "$work/out")
    [ "$check" = ok ] || failed "$what" "$check"
    echo "bsp$progress $(seconds "$t0" "$t1")"
  done
done
rm -rf "$work/out" "$work/unloc-road.exe" "$work/road.err"
cd "$work" || exit 1
[ -n "$langmend" ] || exit 0

pkg=$WINEPREFIX/drive_c/Spolszczenie title="Instalator spolszczenia Velmora Saga"
mkdir -p "$pkg"
cp "$langmend" "$pkg/Langmend.exe"
cp "$unloc" "$pkg/unloc.exe"
mv "$work/tr.7z" "$pkg/tr.7z"
trap 'wine_server_stop; mv "$pkg/tr.7z" "$work/tr.7z" 2>/dev/null; rm -rf "$WINEPREFIX"; vlm_display_stop' EXIT
drv() { (vlm_without_fds timeout 120 $VLM_WINE "$driver" "$@") </dev/null 2>/dev/null; }
(cd "$pkg" && vlm_without_fds timeout 7200 $VLM_WINE Langmend.exe) </dev/null >/dev/null 2>&1 &
drv wait-window "$title" 120000 >/dev/null || failed "player's wait" "no Langmend window"
t0=$(now)
drv click "$title" 121 >/dev/null || failed "player's wait" "\"Dalej >\" could not be clicked"
status=""
until grep -q '100%\|Nie ' <<<"$status"; do
  sleep 0.1
  status=$(drv gettext "$title" 111)
  kill -0 $! 2>/dev/null || failed "player's wait" "Langmend ended"
done
t1=$(now)
grep -q '100%' <<<"$status" || failed "player's wait" "Langmend's status: $(tr '\n' ' ' <<<"$status")"
check=$(tree_check "$pkg")
[ "$check" = ok ] || failed "player's wait" "$check"
echo "wait $(seconds "$t0" "$t1") $(sed -n 's/.*zakończone po \([0-9:]*\).*/\1/p' <<<"$status")"
