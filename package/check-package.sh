#!/bin/bash
# The release check of a translation package: what would reach the players
# is whole, opens, and runs on their Windows.
#
#   check-package.sh [--game-exe ORIGINAL] [--build DIR] PACKAGE
#
# PACKAGE is the package folder or its zip. ORIGINAL is the game's original
# executable: with it the patch list must turn it into the translated
# executable that the list's version line names. DIR is the build whose
# release files the package must carry (default: build/ of this repository,
# or $VLM_BUILD_DIR).
#
# Prints every problem, one per line ("FILE: text" or "FILE:LINE: text"),
# and warnings ("FILE:LINE: warning: text"), then a summary. Exits 1 when it
# found a problem, 0 when none (warnings allowed), 2 when it cannot check.
set -uo pipefail
# The findings of a pipeline are counted in this shell.
shopt -s lastpipe
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VLM_BUILD_DIR:-$root/build}
game_exe=
while [ $# -gt 1 ]; do
  case $1 in
    --game-exe) game_exe=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -eq 1 ] || { echo "usage: check-package.sh [--game-exe ORIGINAL] [--build DIR] PACKAGE" >&2; exit 2; }
target=$1
[ -e "$target" ] || { echo "check: no such package folder or zip: $target" >&2; exit 2; }
[ -z "$game_exe" ] || [ -f "$game_exe" ] || { echo "check: no such game executable: $game_exe" >&2; exit 2; }
vlmpatch=$build/tools/vlmpatch/vlmpatch
release=$build/win
for tool in 7zz perl xmllint i686-w64-mingw32-objdump; do
  command -v $tool >/dev/null || { echo "check: $tool is missing: run ./scripts/setup" >&2; exit 2; }
done
[ -x "$vlmpatch" ] || { echo "check: $vlmpatch is missing: run ./scripts/build" >&2; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
problems=0
warnings=0
problem() { echo "$1: $2"; problems=$((problems + 1)); }
warning() { echo "$1: warning: $2"; warnings=$((warnings + 1)); }
finish() {
  if [ "$problems" -gt 0 ]; then
    echo "The package FAILED the release check: $problems problem(s), $warnings warning(s). Do not release it."
    exit 1
  fi
  echo "The package passed the release check ($warnings warning(s))."
  exit 0
}
# Forwards finding lines of a helper, counting them.
findings() {
  local line
  while IFS= read -r line; do
    echo "$line"
    case $line in
      *": warning: "*) warnings=$((warnings + 1)) ;;
      *) problems=$((problems + 1)) ;;
    esac
  done
}

# ---- The package folder: the given one, or the zip's content.
echo "Checking the package $target"
if [ -d "$target" ]; then
  pkg=$target
else
  if ! 7zz x -bso0 -bsp0 -bse1 -p- -o"$tmp/zip" "$target" </dev/null >"$tmp/zip.log" 2>&1; then
    problem "$(basename "$target")" "the zip is damaged or is not a zip archive, so players could not unpack it ($(grep -m1 -iE 'error|cannot|unexpected' "$tmp/zip.log" | sed 's/^ERROR: //'))"
    finish
  fi
  pkg=$tmp/zip
  # The package zip holds one folder, the package.
  shopt -s nullglob dotglob
  top=("$tmp/zip"/*)
  shopt -u nullglob dotglob
  [ ${#top[@]} -eq 1 ] && [ -d "${top[0]}" ] && pkg=${top[0]}
fi

# ---- Layout: what Langmend expects beside itself.
declare -A role=(
  [Langmend.exe]="the installer"
  [VLMConfig.exe]="the game's configuration program in Polish"
  [unloc.exe]="the extractor that unpacks tr.7z"
  [tr.7z]="the archive of the translated data"
  [patch-exe.txt]="the patch list of the game's executable"
  [field.loc]="the field texts"
  [field.bat]="the last stage of a CD installation"
  [field-steam.bat]="the last stage of a Steam installation"
)
layout=(Langmend.exe VLMConfig.exe unloc.exe tr.7z patch-exe.txt field.loc field.bat field-steam.bat)
for f in "${layout[@]}"; do
  [ -f "$pkg/$f" ] || problem "$f" "missing: the package must hold it (${role[$f]})"
done
for path in "$pkg"/* "$pkg"/.[!.]*; do
  [ -e "$path" ] || continue
  f=$(basename "$path")
  [ -n "${role[$f]+set}" ] && continue
  if [ "$f" = fld ]; then
    warning "$f" "not part of the package: a folder left by unpacking tr.7z here; the installer would start its stage scripts before it unpacks its own; remove it"
  else
    warning "$f" "not part of the package; every player would get it too"
  fi
done

# ---- tr.7z: opens, tests clean, holds the stage scripts.
a=$pkg/tr.7z
if [ -f "$a" ]; then
  if ! 7zz l -slt -ba -p- "$a" </dev/null >"$tmp/list" 2>"$tmp/list.err"; then
    problem tr.7z "cannot be opened as a 7z archive ($(grep -m1 -iE 'error|cannot|wrong' "$tmp/list.err" "$tmp/list" -h | sed 's/^ERROR: //'))"
  else
    paths=$(sed -n 's/^Path = //p' "$tmp/list" | tr '\\' '/')
    if grep -q '^Encrypted = +' "$tmp/list"; then
      problem tr.7z "is protected with a password: the extractor runs without a window and would wait for the password for ever"
    elif ! 7zz t -bso0 -bsp0 -p- "$a" </dev/null >"$tmp/test" 2>&1; then
      problem tr.7z "is damaged: 7-Zip's test failed ($(grep -m1 -iE 'error' "$tmp/test" | sed 's/^ERROR: //'))"
    fi
    for s in fld/import.bat fld/battle.bat; do
      grep -qixF "$s" <<<"$paths" ||
        problem tr.7z "does not hold $s: the installer waits for it to start that stage, so the stage never runs"
    done
    outside=$(grep -viE '^fld(/|$)' <<<"$paths" | head -n 3 | xargs -r -d '\n' printf '"%s" ')
    [ -z "$outside" ] ||
      warning tr.7z "holds files outside fld/ (${outside% }): they are unpacked beside the installer and never installed"
    # The batch files inside, each as cmd.exe will read it.
    grep -iE '\.(bat|cmd)$' <<<"$paths" > "$tmp/scripts"
    if [ -s "$tmp/scripts" ] &&
       7zz x -bso0 -bsp0 -bse0 -p- -spd -o"$tmp/tr" "$a" @"$tmp/scripts" </dev/null >/dev/null 2>&1; then
      while IFS= read -r s; do
        [ -f "$tmp/tr/$s" ] && perl "$root/package/check-batch-file.pl" "tr.7z/$s" "$tmp/tr/$s" | findings
      done < "$tmp/scripts"
    fi
  fi
fi

# ---- The field scripts beside the installer.
for s in field.bat field-steam.bat; do
  [ -f "$pkg/$s" ] && perl "$root/package/check-batch-file.pl" "$s" "$pkg/$s" | findings
done

# ---- The patch list, read as the installer reads it. vlmpatch's lines
# name the file by the path given, here the package's own name for it.
list=$pkg/patch-exe.txt
vlmpatch_findings() {
  sed -e "s|$tmp/patched/||g" -e "s|$list|patch-exe.txt|g" | findings
}
if [ -f "$list" ]; then
  "$vlmpatch" check "$list" 2>&1 >/dev/null | vlmpatch_findings
  has_version=$(grep -c '^#vlmpatch ' "$list")
  [ "$has_version" -gt 0 ] ||
    warning patch-exe.txt "has no version line (#vlmpatch): the installer cannot refuse a game executable of another version; make the list with vlmpatch make"
  if [ -n "$game_exe" ]; then
    if [ "$has_version" -eq 0 ]; then
      problem patch-exe.txt "cannot be verified against $game_exe: it has no version line naming the translated executable"
    else
      # The translated executable the list makes, then vlmpatch verify of
      # the original and it against the version line.
      mkdir -p "$tmp/patched"
      made="$tmp/patched/$(basename "$game_exe") with patch-exe.txt"
      cp "$game_exe" "$made"
      if "$vlmpatch" apply "$list" "$made" 2>&1 >/dev/null | vlmpatch_findings; then
        "$vlmpatch" verify "$list" "$game_exe" "$made" 2>&1 >/dev/null | vlmpatch_findings
      fi
    fi
  fi
fi

# ---- The programs: this build's i686 release files, and 7-Zip's 32-bit
# console as the extractor.
# A little-endian number of N bytes at OFFSET of FILE.
le() { od -An -tu"$3" -j "$2" -N "$3" "$1" 2>/dev/null | tr -d ' '; }
# "MACHINE MAGIC SUBSYSTEM" of a Windows program's PE header, in hex, or
# nothing when FILE is not one.
pe_header() {
  local f=$1 pe
  [ "$(head -c 2 "$f")" = MZ ] || return 0
  pe=$(le "$f" 60 4)
  [ -n "$pe" ] && [ "$(od -An -c -j "$pe" -N 4 "$f" | tr -d ' ')" = 'PE\0\0' ] || return 0
  printf '%x %x %x\n' "$(le "$f" $((pe + 4)) 2)" "$(le "$f" $((pe + 24)) 2)" "$(le "$f" $((pe + 24 + 68)) 2)"
}
resource_types() {
  i686-w64-mingw32-objdump -p "$1" | sed -n '/The .rsrc Resource Directory section/,$p' |
    sed -n 's/^[0-9a-f]\{3\}   Entry: ID: 0x\([0-9a-f]*\),.*/\1/p' |
    while read -r id; do echo $((16#$id)); done | xargs
}
has_type() { case " $1 " in *" $2 "*) return 0 ;; esac; return 1; }
utf16_in() { grep -qaF "$(printf '%s' "$2" | iconv -f UTF-8 -t UTF-16LE | tr -d '\0')" <(tr -d '\0' <"$1"); }

# Is it a 32-bit Windows program of the given kind (GUI or console)?
# Reports why not.
windows_program() {
  local f=$1 kind=$2 machine magic sub
  read -r machine magic sub <<<"$(pe_header "$pkg/$f")"
  case $machine:$magic in
    14c:10b) ;;
    :) problem "$f" "is not a Windows program"; return 1 ;;
    8664:20b) problem "$f" "is a 64-bit Windows program: the package must carry the 32-bit one (Windows XP and 32-bit Windows cannot start it)"; return 1 ;;
    *) problem "$f" "is not a 32-bit Windows program for Intel processors (machine $machine)"; return 1 ;;
  esac
  local -A kinds=([2]=GUI [3]=console)
  [ "$sub" = "$kind" ] || { problem "$f" "is a ${kinds[$sub]:-subsystem $sub} program, not a ${kinds[$kind]} one"; return 1; }
  return 0
}

release_file() {
  local f=$1 built=$2
  windows_program "$f" 2 || return 1
  if i686-w64-mingw32-objdump -h "$pkg/$f" | grep -q ' \.debug'; then
    problem "$f" "carries debug information: it is not a release file (take the one ./scripts/package builds)"
  fi
  if [ ! -f "$built" ]; then
    warning "$f" "cannot be compared with this build's file: $built is missing (run ./scripts/build)"
  elif ! cmp -s "$pkg/$f" "$built"; then
    problem "$f" "is not the one this build made ($built): the package is older or newer than the programs; make it again with ./scripts/package"
  fi
  return 0
}

audited=()
if [ -f "$pkg/Langmend.exe" ] && release_file Langmend.exe "$release/installer/Langmend.exe"; then
  audited+=("$pkg/Langmend.exe")
  manifest=$(strings -a -n 2 "$pkg/Langmend.exe" | sed -n '/^<?xml/,/^<\/assembly>/p')
  level=
  if has_type "$(resource_types "$pkg/Langmend.exe")" 24 && [ -n "$manifest" ]; then
    level=$(xmllint --xpath 'string(//*[local-name()="requestedExecutionLevel"]/@level)' - <<<"$manifest" 2>/dev/null)
  fi
  [ "$level" = requireAdministrator ] ||
    problem Langmend.exe "lacks its manifest asking for administrator rights: on Windows Vista and later the translation would land in the user's VirtualStore instead of the game folder"
fi
if [ -f "$pkg/VLMConfig.exe" ] && release_file VLMConfig.exe "$release/config/VLMConfig.exe"; then
  audited+=("$pkg/VLMConfig.exe")
  has_type "$(resource_types "$pkg/VLMConfig.exe")" 24 &&
    problem VLMConfig.exe "carries a manifest: it would no longer see the settings and files that the game sees on Windows Vista and later"
fi
# The import audit's findings for one program. It compiles a probe for each
# program, seconds of work: with VLM_CHECK_CACHE set to a folder (the table
# test runs the check over the same programs again and again), the findings
# are kept there by the program's checksum.
import_audit() {
  local exe=$1 key cached
  if [ -z "${VLM_CHECK_CACHE:-}" ]; then
    "$root/tests/ship/import-audit.sh" "$exe" 2>&1
    return
  fi
  key=$(cat "$exe" "$root/tests/ship/import-audit.sh" "$root/tests/ship/xp-imports.txt" | sha256sum | cut -c1-32)
  cached=$VLM_CHECK_CACHE/audit-$key
  if [ ! -f "$cached" ]; then
    mkdir -p "$VLM_CHECK_CACHE"
    "$root/tests/ship/import-audit.sh" "$exe" > "$cached.new" 2>&1
    mv "$cached.new" "$cached"
  fi
  sed "s|^[^:]*:|$(basename "$exe"):|" "$cached"
}
for exe in "${audited[@]}"; do
  import_audit "$exe" | grep -v 'all in Windows XP SP3$' | sed 's/$/ (Windows XP SP3 could not start it)/' | findings
done
if [ -f "$pkg/unloc.exe" ] && windows_program unloc.exe 3; then
  utf16_in "$pkg/unloc.exe" "7-Zip" ||
    problem unloc.exe "is not 7-Zip's console (its version information does not name 7-Zip)"
fi

finish
