#!/bin/bash
# The first run of VLMConfig on a game never configured: the summary tab
# shows the defaults in Polish, Cancel is disabled, the never-configured
# mark is stored before the sheet closes, the tab follows a change on the
# graphics tab, and closing the sheet with its close box saves the values.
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

# Every text of the summary tab: labels, the defaults, the system lines.
list=$(drv list "$SHEET" --page 0)
text() { awk -F'\t' -v id="$1" '$1 == id { print $4; exit }' <<<"$list"; }
while IFS='|' read -r id want; do
  expect_eq "text of $id" "$want" "$(text "$id")"
done <<'TEXTS'
1003|Grafika
1007|Ekran
1016|DirectDraw HAL
1008|Renderer
1017|Akceleracja sprzętowa Direct3D
1010|Rozdzielczość ekranu
1018|640 x 480 16bpp (Pełny Ekran)
1000|Dźwięk
1012|Sterow.
1019|Primary Sound Driver
1002|MIDI
1014|Sterow.
1020|Microsoft Synthesizer
1004|Informacje o systemie
1021|Typ CPU
1025|RAM
TEXTS
expect_match "processor line" '^[0-9]+ MHz [^ ].*$' "$(text 1023)"
expect_match "memory line" '^[0-9]+ MB$' "$(text 1024)"
expect_eq "bytes of 'Rozdzielczość ekranu' (CP1250)" \
  "526f7a647a69656c637a6f9ce620656b72616e75" \
  "$(awk -F'\t' '$1 == 1010 { print $5; exit }' <<<"$list")"
expect_eq "no English placeholder left" "" \
  "$(awk -F'\t' '$4 ~ /^(Static|Graphics|Display|Sound|Driver|CPU Type|System Information|Screen Resolution)$/' <<<"$list")"

# The sheet: caption with ®, four tabs in order, no Apply button, and
# Cancel disabled so that the defaults are saved.
sheet=$(drv list "$SHEET")
expect_eq "Cancel disabled" "v--" "$(awk -F'\t' '$1 == 2 && $2 == "Button" { print $3; exit }' <<<"$sheet")"
expect_eq "OK enabled" "ve-" "$(awk -F'\t' '$1 == 1 && $2 == "Button" { print $3; exit }' <<<"$sheet")"
expect_eq "no visible Apply button" "" \
  "$(awk -F'\t' '$1 == 12321 && $3 ~ /^v/' <<<"$sheet")"
for tab in 1 2 3 0; do
  expect_ok "tab $tab can be shown" drv tab "$SHEET" "$tab" >/dev/null
done
expect_eq "tab titles in order, with their CP1250 bytes" \
  "Obecne ustawienia	4f6265636e6520757374617769656e6961
Grafika	47726166696b61
Dźwięk	449f7769ea6b
Wejście	57656a9c636965" "$(vc_tabs "$SHEET")"

# Centred on the 1024 x 768 desktop, as its X window shows.
geometry=$(xwininfo -display "$DISPLAY" -root -tree |
  awk '/"Konfiguracja Velmora/ { for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) { print $i; exit } }')
if [[ "$geometry" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]; then
  w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]}
  expect_eq "sheet centred (${w}x${h})" "$(((1024 - w) / 2)),$(((768 - h) / 2))" \
    "${BASH_REMATCH[3]},${BASH_REMATCH[4]}"
else
  expect_eq "sheet geometry found" "WxH+X+Y" "$geometry"
fi

# Stored while loading, before anything is saved.
expect_eq "MIDIGUID while the sheet is open" \
  "REG_BINARY 00000000000000000000000000000000" "$(e2e_reg_query "$KEY" MIDIGUID)"
expect_ok "Graphics not yet written" not e2e_reg_query "$KEY" Graphics
e2e_shot summary-first-run >/dev/null

# The summary follows the graphics tab.
must drv tab "$SHEET" 1 >/dev/null
must drv click "$SHEET" 1035 --page 1
must drv select "$SHEET" 1027 0 --page 1
must drv tab "$SHEET" 0 >/dev/null
expect_eventually "screen mode after the change" "640 x 480 16bpp (Ćwierć ekranu)" 10 \
  drv_field "$SHEET" 1018 4 --page 0
expect_eq "renderer after the change" "Renderer programowy" \
  "$(drv_field "$SHEET" 1017 4 --page 0)"
e2e_shot summary-after-graphics-change >/dev/null

# The close box, with Cancel disabled: the values are saved all the same.
must drv close "$SHEET"
expect_eq "exit code" 0 "$(e2e_wait_exit 30)"
# Software renderer, quarter screen, driver 0; of the options stored as all
# set, the page keeps the three map options and drops movies, bilinear
# filtering and the font.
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
