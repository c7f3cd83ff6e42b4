#!/bin/bash
# A team releases on Windows alone: the translators' release kit unpacked
# into a folder whose name has spaces and a Polish letter, the team's folder
# beside it, and one command in a console makes the players' zip; that zip,
# unpacked, installs the translation with its own Langmend. A batch file
# saved with LF alone is refused first, and nothing is written.
. "$VLM_ROOT/tests/e2e/langmend/langmend-lib.sh"
lm_begin
KIT_ZIP=$(dirname "$VLM_PACKAGE")/velmora-pl-narzedzia.zip
NATIVE_VLMPATCH=$VLM_BIN/../tools/vlmpatch/vlmpatch
[ -f "$KIT_ZIP" ] || fail "no $KIT_ZIP: run ./scripts/package"
[ -x "$NATIVE_VLMPATCH" ] || fail "no native vlmpatch at $NATIVE_VLMPATCH"

# The kit in "C:\Tłumaczenie Velmora\narzedzia".
TEAM_ROOT="$WINEPREFIX/drive_c/Tłumaczenie Velmora"
mkdir -p "$TEAM_ROOT"
must 7zz x -bso0 -bsp0 -o"$TEAM_ROOT" "$KIT_ZIP"
must mv "$TEAM_ROOT/velmora-pl-narzedzia" "$TEAM_ROOT/narzedzia"

# The team's folder: the demo's data and scripts, a contact in UTF-8 as
# Notepad of Windows 10 saves it, the original executable and a list made
# with vlmpatch from it and the translated one.
TEAM=$TEAM_ROOT/moje
mkdir -p "$TEAM"
cp -r "$VLM_ROOT/package/payload/fld" "$TEAM/"
cp "$VLM_ROOT/package/field.loc" "$VLM_ROOT/package/field.bat" "$VLM_ROOT/package/field-steam.bat" "$TEAM/"
printf 'Forum zespołu: forum.velmora.pl, dział Spolszczenie\r\n' > "$TEAM/kontakt.txt"
cp "$LM_REF/VLM.exe" "$TEAM_ROOT/VLM.exe"
cp "$LM_REF/VLM.exe" "$E2E_TMP/VLM-pl.exe"
must "$NATIVE_VLMPATCH" apply "$LM_REF/patch-exe.txt" "$E2E_TMP/VLM-pl.exe" >/dev/null
must "$NATIVE_VLMPATCH" make "$TEAM_ROOT/VLM.exe" "$E2E_TMP/VLM-pl.exe" -o "$TEAM_ROOT/patch-exe.txt" >/dev/null
# What the translator types, in a batch file run by cmd.exe.
printf '@echo off\r\n"%%~dp0narzedzia\\vlmpatch.exe" package moje patch-exe.txt --game-exe VLM.exe -o %%1\r\n' \
  > "$TEAM_ROOT/wydaj.bat"
release() {  # release OUTPUT: the command's exit code in RELEASE_CODE, its output in RELEASE_OUT
  e2e_start --dir "$TEAM_ROOT" --timeout 240 cmd.exe /c wydaj.bat "$1"
  RELEASE_CODE=$(e2e_wait_exit 240)
  # Redirected, vlmpatch writes UTF-8.
  RELEASE_OUT=$(tr -d '\r' <"$E2E_TMP/prog$E2E_LAST.out" | iconv -f UTF-8 -t UTF-8 -c)
}

# ---- A field script with LF alone: refused, nothing written.
cp "$TEAM/field.bat" "$E2E_TMP/field.bat"
tr -d '\r' <"$E2E_TMP/field.bat" >"$TEAM/field.bat"
release wydanie-lf
expect_eq "LF script: exit code" 1 "$RELEASE_CODE"
expect_match "LF script: the check names it" "field.bat:1: [0-9]+ lines? end(s)? with LF alone" "$RELEASE_OUT"
expect_match "LF script: the check fails" "FAILED the release check: 1 problem" "$RELEASE_OUT"
expect_ok "LF script: no output folder" test ! -e "$TEAM_ROOT/wydanie-lf"
expect_eq "LF script: the team's folder as it was" "field-steam.bat field.bat field.loc fld kontakt.txt" \
  "$(LC_ALL=C ls "$TEAM" | xargs)"
cp "$E2E_TMP/field.bat" "$TEAM/field.bat"

# ---- The sound folder: the players' zip.
release wydanie
expect_eq "release: exit code" 0 "$RELEASE_CODE"
expect_match "release: packing shown" "Pakowanie .*fld do tr.7z" "$RELEASE_OUT"
expect_match "release: the check passed" "The package passed the release check" "$RELEASE_OUT"
OUT=$TEAM_ROOT/wydanie
expect_eq "release: the output" "velmora-pl velmora-pl.zip" "$(ls "$OUT" | xargs)"
[ -f "$OUT/velmora-pl.zip" ] || fail "no players' zip: $RELEASE_OUT"
# The same zip passes the native check too.
expect_ok "the players' zip passes the native check" \
  "$NATIVE_VLMPATCH" check-package --7z 7zz --kit "$TEAM_ROOT/narzedzia" --game-exe "$TEAM_ROOT/VLM.exe" \
  "$OUT/velmora-pl.zip"
README_TEXT=$(tail -c +4 "$OUT/velmora-pl/CZYTAJ.txt")
[ "$(head -c 3 "$OUT/velmora-pl/CZYTAJ.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
  fail "CZYTAJ.txt does not start with a UTF-8 byte order mark"
expect_match "CZYTAJ.txt: the team's contact" "Forum zespołu: forum.velmora.pl" "$README_TEXT"
expect_match "CZYTAJ.txt: the version" "ma 4194304 bajtów i sumę kontrolną CRC-32 [0-9A-F]{8}" "$README_TEXT"

# ---- A team folder called velmora-pl, packed into the folder above it, as
# anyone would name it: refused with both paths named, the team's files kept.
cp -r "$TEAM" "$TEAM_ROOT/velmora-pl"
printf '@echo off\r\n"%%~dp0narzedzia\\vlmpatch.exe" package velmora-pl patch-exe.txt -o .\r\n' \
  > "$TEAM_ROOT/wydaj-tu.bat"
e2e_start --dir "$TEAM_ROOT" --timeout 240 cmd.exe /c wydaj-tu.bat
SAME_CODE=$(e2e_wait_exit 240)
SAME_OUT=$(tr -d '\r' <"$E2E_TMP/prog$E2E_LAST.out" | iconv -f UTF-8 -t UTF-8 -c)
expect_eq "team folder velmora-pl: exit code" 1 "$SAME_CODE"
expect_match "team folder velmora-pl: both paths named" \
  'Folder paczki C:\\Tłumaczenie Velmora\\velmora-pl to ta sama ścieżka, co folder zespołu velmora-pl' "$SAME_OUT"
expect_ok "team folder velmora-pl: every file kept" diff -r "$TEAM" "$TEAM_ROOT/velmora-pl"
expect_ok "team folder velmora-pl: nothing made" test ! -e "$TEAM_ROOT/przygotowanie"

# ---- A player: the zip unpacked, Langmend from it.
rm -rf "$LM_SRC"
DOWNLOADS="$WINEPREFIX/drive_c/Pobrane"
mkdir -p "$DOWNLOADS"
must 7zz x -bso0 -bsp0 -o"$DOWNLOADS" "$OUT/velmora-pl.zip"
LM_SRC=$DOWNLOADS/velmora-pl
GAME="$WINEPREFIX/drive_c/Gry/Velmora Saga"
lm_game "$GAME" cd
lm_start
lm_to_location
lm_browse 'C:\Gry\Velmora Saga\VLM.exe'
lm_install
lm_expect_same "VLM.exe is the translated one" "$GAME/VLM.exe" "$E2E_TMP/VLM-pl.exe"
lm_expect_same "vlmconfig.exe is VLMConfig" "$GAME/vlmconfig.exe" "$TEAM_ROOT/narzedzia/VLMConfig.exe"
expect_eventually "field script ran" yes 30 bash -c "test -f '$GAME/fld/field.ok' && echo yes"
lm_expect_same "DATA\\field.loc placed by the script" "$GAME/DATA/field.loc" "$TEAM/field.loc"
