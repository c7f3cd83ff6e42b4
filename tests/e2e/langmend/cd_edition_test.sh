#!/bin/bash
# The CD edition installed as a player would: welcome screen, credits with
# the countdown (the payload unpacks and its preparation scripts run
# meanwhile), location screen with Browse, "Zainstaluj" without backups; then
# the game folder and the package folder as the installation leaves them.
. "$VLM_ROOT/tests/e2e/langmend/langmend-lib.sh"
lm_begin
GAME="$WINEPREFIX/drive_c/Gry/Velmora Saga"
lm_game "$GAME" cd
PKG=$VLM_PACKAGE

lm_start
e2e_shot 1-welcome >/dev/null
lm_to_location 2-credits
# "Dalej >" unpacked the payload, and the watchers started both scripts.
expect_eventually "preparation scripts ran" "battle import" 20 \
  bash -c "cat '$LM_SRC/fld/battle.log' '$LM_SRC/fld/import.log' 2>/dev/null | tr -d '\r ' | xargs"
for f in dialogi.txt opisy.txt bitwy.txt; do
  expect_eventually "prepared $f" yes 10 bash -c "test -f '$LM_SRC/fld/gotowe/$f' && echo yes"
done
expect_eq "\"Zainstaluj\" before Browse" "v--" "$(lm_flags $ID_ZAINSTALUJ)"

lm_browse 'C:\Gry\Velmora Saga\VLM.exe'
expect_eq "exepath after Browse" 'C:\Gry\Velmora Saga\VLM.exe' "$(drv gettext "$LM_TITLE" $ID_EXEPATH)"
expect_eq "\"Zainstaluj\" after Browse" "ve-" "$(lm_flags $ID_ZAINSTALUJ)"
expect_eq "backup_copy unchecked" "ve-" "$(lm_flags $ID_BACKUP)"
e2e_shot 3-location >/dev/null
lm_install 4-closing-message

# The game folder.
lm_expect_patched "VLM.exe" "$GAME/VLM.exe"
lm_expect_same "vlmconfig.exe is VLMConfig" "$GAME/vlmconfig.exe" "$LM_REF/VLMConfig.exe"
lm_expect_no_file "vlmold.exe" "$GAME/vlmold.exe"
lm_expect_no_file "vlmconfigold.exe" "$GAME/vlmconfigold.exe"
lm_expect_same "fld\\unloc.exe" "$GAME/fld/unloc.exe" "$LM_SRC/unloc.exe"
lm_expect_same "fld\\field.loc" "$GAME/fld/field.loc" "$PKG/field.loc"
lm_expect_same "fld\\field.bat" "$GAME/fld/field.bat" "$PKG/field.bat"
lm_expect_no_file "fld\\field-steam.bat" "$GAME/fld/field-steam.bat"
# The field script ran in its command window, in the work folder.
expect_eventually "field script ran" yes 30 bash -c "test -f '$GAME/fld/field.ok' && echo yes"
lm_expect_same "DATA\\field.loc placed by the script" "$GAME/DATA/field.loc" "$PKG/field.loc"

# The package folder: the used files are gone, the rest stays.
for f in field.loc field.bat VLMConfig.exe; do lm_expect_no_file "package $f" "$LM_SRC/$f"; done
for f in Langmend.exe unloc.exe tr.7z patch-exe.txt field-steam.bat fld/import.bat fld/battle.bat; do
  lm_expect_file "package $f" "$LM_SRC/$f"
done

# The log beside the installer: UTF-8 after one byte order mark, CR LF, the
# steps and the end.
LOG=$LM_SRC/Langmend.log
lm_expect_file "Langmend.log" "$LOG"
expect_eq "log: every line ends in CR LF" 0 "$(grep -c $'[^\r]$' "$LOG")"
expect_eq "log: the byte order mark first" efbbbf "$(head -c 3 "$LOG" | od -An -tx1 | tr -d ' \n')"
expect_ok "log: valid UTF-8" iconv -f UTF-8 -t UTF-8 "$LOG" -o /dev/null
expect_match "log: the patch and a clean end" \
  "Poprawianie pliku programu .*VLM.exe: OK.*Koniec instalacji, kod wyjścia 0" \
  "$(tr -d '\r' <"$LOG" | tr '\n' ' ')"

# The first run's stages end before the package is unpacked again.
expect_eventually "first run: both stages ended" yes 60 bash -c \
  "test -f '$LM_SRC/fld/import.ok' && test -f '$LM_SRC/fld/battle.ok' && echo yes"
lm_start
lm_to_location
lm_browse 'C:\Gry\Velmora Saga\VLM.exe'
lm_install
lm_expect_patched "second run: VLM.exe" "$GAME/VLM.exe"
lm_expect_same "second run: vlmconfig.exe still VLMConfig" "$GAME/vlmconfig.exe" "$LM_REF/VLMConfig.exe"
lm_expect_no_file "second run: vlmconfigold.exe" "$GAME/vlmconfigold.exe"
lm_expect_same "second run: fld\\field.loc kept" "$GAME/fld/field.loc" "$PKG/field.loc"
expect_match "second run: logged as kept" "zostaje zainstalowany wcześniej" "$(cat "$LOG")"
expect_eq "second run: still one byte order mark" 1 "$(grep -c $'\xef\xbb\xbf' "$LOG")"
