#!/bin/bash
# The first run of VLMConfig in short, closed with OK: the sheet comes up
# with the defaults in Polish, a change on the graphics tab reaches the
# summary, and OK saves the six values of the settings and the controls
# file. Run where the shipped i686 build executes only under emulation.
. "$VLM_ROOT/tests/harness/e2e-lib.sh"
e2e_begin
. "$VLM_ROOT/tests/e2e/vlmconfig/vlmconfig-lib.sh"

SHEET='Konfiguracja Velmora® Saga v1.00'
GAME="$WINEPREFIX/drive_c/Gra"
not() { ! "$@" >/dev/null 2>&1; }
mkdir -p "$GAME"
must e2e_reg_add "$KEY" AppPath REG_SZ 'C:\Gra'
must e2e_reg_add "$KEY" InstallOptions REG_DWORD 1

vc_start_sheet "$GAME"
list=$(drv list "$SHEET" --page 0)
text() { awk -F'\t' -v id="$1" '$1 == id { print $4; exit }' <<<"$list"; }
expect_eq "resolution label" "Rozdzielczość ekranu" "$(text 1010)"
expect_eq "default screen mode" "640 x 480 16bpp (Pełny Ekran)" "$(text 1018)"
expect_eq "default renderer" "Akceleracja sprzętowa Direct3D" "$(text 1017)"
expect_eq "Cancel disabled" "v--" "$(drv_field "$SHEET" 2 3)"
e2e_shot summary-first-run >/dev/null

# Quarter screen and the software renderer on the graphics tab.
must drv tab "$SHEET" 1 >/dev/null
must drv click "$SHEET" 1035 --page 1
must drv select "$SHEET" 1027 0 --page 1
e2e_shot graphics-changed >/dev/null
must drv tab "$SHEET" 0 >/dev/null
expect_eventually "screen mode after the change" "640 x 480 16bpp (Ćwierć ekranu)" 20 \
  drv_field "$SHEET" 1018 4 --page 0
expect_eq "renderer after the change" "Renderer programowy" \
  "$(drv_field "$SHEET" 1017 4 --page 0)"

# The controls tab, once shown, knows the game folder for the controls file.
must drv tab "$SHEET" 3 >/dev/null
must drv click "$SHEET" text:OK
expect_eq "exit code" 0 "$(e2e_wait_exit 60)"
expect_eq "Graphics" "REG_DWORD 0xe" "$(e2e_reg_query "$KEY" Graphics)"
expect_eq "GraphicsGUID: the primary driver" \
  "REG_BINARY 00000000000000000000000000000000" "$(e2e_reg_query "$KEY" GraphicsGUID)"
expect_eq "SoundGUID: the primary driver" \
  "REG_BINARY 00000000000000000000000000000000" "$(e2e_reg_query "$KEY" SoundGUID)"
expect_eq "SoundOptions" "REG_DWORD 0x0" "$(e2e_reg_query "$KEY" SoundOptions)"
expect_match "MIDIGUID: the synthesizer" '^REG_BINARY [0-9a-f]{32}$' "$(e2e_reg_query "$KEY" MIDIGUID)"
expect_ok "MIDIGUID no longer zero" not test "$(e2e_reg_query "$KEY" MIDIGUID)" = \
  "REG_BINARY 00000000000000000000000000000000"
expect_match "MidiOptions" '^REG_DWORD 0x[0-9a-f]+$' "$(e2e_reg_query "$KEY" MidiOptions)"
expect_eq "InstallOptions untouched" "REG_DWORD 0x1" "$(e2e_reg_query "$KEY" InstallOptions)"
expect_ok "controls file written" test -s "$GAME/vlminput.cfg"
