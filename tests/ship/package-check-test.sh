#!/bin/bash
# The release check (vlmpatch check-package, the native build of the check
# that the Windows tool runs) over small made-up packages, each with one
# fault, and over a sound one, which must pass:
#
#   package-check-test.sh BUILD_DIR
#
# BUILD_DIR is the native build; its win/ holds the i686 release files and
# tools/ the native vlmpatch. Each case gets a build folder of its own whose
# "release files" are the case's, so that one fault shows as one problem.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:?the native build folder}" && pwd)
win=$build/win
# A 64-bit Windows program for the cases that need one.
x64_exe=$root/third_party/7zip-bin/node_modules/7zip-bin/win/x64/7za.exe
vlmpatch=$build/tools/vlmpatch/vlmpatch
check() { "$vlmpatch" check-package --7z 7zz "$@"; }
status=0
failed() { echo "FAILED: $*"; status=1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
crlf() { printf '%s\r\n' "$@"; }

# ---- The sound package: this build's programs, a small payload, a patch
# list made by vlmpatch from two small executables.
base=$tmp/base
mkdir -p "$base/payload/fld/teksty" "$base/pkg" "$base/game"
crlf '@echo off' 'rem Dialogue texts' 'copy /y teksty\*.txt gotowe\ > nul' > "$base/payload/fld/import.bat"
crlf '@echo off' 'echo battle ok > battle.ok' > "$base/payload/fld/battle.bat"
seq 1 3000 > "$base/payload/fld/teksty/dialogi.txt"
"$root/package/pack-payload.sh" "$base/payload" "$base/pkg/tr.7z" || failed "pack-payload.sh did not pack the payload"
crlf 'MAP_NORTH_PASS=Przełęcz Północna' > "$base/pkg/field.loc"
crlf '@echo off' 'copy /y field.loc ..\DATA\field.loc > nul' > "$base/pkg/field.bat"
crlf '@echo off' 'copy /y field.loc ..\DATA\field.loc > nul' > "$base/pkg/field-steam.bat"
cp "$win/installer/Langmend.exe" "$win/config/VLMConfig.exe" "$win/package/unloc.exe" \
  "$win/package/licencja-7-Zip.txt" "$base/pkg/"
{ printf '\xef\xbb\xbf'; crlf 'Spolszczenie gry Velmora Saga' 'Uruchom Langmend.exe i postępuj zgodnie ze wskazówkami.'; } \
  > "$base/pkg/CZYTAJ.txt"
{ printf 'MZ'; seq 1 20000; } | head -c 65536 > "$base/game/VLM.exe"
cp "$base/game/VLM.exe" "$base/game/VLM-pl.exe"
printf '\xb9\xea\xb3' | dd of="$base/game/VLM-pl.exe" bs=1 seek=4096 conv=notrunc status=none
"$build/tools/vlmpatch/vlmpatch" make "$base/game/VLM.exe" "$base/game/VLM-pl.exe" \
  -o "$base/pkg/patch-exe.txt" >/dev/null || failed "vlmpatch make did not make the fixture's list"
cp "$base/game/VLM.exe" "$base/game/VLM-other.exe"
printf 'X' | dd of="$base/game/VLM-other.exe" bs=1 seek=100 conv=notrunc status=none

# ---- The faults, one per case: a function that breaks the package $pkg
# (or the case's build $ref) and may add check options to $args.
repack() {  # repack CHANGE: tr.7z from a copy of the payload that CHANGE alters
  rm -rf "$case_dir/payload" && cp -a "$base/payload" "$case_dir/payload"
  "$1"
  rm -f "$pkg/tr.7z"
  "$root/package/pack-payload.sh" "$case_dir/payload" "$pkg/tr.7z" >/dev/null
}
case_sound() { :; }
case_sound_with_game() { args=(--game-exe "$base/game/VLM.exe"); }
case_file_missing() { rm "$pkg/field-steam.bat"; }
case_left_fld_folder() { 7zz x -bso0 -bsp0 -o"$pkg" "$pkg/tr.7z" >/dev/null; }
case_archive_damaged() { printf '\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' | dd of="$pkg/tr.7z" bs=1 seek=40 conv=notrunc status=none; }
case_archive_cut_short() { truncate -s 100 "$pkg/tr.7z"; }
case_archive_with_password() {
  rm -f "$pkg/tr.7z"
  (cd "$base/payload" && 7zz a -bso0 -bsp0 -psekret "$pkg/tr.7z" fld >/dev/null)
}
case_archive_without_battle() { repack no_battle_stage; }
polish_path_in_import() {
  { crlf '@echo off' 'if not exist gotowe mkdir gotowe'
    printf 'copy /y teksty\\*.txt "C:\\Gry\\Przygoda\xb3\\" > nul\r\n'
  } > "$case_dir/payload/fld/import.bat"
}
case_stage_with_polish_path() { repack polish_path_in_import; }
no_battle_stage() { rm "$case_dir/payload/fld/battle.bat"; }
case_field_script_lf() { printf '@echo off\ngoto koniec\n:koniec\n' > "$pkg/field.bat"; }
case_field_script_bom() { printf '\xef\xbb\xbf@echo off\r\n' > "$pkg/field.bat"; }
case_polish_in_rem_and_echo() {
  crlf '@echo off' 'rem Ostatni etap: teksty pól' 'echo Spolszczenie zainstalowane, miłej gry!' > "$pkg/field-steam.bat"
}
case_polish_shown_after_if_and_in_a_block() {
  crlf '@echo off' 'copy /y field.loc ..\DATA\field.loc > nul' 'if errorlevel 1 echo Błąd kopiowania!' \
    '(echo Gotowe, miłej gry!)' 'title Spolszczenie – instalacja' > "$pkg/field-steam.bat"
}
case_copy_after_echo() {
  crlf '@echo off' 'echo Kopiowanie plików & copy /y tłumaczenie.loc field.loc' > "$pkg/field-steam.bat"
}
case_echo_into_polish_file() { crlf '@echo off' 'echo ok > gotowe\ł.txt' > "$pkg/field-steam.bat"; }
case_patch_list_error() { sed -i '5s/.*/12|x\r/' "$pkg/patch-exe.txt"; }
case_patch_list_without_version() { sed -i '/^#vlmpatch /d' "$pkg/patch-exe.txt"; }
case_game_of_another_version() { args=(--game-exe "$base/game/VLM-other.exe"); }
case_game_already_translated() { args=(--game-exe "$base/game/VLM-pl.exe"); }
case_game_without_version_line() {
  sed -i '/^#vlmpatch /d' "$pkg/patch-exe.txt"
  args=(--game-exe "$base/game/VLM.exe")
}
case_installer_64_bit() { cp "$x64_exe" "$pkg/Langmend.exe"; cp "$pkg/Langmend.exe" "$ref/installer/"; }
case_installer_not_this_build() { printf 'x' >> "$pkg/Langmend.exe"; }
case_installer_without_manifest() { cp "$pkg/VLMConfig.exe" "$pkg/Langmend.exe"; cp "$pkg/Langmend.exe" "$ref/installer/"; }
case_config_with_manifest() { cp "$pkg/Langmend.exe" "$pkg/VLMConfig.exe"; cp "$pkg/VLMConfig.exe" "$ref/config/"; }
case_config_console_program() { cp "$pkg/unloc.exe" "$pkg/VLMConfig.exe"; cp "$pkg/VLMConfig.exe" "$ref/config/"; }
case_config_needs_newer_windows() {
  # The import audit's fixture, made a GUI program (subsystem 2).
  cp "$win/tests/ship/audit_fixture.exe" "$pkg/VLMConfig.exe"
  local pe
  pe=$(od -An -tu4 -j 60 -N 4 "$pkg/VLMConfig.exe" | tr -d ' ')
  printf '\2' | dd of="$pkg/VLMConfig.exe" bs=1 seek=$((pe + 24 + 68)) conv=notrunc status=none
  cp "$pkg/VLMConfig.exe" "$ref/config/"
}
case_extractor_64_bit() { cp "$x64_exe" "$pkg/unloc.exe"; }
case_readme_missing() { rm "$pkg/CZYTAJ.txt"; }
case_readme_lf() { tr -d '\r' < "$base/pkg/CZYTAJ.txt" > "$pkg/CZYTAJ.txt"; }
case_readme_cp1250() { crlf 'Uruchom Langmend.exe i postępuj zgodnie ze wskazówkami.' | iconv -f UTF-8 -t CP1250 > "$pkg/CZYTAJ.txt"; }
case_readme_utf8_without_bom() { crlf 'Uruchom Langmend.exe i postępuj zgodnie ze wskazówkami.' > "$pkg/CZYTAJ.txt"; }
case_readme_utf16_pasted() { printf '\xef\xbb\xbfKontakt: F\0o\0r\0u\0m\0\r\n' > "$pkg/CZYTAJ.txt"; }
case_readme_field_left() { printf '\xef\xbb\xbfMiejsce: {MIEJSCE}\r\n' > "$pkg/CZYTAJ.txt"; }
case_licence_missing() { rm "$pkg/licencja-7-Zip.txt"; }
case_licence_not_7zip() { crlf 'MIT License' > "$pkg/licencja-7-Zip.txt"; }
case_licence_of_another_version() {
  crlf '7-Zip' 'License for use and distribution' '7-Zip Copyright (C) 1999-2015 Igor Pavlov.' \
    'Licenses for files are: 1) 7z.dll: GNU LGPL + unRAR restriction 2) All other files: GNU LGPL' \
    > "$pkg/licencja-7-Zip.txt"
}
case_extractor_not_7zip() { cp "$win/tools/vlmpatch/vlmpatch.exe" "$pkg/unloc.exe"; }

# name | exit status | the line (part of it) the check must print | problems
cases=(
  "sound                       |0|The package passed the release check|0"
  "sound_with_game             |0|The package passed the release check|0"
  "file_missing                |1|field-steam.bat: missing|1"
  "left_fld_folder             |0|fld: warning: not part of the package|0"
  "archive_damaged             |1|tr.7z: is damaged|1"
  "archive_cut_short           |1|tr.7z: cannot be opened as a 7z archive|1"
  "archive_with_password       |1|tr.7z: is protected with a password|1"
  "archive_without_battle      |1|tr.7z: does not hold fld/battle.bat|1"
  "stage_with_polish_path      |1|tr.7z/fld/import.bat:3: \"ł\" (byte B3, code page 1250) in a command|1"
  "field_script_lf             |1|field.bat:1: 3 lines end with LF alone|1"
  "field_script_bom            |1|field.bat:1: the file starts with a UTF-8 byte order mark|1"
  "polish_in_rem_and_echo      |0|field-steam.bat:3: warning: \"ł\" (UTF-8 bytes C5 82) in a text that echo shows|0"
  "polish_shown_after_if_and_in_a_block|0|field-steam.bat:4: warning: \"ł\" (UTF-8 bytes C5 82) in a text that echo shows|0"
  "copy_after_echo             |1|field-steam.bat:2: \"ł\" (UTF-8 bytes C5 82) in a command|1"
  "echo_into_polish_file       |1|field-steam.bat:2: \"ł\" (UTF-8 bytes C5 82) in a command|1"
  "patch_list_error            |1|patch-exe.txt:5: 'x' is not a valid integer value|1"
  "patch_list_without_version  |0|patch-exe.txt: warning: has no version line|0"
  "game_of_another_version     |1|to nie ta wersja gry|1"
  "game_already_translated     |1|VLM-pl.exe: to nie plik, z którego zrobiono listę|1"
  "game_without_version_line   |1|patch-exe.txt: cannot be verified against|1"
  "installer_64_bit            |1|Langmend.exe: is a 64-bit Windows program|1"
  "installer_not_this_build    |1|Langmend.exe: is not the one this build made|1"
  "installer_without_manifest  |1|Langmend.exe: lacks its manifest|1"
  "config_with_manifest        |1|VLMConfig.exe: carries a manifest|1"
  "config_console_program      |1|VLMConfig.exe: is a console program, not a GUI one|1"
  "config_needs_newer_windows  |1|VLMConfig.exe: kernel32.dll!GetTickCount64 is not declared for Windows XP|2"
  "extractor_64_bit            |1|unloc.exe: is a 64-bit Windows program|1"
  "extractor_not_7zip          |1|unloc.exe: is not 7-Zip's console|1"
  "readme_missing              |1|CZYTAJ.txt: missing: the package must hold it|1"
  "readme_lf                   |1|CZYTAJ.txt:1: 2 lines end with LF alone|1"
  "readme_cp1250               |1|CZYTAJ.txt: is not UTF-8 text with a byte order mark|1"
  "readme_utf8_without_bom     |1|CZYTAJ.txt: is not UTF-8 text with a byte order mark|1"
  "readme_utf16_pasted         |1|CZYTAJ.txt: holds NUL bytes (the first at offset 13)|1"
  "readme_field_left           |1|CZYTAJ.txt:1: keeps the field {MIEJSCE} unfilled|1"
  "licence_missing             |1|licencja-7-Zip.txt: missing|1"
  "licence_not_7zip            |1|licencja-7-Zip.txt: is not 7-Zip's licence text|1"
  "licence_of_another_version  |1|licencja-7-Zip.txt: is the licence text of another 7-Zip: it does not name 7-Zip 21.07|1"
)

for row in "${cases[@]}"; do
  IFS='|' read -r name want_status want_line want_problems <<<"$row"
  name=${name%% *}
  case_dir=$tmp/$name
  pkg=$case_dir/velmora-pl
  ref=$case_dir/build/win
  mkdir -p "$ref/installer" "$ref/config"
  cp -a "$base/pkg" "$pkg"
  cp "$pkg/Langmend.exe" "$ref/installer/"
  cp "$pkg/VLMConfig.exe" "$ref/config/"
  args=()
  "case_$name"
  out=$(check --build "$case_dir/build" "${args[@]}" "$pkg" 2>&1)
  code=$?
  problems=$(sed -n 's/.*FAILED the release check: \([0-9]*\) problem.*/\1/p' <<<"$out")
  bad=
  [ "$code" -eq "$want_status" ] || bad="exit status $code, not $want_status"
  grep -qF -- "$want_line" <<<"$out" || bad="$bad; no line with \"$want_line\""
  [ "${problems:-0}" -eq "$want_problems" ] || bad="$bad; $problems problems, not $want_problems"
  if [ -n "$bad" ]; then
    failed "$name: ${bad#; }"
    sed 's/^/    /' <<<"$out"
  else
    echo "ok: $name"
  fi
  rm -rf "$case_dir"
done

# ---- The same check on a zip: the sound package passes, a zip cut short is
# named as such.
mkdir -p "$tmp/zip"
cp -a "$base/pkg" "$tmp/zip/velmora-pl"
(cd "$tmp/zip" && 7zz a -tzip -bso0 -bsp0 velmora-pl.zip velmora-pl >/dev/null)
mkdir -p "$tmp/zipbuild/win/installer" "$tmp/zipbuild/win/config"
cp "$base/pkg/Langmend.exe" "$tmp/zipbuild/win/installer/"
cp "$base/pkg/VLMConfig.exe" "$tmp/zipbuild/win/config/"
out=$(check --build "$tmp/zipbuild" "$tmp/zip/velmora-pl.zip" 2>&1) ||
  { failed "the zip of the sound package did not pass"; sed 's/^/    /' <<<"$out"; }
truncate -s 2000 "$tmp/zip/velmora-pl.zip"
out=$(check --build "$tmp/zipbuild" "$tmp/zip/velmora-pl.zip" 2>&1)
code=$?
if [ "$code" -ne 1 ] || ! grep -qF 'velmora-pl.zip: the zip is damaged' <<<"$out"; then
  failed "a zip cut short: exit status $code"
  sed 's/^/    /' <<<"$out"
fi
exit $status
