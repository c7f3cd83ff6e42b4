#!/bin/bash
# A payload without its preparation scripts: the extraction ends well, but
# "Zainstaluj" finds the package incomplete, names the missing script and
# touches nothing. The scripts appear only after that attempt; both stages
# still run, once each, in the package's "fld". Then the player types the
# game's path relative to its drive ("E:VLM.exe"), and the installation works
# in that drive's folder, the field script included.
. "$VLM_ROOT/tests/e2e/langmend/langmend-lib.sh"
lm_begin
GAME="$WINEPREFIX/drive_c/Gry/Velmora Saga"
lm_game "$GAME" cd
PAYLOAD=$VLM_ROOT/package/payload/fld
# The game's folder is also drive E:.
ln -s "$GAME" "$WINEPREFIX/dosdevices/e:"
# The archive unpacks a note and no scripts: the test puts them in place.
mkdir -p "$E2E_TMP/payload/fld"
echo "bez skryptów" >"$E2E_TMP/payload/fld/czytaj.txt"
rm -f "$LM_SRC/tr.7z"
must bash -c "cd '$E2E_TMP/payload' && 7zz a -t7z -bso0 -bsp0 '$LM_SRC/tr.7z' fld"
BEFORE=$(lm_snapshot "$GAME")
runs() { cat "$LM_SRC/fld/battle.log" "$LM_SRC/fld/import.log" 2>/dev/null | tr -d '\r ' | sort | xargs; }

lm_start
lm_to_location
lm_browse_in 'C:\Gry\Velmora Saga' 'VLM.exe'
expect_eq "exepath after Browse" 'C:\Gry\Velmora Saga\VLM.exe' "$(drv gettext "$LM_TITLE" $ID_EXEPATH)"

# An attempt that fails: the package is incomplete.
expect_eventually "payload unpacked" yes 20 bash -c "test -f '$LM_SRC/fld/czytaj.txt' && echo yes"
must drv click "$LM_TITLE" $ID_ZAINSTALUJ >/dev/null
lm_error_box "incomplete package" error-incomplete-package
expect_match "incomplete package: the missing script named" \
  "^Paczka spolszczenia jest niekompletna: po rozpakowaniu archiwum tr\.7z brakuje pliku fld\\\\import\.bat\." \
  "$LM_ERROR_TEXT"
expect_eq "game folder untouched after the failed attempt" "$BEFORE" "$(lm_snapshot "$GAME")"

# The payload's scripts appear now, in the package's "fld": the battle
# script first.
mkdir -p "$LM_SRC/fld"
cp -r "$PAYLOAD/battle" "$PAYLOAD/import" "$LM_SRC/fld/"
cp "$PAYLOAD/battle.bat" "$LM_SRC/fld/battle.tmp" && mv "$LM_SRC/fld/battle.tmp" "$LM_SRC/fld/battle.bat"
expect_eventually "battle stage ran in the package's fld" "battle" 6 runs
cp "$PAYLOAD/import.bat" "$LM_SRC/fld/import.tmp" && mv "$LM_SRC/fld/import.tmp" "$LM_SRC/fld/import.bat"
expect_eventually "import stage ran in the package's fld" "battle import" 10 runs
lm_scripts_ended "the stages"
expect_eq "each stage ran once" "battle import" "$(runs)"
expect_ok "import stage's work done" test -f "$LM_SRC/fld/gotowe/dialogi.txt"
expect_ok "battle stage's work done" test -f "$LM_SRC/fld/gotowe/bitwy.txt"
lm_expect_no_file "no battle stage in the game's fld" "$GAME/fld/battle.log"
lm_expect_no_file "no import stage in the game's fld" "$GAME/fld/import.log"

# The path typed relative to drive E:, whose current folder is its root.
must drv settext "$LM_TITLE" $ID_EXEPATH 'E:VLM.exe'
lm_install
lm_expect_patched "VLM.exe" "$GAME/VLM.exe"
lm_expect_same "vlmconfig.exe is VLMConfig" "$GAME/vlmconfig.exe" "$LM_REF/VLMConfig.exe"
lm_expect_same "fld\\field.bat" "$GAME/fld/field.bat" "$VLM_PACKAGE/field.bat"
expect_eventually "field script ran in the game's fld" yes 30 \
  bash -c "test -f '$GAME/fld/field.ok' && echo yes"
lm_expect_same "DATA\\field.loc placed by the script" "$GAME/DATA/field.loc" "$VLM_PACKAGE/field.loc"
