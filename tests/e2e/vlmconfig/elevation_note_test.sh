#!/bin/bash
# The administrator note: Wine gives every process an elevated token, as an
# elevated start on Windows has. A clean start says nothing (nothing is
# virtualised); with a virtualised copy of the game's key planted in this
# user's VirtualStore the note is shown, once.
. "$VLM_ROOT/tests/harness/e2e-lib.sh"
e2e_begin
. "$VLM_ROOT/tests/e2e/vlmconfig/vlmconfig-lib.sh"

SHEET='Konfiguracja Velmora® Saga v1.00'
GAME="$WINEPREFIX/drive_c/Gra"
NOTE="VLMConfig działa z uprawnieniami administratora. Grę należy uruchamiać w ten sam sposób (jako administrator), inaczej może nie widzieć zapisanych tu ustawień."
VIRTUAL='HKCU\Software\Classes\VirtualStore\MACHINE\SOFTWARE\Brennick Arts, Inc\Velmora Saga\1.00'
vc_installed_game "$GAME"

# A clean start: the sheet, and no box before it.
vc_start_sheet "$GAME"
expect_eq "no note on a clean start" 1 "$(drv msgbox 300 >/dev/null 2>&1; echo $?)"
must drv click "$SHEET" 1
expect_eq "exit code" 0 "$(e2e_wait_exit 30)"
expect_eq "nothing remembered" 1 "$(e2e_reg_query 'HKCU\Software\Velmora Saga PL' VLMConfigElevatedNote >/dev/null 2>&1; echo $?)"

# The game, started without elevation, once wrote its key to the virtual
# store: the note comes before the sheet.
must e2e_reg_add "$VIRTUAL" Graphics REG_DWORD 0
e2e_start --dir "$GAME" "$VC_EXE"
box=$(drv msgbox 60000)
expect_eq "the note" "Konfiguracja Velmora® Saga	$NOTE" "$(head -1 <<<"$box")"
e2e_shot note >/dev/null
must drv msgbox-press 1
must drv wait-window "$SHEET" 60000 >/dev/null
expect_eventually "summary field 1016" "DirectDraw HAL" 90 drv_field "$SHEET" 1016 4 --page 0
must drv click "$SHEET" 1
expect_eq "exit code after the note" 0 "$(e2e_wait_exit 30)"

# Once for this user.
vc_start_sheet "$GAME"
expect_eq "no second note" 1 "$(drv msgbox 300 >/dev/null 2>&1; echo $?)"
must drv click "$SHEET" 1
expect_eq "exit code of the third start" 0 "$(e2e_wait_exit 30)"
