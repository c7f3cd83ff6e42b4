#!/bin/bash
# Packs a translation's data into the payload archive that Langmend unpacks:
#
#   pack-payload.sh DIR ARCHIVE
#
# ARCHIVE (tr.7z) gets DIR/fld and everything below it, as fld/...
set -euo pipefail
dir=${1:?the folder holding fld/}
out=$(realpath -m "${2:?the archive to make}")
[ -d "$dir/fld" ] || { echo "pack-payload: no folder $dir/fld" >&2; exit 1; }
rm -f "$out"
cd "$dir"
7zz a -t7z -bso0 -bsp0 "$out" fld
