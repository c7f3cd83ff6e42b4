#!/bin/bash
# The Steam edition: the edition is switched after choosing the file; the
# executable VLM_EN.exe is patched, the game's own "vlmconfig.exe" stays as
# it is (no configuration utility is installed for this edition, and the
# package's stays), and the Steam field script is used and removed.
. "$VLM_ROOT/tests/e2e/langmend/langmend-lib.sh"
lm_begin
GAME="$WINEPREFIX/drive_c/Steam/steamapps/common/Velmora Saga"
lm_game "$GAME" steam
PKG=$VLM_PACKAGE

lm_start
lm_to_location
lm_browse 'C:\Steam\steamapps\common\Velmora Saga\VLM_EN.exe'
must drv check "$LM_TITLE" $ID_RB_STEAM 1
expect_eq "CD edition unchecked" "ve-" "$(lm_flags $ID_RB_NORMAL)"
lm_install steam-closing-message

lm_expect_patched "VLM_EN.exe" "$GAME/VLM_EN.exe"
lm_expect_same "the game's vlmconfig.exe untouched" "$GAME/vlmconfig.exe" "$LM_REF/vlmconfig.exe"
lm_expect_no_file "vlmconfigold.exe" "$GAME/vlmconfigold.exe"
lm_expect_no_file "vlmold.exe" "$GAME/vlmold.exe"
lm_expect_same "fld\\field-steam.bat" "$GAME/fld/field-steam.bat" "$PKG/field-steam.bat"
lm_expect_same "fld\\field.loc" "$GAME/fld/field.loc" "$PKG/field.loc"
lm_expect_file "fld\\unloc.exe" "$GAME/fld/unloc.exe"
lm_expect_no_file "fld\\field.bat" "$GAME/fld/field.bat"
expect_eventually "Steam field script ran" yes 30 bash -c "test -f '$GAME/fld/field-steam.ok' && echo yes"

for f in field.loc field-steam.bat; do lm_expect_no_file "package $f" "$LM_SRC/$f"; done
# VLMConfig.exe has no copy in a Steam game: a package file goes only once
# its copy is verified.
for f in field.bat VLMConfig.exe; do lm_expect_file "package $f" "$LM_SRC/$f"; done
