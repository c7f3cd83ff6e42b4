#!/bin/bash
# What ships, as Windows' loader and file properties see it:
#
#   release-files-test.sh I686_BUILD_DIR
#
# Both programs are stripped and carry a version resource with their Polish
# description; Langmend carries an application manifest that asks for
# administrator rights, VLMConfig none (it must see the game's virtualised
# registry key and files, as the game does). vlmpatch.exe's manifest asks to
# run as its caller: its name alone would make Vista and later take it for an
# installer. Nothing else may invite that guess for VLMConfig, which has no
# manifest to overrule it: neither its file name nor its version strings
# name a keyword of the installer detection.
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

for exe in "$bin/installer/Langmend.exe" "$bin/config/VLMConfig.exe" "$bin/tools/vlmpatch/vlmpatch.exe"; do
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
has_type "$(resource_types "$vc")" 24 && failed "VLMConfig.exe has a manifest resource"

# The manifest as stored: well-formed, and asking for the execution level.
check_manifest() {
  local exe=$1 want=$2 name manifest level
  name=$(basename "$exe")
  has_type "$(resource_types "$exe")" 24 || { failed "$name has no manifest resource"; return; }
  manifest=$(strings -a -n 2 "$exe" | sed -n '/^<?xml/,/^<\/assembly>/p')
  if ! xmllint --noout - <<<"$manifest"; then
    failed "$name's manifest is not well-formed XML"
  fi
  level=$(xmllint --xpath 'string(//*[local-name()="requestedExecutionLevel"]/@level)' - <<<"$manifest")
  [ "$level" = "$want" ] || failed "$name's manifest asks for \"$level\", not $want"
}
check_manifest "$lm" requireAdministrator
vp=$bin/tools/vlmpatch/vlmpatch.exe
check_manifest "$vp" asInvoker

# The UTF-16 strings of the version resource, up to VarFileInfo.
version_strings() { strings -a -el "$1" | sed -n '/^VS_VERSION_INFO$/,/^VarFileInfo$/p'; }
# The words by which Vista and later take a program without an execution
# level for an installer, in the program's file name or version strings.
installer_words() {
  { basename "$1"; version_strings "$1"; } |
    grep -ioE 'install|setup|update|patch' | tr 'A-Z' 'a-z' | sort -u | xargs
}
words=$(installer_words "$vc")
[ -z "$words" ] || failed "VLMConfig.exe names installer words: $words"
# The check can fail: vlmpatch.exe names "patch" in both places.
[ "$(installer_words "$vp")" = patch ] || failed "no installer word found in vlmpatch.exe"
version_strings "$vp" | grep -qi patch ||
  failed "no installer word found in the version strings of vlmpatch.exe"

check_version "$lm" "Instalator spolszczenia Velmora Saga" "Spolszczenie Velmora Saga" \
  "© 2026 Zespół spolszczenia Velmora Saga" "Langmend.exe" "1.1.0"
check_version "$vp" "Lista poprawek pliku programu Velmora Saga" "vlmpatch.exe" "1.1.0"
check_version "$vc" "Konfiguracja gry Velmora Saga (wersja polska)" "Spolszczenie Velmora Saga" \
  "© 2026 Zespół spolszczenia Velmora Saga" "VLMConfig.exe" "1.1.0"
exit $status
