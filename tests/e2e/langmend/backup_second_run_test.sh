#!/bin/bash
# The CD edition with "Stwórz kopię zapasową" checked keeps the executable as
# it was and the game's own utility; a second run over the patched game keeps
# those first backups and the utility installed by the first run, writes the
# same bytes again, and replaces the translation's files in fld\ with the
# newer package's.
. "$VLM_ROOT/tests/e2e/langmend/langmend-lib.sh"
lm_begin
GAME="$WINEPREFIX/drive_c/Gry/Velmora"
lm_game "$GAME" cd

run_install() {
  lm_start
  lm_to_location
  lm_browse 'C:\Gry\Velmora\VLM.exe'
  must drv check "$LM_TITLE" $ID_BACKUP 1
  lm_install
}

run_install
lm_expect_patched "first run: VLM.exe" "$GAME/VLM.exe"
lm_expect_same "first run: vlmold.exe is the executable as it was" "$GAME/vlmold.exe" "$LM_REF/VLM.exe"
lm_expect_same "first run: vlmconfigold.exe is the game's utility" "$GAME/vlmconfigold.exe" "$LM_REF/vlmconfig.exe"
lm_expect_same "first run: vlmconfig.exe is VLMConfig" "$GAME/vlmconfig.exe" "$LM_REF/VLMConfig.exe"
expect_eventually "first run: field script ran" yes 30 bash -c "test -f '$GAME/fld/field.ok' && echo yes"

# The package again, downloaded afresh, with a newer VLMConfig.exe: the
# second run must not install it over the first one (the old name is taken
# by the backup). The first run's stages end first, and its unpacked fld\
# goes: a stage script started from it would hold files that the new
# extraction must overwrite.
expect_eventually "first run: both stages ended" yes 60 bash -c \
  "test -f '$LM_SRC/fld/import.ok' && test -f '$LM_SRC/fld/battle.ok' && echo yes"
rm -rf "$LM_SRC/fld"
lm_package
printf 'newer build\n' >> "$LM_SRC/VLMConfig.exe"
# A newer package: its field texts replace the first run's in fld\, and the
# field script installs them.
printf 'MAP_NEW_BRIDGE=Nowy most\r\n' >> "$LM_SRC/field.loc"
cp "$LM_SRC/field.loc" "$E2E_TMP/field-newer.loc"
run_install
lm_expect_patched "second run: VLM.exe" "$GAME/VLM.exe"
lm_expect_same "second run: vlmold.exe still the unpatched executable" "$GAME/vlmold.exe" "$LM_REF/VLM.exe"
lm_expect_same "second run: vlmconfigold.exe still the game's utility" "$GAME/vlmconfigold.exe" "$LM_REF/vlmconfig.exe"
lm_expect_same "second run: vlmconfig.exe still the first VLMConfig" "$GAME/vlmconfig.exe" "$LM_REF/VLMConfig.exe"
lm_expect_file "second run: package VLMConfig.exe, not installed, kept" "$LM_SRC/VLMConfig.exe"
lm_expect_same "second run: fld\\field.loc is the newer package's" "$GAME/fld/field.loc" \
  "$E2E_TMP/field-newer.loc"
lm_expect_no_file "second run: package field.loc removed" "$LM_SRC/field.loc"
expect_eventually "second run: the field script installed the newer texts" yes 30 \
  bash -c "cmp -s '$GAME/DATA/field.loc' '$E2E_TMP/field-newer.loc' && echo yes"
