#!/bin/bash
# What OK does to the controls file when the controls tab did not load it
# from the game folder: the player's file is left as it is when the tab was
# never shown, and nothing is written at the root of the current drive when
# the game folder is unknown.
. "$VLM_ROOT/tests/harness/e2e-lib.sh"
e2e_begin
. "$VLM_ROOT/tests/e2e/vlmconfig/vlmconfig-lib.sh"

S="~Konfiguracja Velmora"
GAME="$WINEPREFIX/drive_c/Gra"
CFG="$GAME/vlminput.cfg"
# The program runs in a folder of drive Z:, whose root is this machine's /.
ROOT_FILE=/vlminput.cfg
[ -e "$ROOT_FILE" ] && fail "$ROOT_FILE exists before the test"

open_sheet() {
  e2e_start --dir "$VLM_BIN/config" "$VC_EXE"
  must drv wait-window "$S" 60000 >/dev/null
  # The summary page's first initialisation runs the display tests first.
  for i in $(seq 60); do drv tab "$S" 0 >/dev/null 2>&1 && break; sleep 1; done
}

mkdir -p "$GAME"
must e2e_reg_add "$KEY" AppPath REG_SZ 'C:\Gra'
printf 'the player'"'"'s own file\r\n' >"$CFG"
cp "$CFG" "$E2E_TMP/before"

# 1. OK without ever showing the controls tab (the first run: the summary
# page set the default keys in memory).
open_sheet
must drv tab "$S" 1 >/dev/null
must drv click "$S" text:OK
expect_eq "exit code" 0 "$(e2e_wait_exit 60)"
expect_ok "the player's file is unchanged" cmp -s "$CFG" "$E2E_TMP/before"
expect_ok "nothing at the drive's root" test ! -e "$ROOT_FILE"
rm -f "$ROOT_FILE"

# 2. No AppPath: the tab shows the defaults, and OK writes nowhere.
must e2e_reg_del "$KEY" AppPath
open_sheet
must drv tab "$S" 3 >/dev/null
expect_eq "defaults on show" "D" "$(drv gettext "$S" 1096 --page 3)"
must drv click "$S" text:OK
expect_eq "exit code without AppPath" 0 "$(e2e_wait_exit 60)"
expect_ok "still nothing at the drive's root" test ! -e "$ROOT_FILE"
expect_ok "the player's file is still unchanged" cmp -s "$CFG" "$E2E_TMP/before"
rm -f "$ROOT_FILE"
