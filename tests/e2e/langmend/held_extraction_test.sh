#!/bin/bash
# A slow extraction: the extractor is held back until after "Zainstaluj".
# The location screen shows the extraction's status; the installation waits,
# with nothing touched, showing that it waits, and the window stays
# responsive; once the extraction has ended, each
# preparation stage runs once, in the package's "fld", before the closing
# message, and the installation ends as usual.
. "$VLM_ROOT/tests/e2e/langmend/langmend-lib.sh"
lm_begin
GAME="$WINEPREFIX/drive_c/Gry/Velmora Saga"
lm_game "$GAME" cd
BEFORE=$(lm_snapshot "$GAME")
lm_hold_extractor
runs() { cat "$LM_SRC/fld/battle.log" "$LM_SRC/fld/import.log" 2>/dev/null | tr -d '\r ' | sort | xargs; }
WAIT_TEXT="Rozpakowywanie plików… "

lm_start
lm_to_location
expect_ok "the extractor was started by \"Dalej >\"" test -f "$LM_SRC/unloc.started"
lm_browse 'C:\Gry\Velmora Saga\VLM.exe'
expect_eq "the extraction's status shown before \"Zainstaluj\"" "v" "$(lm_visible $ID_STATUS_BOX)"

must drv click "$LM_TITLE" $ID_ZAINSTALUJ >/dev/null
expect_eventually "status box shown while waiting" "v" 15 lm_visible $ID_STATUS_BOX
first=$(drv gettext "$LM_TITLE" $ID_STATUS_TEXT)
expect_match "waiting text" "^${WAIT_TEXT}0%"$'\n'"upłynęło [0-9]+:[0-9][0-9]\$" "$first"
expect_match "waiting text in code page 1250" "^$(cp1250_hex "$WAIT_TEXT")" \
  "$(drv gettext "$LM_TITLE" $ID_STATUS_TEXT --hex)"
for id in $ID_ZAINSTALUJ $ID_EXEPATH $ID_BPRZEGLAD $ID_BACKUP $ID_RB_NORMAL $ID_RB_STEAM; do
  expect_eq "control $id held while waiting" "v-" "$(lm_flags $id | cut -c1-2)"
done
e2e_shot waiting >/dev/null
expect_eq "no message box while waiting" 1 "$(drv msgbox 1500 >/dev/null 2>&1; echo $?)"
# The clock shows whole seconds: it moves within a few.
moved() { local now; now=$(drv gettext "$LM_TITLE" $ID_STATUS_TEXT) && [ "$now" != "$first" ] && echo moved; }
expect_eventually "the wait's clock moved" moved 10 moved
later=$(drv gettext "$LM_TITLE" $ID_STATUS_TEXT)
expect_match "the wait's clock goes on" "^${WAIT_TEXT}0%"$'\n'"upłynęło [0-9]+:[0-9][0-9]\$" "$later"
expect_eq "game folder untouched while waiting" "$BEFORE" "$(lm_snapshot "$GAME")"
expect_eq "no stage before the extraction" "" "$(runs)"

lm_release_extractor
box=$(drv msgbox 90000) || fail "no closing message after the extraction"
expect_eq "closing message caption" "$LM_TITLE" "${box%%$'\t'*}"
expect_eq "closing message bytes" "$(cp1250_hex "$LM_CLOSING_MESSAGE")" "$(sed -n 2p <<<"$box")"
# Both stages were started before the closing message, in the package's fld.
expect_eventually "each stage ran in the package's fld" "battle import" 20 runs
lm_expect_no_file "no battle stage in the game's fld" "$GAME/fld/battle.log"
lm_expect_no_file "no import stage in the game's fld" "$GAME/fld/import.log"
e2e_shot closing-message-after-wait >/dev/null
must drv msgbox-press 1 10000
expect_eq "exit code" 0 "$(e2e_wait_exit 30 $LM_PROG)"
lm_scripts_ended
expect_eq "each stage ran once" "battle import" "$(runs)"
for f in dialogi.txt opisy.txt bitwy.txt; do lm_expect_file "prepared $f" "$LM_SRC/fld/gotowe/$f"; done

# The usual end state.
lm_expect_patched "VLM.exe" "$GAME/VLM.exe"
lm_expect_same "vlmconfig.exe is VLMConfig" "$GAME/vlmconfig.exe" "$LM_REF/VLMConfig.exe"
lm_expect_no_file "vlmold.exe" "$GAME/vlmold.exe"
lm_expect_no_file "vlmconfigold.exe" "$GAME/vlmconfigold.exe"
lm_expect_same "fld\\field.loc" "$GAME/fld/field.loc" "$VLM_PACKAGE/field.loc"
lm_expect_same "fld\\field.bat" "$GAME/fld/field.bat" "$VLM_PACKAGE/field.bat"
expect_eventually "field script ran" yes 30 bash -c "test -f '$GAME/fld/field.ok' && echo yes"
for f in field.loc field.bat VLMConfig.exe; do lm_expect_no_file "package $f" "$LM_SRC/$f"; done
