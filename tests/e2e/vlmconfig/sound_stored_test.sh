#!/bin/bash
# Stored sound choices at start under Wine: a configuration that Wine's
# devices support is kept (Cancel stays available and saves nothing); a
# stored EAX choice, which no Wine driver supports, is cleared, the music
# defaults are applied and Cancel is disabled so that they are saved.
. "$VLM_ROOT/tests/harness/e2e-lib.sh"
e2e_begin
. "$VLM_ROOT/tests/e2e/vlmconfig/vlmconfig-lib.sh"

SHEET='~Konfiguracja'
# Wine's "Microsoft Synthesizer", {58C2B4D0-46E7-11D1-89AC-00A0C9054129}:
# a DLS synthesizer with reverb, not the preferred port.
SYNTH=d0b4c258e746d11189ac00a0c9054129
ZERO=00000000000000000000000000000000
game="$WINEPREFIX/drive_c/Velmora"
vc_installed_game "$game"
# Graphics that Wine's DirectDraw driver (no GUID) keeps.
must e2e_reg_add "$KEY" Graphics REG_DWORD 0x00100000
must e2e_reg_add "$KEY" GraphicsGUID REG_BINARY $ZERO
must e2e_reg_add "$KEY" SoundGUID REG_BINARY $ZERO
must e2e_reg_add "$KEY" MIDIGUID REG_BINARY $SYNTH

field() { drv_field "$SHEET" "$1" "$2" --page "$3"; }

start_sheet() { vc_start_sheet "$game" 1020 "Microsoft Synthesizer"; }

# 1. Reversed speakers, reverb and XG data on the DLS synthesizer: all
# usable, so nothing is replaced and Cancel stays.
must e2e_reg_add "$KEY" SoundOptions REG_DWORD 0x00100000
must e2e_reg_add "$KEY" MidiOptions REG_DWORD 0x00100001
start_sheet
expect_eq "Cancel available" "ve-" "$(drv_field "$SHEET" 2 3)"
must drv tab "$SHEET" 2 >/dev/null
expect_eq "reversed speakers" "vec" "$(field 1067 3 2)"
expect_eq "Echo" "vec" "$(field 1108 3 2)"
must drv click "$SHEET" text:Anuluj
expect_eq "exit code after Cancel" 0 "$(e2e_wait_exit 60)"
expect_eq "MidiOptions unchanged" "REG_DWORD 0x100001" "$(e2e_reg_query "$KEY" MidiOptions)"
expect_eq "SoundOptions unchanged" "REG_DWORD 0x100000" "$(e2e_reg_query "$KEY" SoundOptions)"

# 2. EAX stored: cleared at start, the music defaults replace the options
# (reverb on, no XG: the synthesizer is not the preferred port), the
# reversed speakers stay, and Cancel is disabled.
must e2e_reg_add "$KEY" SoundOptions REG_DWORD 0x00100004
start_sheet
expect_eq "Cancel disabled" "v--" "$(drv_field "$SHEET" 2 3)"
must drv tab "$SHEET" 2 >/dev/null
expect_eq "EAX: clear and disabled" "v--" "$(field 1111 3 2)"
expect_eq "reversed speakers kept" "vec" "$(field 1067 3 2)"
expect_eq "port" "items=Microsoft Synthesizer sel=0" "$(field 1028 6 2)"
e2e_shot sound-page-defaults >/dev/null
must drv click "$SHEET" text:OK
expect_eq "exit code after OK" 0 "$(e2e_wait_exit 60)"
expect_eq "SoundOptions: EAX cleared" "REG_DWORD 0x100000" "$(e2e_reg_query "$KEY" SoundOptions)"
expect_eq "MidiOptions: the defaults" "REG_DWORD 0x1" "$(e2e_reg_query "$KEY" MidiOptions)"
expect_eq "MIDIGUID" "REG_BINARY $SYNTH" "$(e2e_reg_query "$KEY" MIDIGUID)"
