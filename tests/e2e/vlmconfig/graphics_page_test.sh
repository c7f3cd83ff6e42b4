#!/bin/bash
# The graphics tab on a first run under Wine's one display driver: its Polish
# texts and feature marks, the resolution, movie, font and renderer rules,
# the summary tab following the changes, and the value saved by OK.
. "$VLM_ROOT/tests/harness/e2e-lib.sh"
e2e_begin
. "$VLM_ROOT/tests/e2e/vlmconfig/vlmconfig-lib.sh"

SHEET='~Konfiguracja'
game="$WINEPREFIX/drive_c/Velmora"
vc_installed_game "$game"

vc_start_sheet "$game"
summary() { drv_field "$SHEET" "$1" 4 --page 0; }
# The live test switched to 640 x 480 x 16 and back.
expect_eq "desktop after the display tests" "1024x768x32" "$(drv screen)"
# No Direct3D surface was left over the sheet (it would hide the pages).
expect_eq "X windows inside the sheet" "" \
  "$(timeout 10 xwininfo -root -tree -display "$DISPLAY" | grep -A1 '"Konfiguracja Velmora' | grep 'child')"
expect_eq "summary: renderer" "Akceleracja sprzętowa Direct3D" "$(summary 1017)"
expect_eq "summary: screen mode" "640 x 480 16bpp (Pełny Ekran)" "$(summary 1018)"

must drv tab "$SHEET" 1 >/dev/null
field() { drv_field "$SHEET" "$1" "$2" --page 1; }
flags() { field "$1" 3; }
list=$(drv list "$SHEET" --page 1)

# Every text of the page, and no placeholder left.
while IFS='|' read -r id text; do
  expect_eq "text of $id" "$text" "$(printf '%s\n' "$list" | awk -F'\t' -v id="$id" '$1 == id { print $4 }')"
done <<'EOF'
1022|Ekran
1031|Renderer
1033|Rozdzielczość ekranu
1035|640 x 480 16bpp (Ćwierć ekranu)
1036|640 x 480 16bpp (Pełny Ekran)
1044|Wymagane właściwości 3D
1046|Tekstury trójkątów
1048|Trójkąty Flat-shaded
1050|Trójkąty Gouraud-shaded
1052|Tryb Blend 1 źródła
1054|Tryb Blend 1 celu
1056|Źródło Alfa
1058|Źród. odwrotne celu Alfa
1060|Obsługa palet 8 bit
1034|Rodzielczość filmów
1037|Wysoka
1038|Niska
1114|Opcje wydajności
1103|Brak anim. kolorów mapy świata
1104|Brak anim. tekstur mapy świata
1102|Brak mgły na mapie
1105|Brak bilinearnego filtrowania (tylko sprzętowo)
1106|Wysoka rozdzielczość czcionki (wymaga 8MB VRAM)
EOF
expect_eq "no Static placeholder" "" "$(printf '%s\n' "$list" | awk -F'\t' '$4 == "Static"')"
expect_eq "bytes of 'Źródło Alfa' (CP1250)" "8f72f364b36f20416c6661" "$(field 1056 5)"

# Wine's HAL device has every required feature; whether it lists 8-bit
# paletted textures depends on the OpenGL underneath.
for id in 1047 1049 1051 1053 1055 1057 1059; do
  expect_eq "mark $id" "Jest" "$(field $id 4)"
done
palette=$(field 1061 4)
expect_match "paletted textures mark" '^(Jest|Błąd)$' "$palette"
echo "8-bit paletted textures on Wine's HAL: $palette" >&2

# The first-run defaults: Wine's driver, hardware, full screen; nothing was
# stored, so the movie and performance options all start set.
expect_eq "driver list" "items=DirectDraw HAL sel=0" "$(field 1026 6)"
expect_eq "renderer list" "items=Renderer programowy|Akceleracja sprzętowa Direct3D sel=1" "$(field 1027 6)"
expect_eq "full screen" "vec" "$(flags 1036)"
expect_eq "quarter screen" "ve-" "$(flags 1035)"
expect_eq "Wysoka" "vec" "$(flags 1037)"
expect_eq "Niska" "ve-" "$(flags 1038)"
for id in 1102 1103 1104 1105 1106; do expect_eq "option $id" "vec" "$(flags $id)"; done
e2e_shot graphics-page >/dev/null

# Quarter screen: no high movies, no high-resolution font.
must drv click "$SHEET" 1035 --page 1
expect_eventually "Wysoka after quarter" "v--" 10 flags 1037
expect_eq "Niska after quarter" "vec" "$(flags 1038)"
expect_eq "font after quarter" "v--" "$(flags 1106)"
# Straight back to full screen: "Wysoka" returns, the font stays off.
must drv click "$SHEET" 1036 --page 1
expect_eventually "Wysoka after full" "vec" 10 flags 1037
expect_eq "font after full" "ve-" "$(flags 1106)"

# Quarter screen again, seen from the summary tab; leaving the page read it.
must drv click "$SHEET" 1035 --page 1
expect_eventually "Wysoka after quarter" "v--" 10 flags 1037
must drv tab "$SHEET" 0 >/dev/null
expect_eventually "summary: quarter screen" "640 x 480 16bpp (Ćwierć ekranu)" 10 summary 1018
must drv tab "$SHEET" 1 >/dev/null
must drv click "$SHEET" 1036 --page 1
expect_eventually "Niska after a read at quarter" "vec" 10 flags 1038
expect_eq "Wysoka enabled" "ve-" "$(flags 1037)"
must drv click "$SHEET" 1037 --page 1
expect_eventually "Wysoka chosen" "vec" 10 flags 1037

# The software renderer clears and disables the bilinear option.
must drv select "$SHEET" 1027 0 --page 1
expect_eventually "bilinear with software" "v--" 10 flags 1105
must drv tab "$SHEET" 0 >/dev/null
expect_eventually "summary: software renderer" "Renderer programowy" 10 summary 1017
expect_eq "summary: full screen" "640 x 480 16bpp (Pełny Ekran)" "$(summary 1018)"
must drv tab "$SHEET" 1 >/dev/null
must drv select "$SHEET" 1027 1 --page 1
expect_eventually "bilinear with hardware" "ve-" 10 flags 1105
# Wine's HAL passed the check: no warning.
expect_eq "no warning box" "" "$(drv msgbox 1500 2>/dev/null)"
must drv check "$SHEET" 1102 0 --page 1
must drv check "$SHEET" 1106 1 --page 1
e2e_shot graphics-page-changed >/dev/null

must drv click "$SHEET" text:OK
expect_eq "exit code" 0 "$(e2e_wait_exit 60)"
# Driver 0, hardware, full screen; high movies, no colour and texture
# animation, high-resolution font.
expect_match "Graphics" '^REG_DWORD 0x1010002[dD]$' "$(e2e_reg_query "$KEY" Graphics)"
expect_eq "GraphicsGUID: the primary driver" "REG_BINARY 00000000000000000000000000000000" \
  "$(e2e_reg_query "$KEY" GraphicsGUID)"
