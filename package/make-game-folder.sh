#!/bin/bash
# Makes a synthetic installed game for the installer's tests and demo.
#
#   make-game-folder.sh GAMEDIR cd|steam [PATCHLIST]
#
# GAMEDIR gets the game executable ("VLM.exe" for the CD edition, "VLM_EN.exe"
# for the Steam edition, 4 MiB), the game's own configuration utility
# "vlmconfig.exe" and a data folder. PATCHLIST, when given, gets a patch list
# of exactly 29524 CR LF entries for that executable, with the offset written
# in every accepted form; PATCHLIST.expected lists "offset value" of every
# entry in decimal, sorted by offset. Every entry names its own offset and
# changes the byte there, so the patched executable differs from the original
# at exactly those offsets.
set -euo pipefail
dir=${1:?game folder}
edition=${2:?cd or steam}
list=${3:-}
size=4194304
entries=29524

case $edition in
  cd) exe=VLM.exe ;;
  steam) exe=VLM_EN.exe ;;
  *) echo "edition must be cd or steam" >&2; exit 2 ;;
esac

mkdir -p "$dir/DATA"
# Bytes below 0x80 only (the header, digits and line ends); the list writes
# bytes of 0x80 and above.
{ printf 'MZ'; seq 1 700000; } > "$dir/$exe"
truncate -s $size "$dir/$exe"
{ printf 'MZ'; printf 'Velmora Saga configuration utility (original)\n'; seq 1 20000; } \
  > "$dir/vlmconfig.exe"
printf 'MAP_NORTH_PASS=North Pass\r\nMAP_OLD_MILL=Old Mill by the River\r\n' > "$dir/DATA/field.loc"
printf 'Velmora Saga\r\n' > "$dir/DATA/readme.txt"

if [ -n "$list" ]; then
  # The offsets step by a prime through the file, so none repeats.
  awk -v n=$entries -v size=$size -v expected="$list.expected" '
    BEGIN {
      for (i = 0; i < n; i++) {
        off = (1024 + i * 7919) % size
        val = 128 + (i * 37) % 128
        v = (i % 7 == 0) ? val - 256 : val          # -1 stores 255
        f = i % 5
        if (f == 0)      printf "%d|%d\r\n", off, v
        else if (f == 1) printf "$%X|%d\r\n", off, v
        else if (f == 2) printf "0x%x|%d\r\n", off, v
        else if (f == 3) printf "  %d|%d\r\n", off, v
        else             printf "X%08X|%d\r\n", off, v
        print off, val > expected
      }
    }' > "$list"
  sort -n -o "$list.expected" "$list.expected"
fi
