#!/bin/bash
# A scanner holds a file the installation moves (the game's vlmconfig.exe,
# open without sharing its deletion, as an antivirus opens a file), and lets
# go once the installer has logged that it waits: the installation
# completes instead of stopping.
. "$VLM_ROOT/tests/e2e/langmend/langmend-lib.sh"
lm_begin
GAME="$WINEPREFIX/drive_c/Gry/Velmora Saga"
lm_game "$GAME" cd

lm_start
lm_to_location
lm_browse 'C:\Gry\Velmora Saga\VLM.exe'
# The holder lets go when the log says the rename met the hold and will be
# tried again: the release is the test's, on that event.
e2e_start --timeout 90 "$LM_TOOL" hold 'C:\Gry\Velmora Saga\vlmconfig.exe' 60 \
  'C:\Spolszczenie\Langmend.log' '(32)), ponowna'
HOLDER=$E2E_LAST
expect_eventually "vlmconfig.exe held" held 20 bash -c "tr -d '\\r' < '$E2E_TMP/prog$HOLDER.out'"
lm_install
expect_eq "holder released on the installer's wait" 0 "$(e2e_wait_exit 30 $HOLDER)"
expect_match "holder saw the wait" released "$(cat "$E2E_TMP/prog$HOLDER.out")"

lm_expect_patched "VLM.exe" "$GAME/VLM.exe"
lm_expect_same "vlmconfig.exe is VLMConfig" "$GAME/vlmconfig.exe" "$LM_REF/VLMConfig.exe"
lm_expect_no_file "vlmconfigold.exe" "$GAME/vlmconfigold.exe"
expect_match "log: the hold waited out, then the rename" \
  "Plik zajęty przez inny program: .*vlmconfig.exe.*ponowna próba.*zmiana nazwy .*vlmconfig.exe.*vlmconfigold.exe: OK.*Koniec instalacji, kod wyjścia 0" \
  "$(tr -d '\r' <"$LM_SRC/Langmend.log" | tr '\n' ' ')"
