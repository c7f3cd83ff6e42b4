#!/bin/bash
# What ships, as Windows' loader and file properties see it:
#
#   release-files-test.sh I686_BUILD_DIR
#
# Both programs are stripped and carry a version resource with their Polish
# description; Langmend carries an application manifest that asks for
# administrator rights, VLMConfig none (it must see the game's virtualised
# registry key and files, as the game does).
set -uo pipefail
bin=${1:?the i686 build folder}
status=0
failed() { echo "FAILED: $*"; status=1; }

# The resource types at the top level of the resource directory, in decimal,
# on one line.
resource_types() {
  i686-w64-mingw32-objdump -p "$1" | sed -n '/The .rsrc Resource Directory section/,$p' |
    sed -n 's/^[0-9a-f]\{3\}   Entry: ID: 0x\([0-9a-f]*\),.*/\1/p' |
    while read -r id; do echo $((16#$id)); done | xargs
}
has_type() { case " $1 " in *" $2 "*) return 0 ;; esac; return 1; }

# A text as the UTF-16 bytes that a version resource holds, in hex.
utf16_hex() { printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | od -An -v -tx1 | tr -d ' \n'; }

check_version() {
  local exe=$1 hex field
  hex=$(od -An -v -tx1 "$exe" | tr -d ' \n')
  shift
  for field in "$@"; do
    case $hex in
      *"$(utf16_hex "$field")"*) ;;
      *) failed "$(basename "$exe"): the version resource lacks \"$field\"" ;;
    esac
  done
}

for exe in "$bin/installer/Langmend.exe" "$bin/config/VLMConfig.exe"; do
  name=$(basename "$exe")
  [ -f "$exe" ] || { failed "no $exe"; continue; }
  if i686-w64-mingw32-objdump -h "$exe" | grep -q ' \.debug'; then
    failed "$name carries debug sections"
  fi
  types=$(resource_types "$exe")
  has_type "$types" 16 || failed "$name has no version resource"
  echo "$name: $(stat -c %s "$exe") bytes, resource types $types"
done

lm=$bin/installer/Langmend.exe
vc=$bin/config/VLMConfig.exe
has_type "$(resource_types "$lm")" 24 || failed "Langmend.exe has no manifest resource"
has_type "$(resource_types "$vc")" 24 && failed "VLMConfig.exe has a manifest resource"

# The manifest as stored: well-formed, and asking for administrator rights.
manifest=$(strings -a -n 2 "$lm" | sed -n '/^<?xml/,/^<\/assembly>/p')
if ! xmllint --noout - <<<"$manifest"; then
  failed "Langmend.exe's manifest is not well-formed XML"
fi
level=$(xmllint --xpath 'string(//*[local-name()="requestedExecutionLevel"]/@level)' - <<<"$manifest")
[ "$level" = requireAdministrator ] ||
  failed "Langmend.exe's manifest asks for \"$level\", not requireAdministrator"

check_version "$lm" "Instalator spolszczenia Velmora Saga" "Spolszczenie Velmora Saga" \
  "© 2026 Zespół spolszczenia Velmora Saga" "Langmend.exe" "1.1.0"
check_version "$vc" "Konfiguracja gry Velmora Saga (wersja polska)" "Spolszczenie Velmora Saga" \
  "© 2026 Zespół spolszczenia Velmora Saga" "VLMConfig.exe" "1.1.0"
exit $status
