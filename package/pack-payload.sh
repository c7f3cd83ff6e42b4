#!/bin/bash
# Packs a translation's data into the payload archive that Langmend unpacks:
#
#   pack-payload.sh DIR ARCHIVE
#
# ARCHIVE (tr.7z) gets DIR/fld and everything below it, as fld/...
#
# The options serve the player's wait: the installer unpacks tr.7z with the
# 32-bit 7-Zip console while the credits count down, and nothing makes sure
# it has finished when the player goes on to install. On 257 MiB of mixed
# data (text, program code, data that does not compress) 7-Zip unpacked
# Deflate in a third of the processor time of LZMA2 level 5, for an archive
# a fifth bigger; storing without compression unpacks faster still but more
# than doubles the download. Hence:
#   Deflate, level 5  single-threaded decoding, but about three times as fast
#                     as LZMA2's, and with a 32 KiB window it needs almost
#                     no memory on an old PC;
#   solid             one solid block: the many small files compress
#                     together, and 7-Zip unpacks blocks one after another
#                     anyway, so splitting buys no speed;
#   threads           do not matter for Deflate's decoding; packing uses
#                     what the machine has.
# The options are in pack-options.txt, which vlmpatch package (the Windows
# road) carries compiled in.
set -euo pipefail
read -r -a options < "$(dirname "$0")/pack-options.txt"
dir=${1:?the folder holding fld/}
out=$(realpath -m "${2:?the archive to make}")
[ -d "$dir/fld" ] || { echo "pack-payload: no folder $dir/fld" >&2; exit 1; }
rm -f "$out"
cd "$dir"
7zz a "${options[@]}" -bso0 -bsp0 "$out" fld
