#!/bin/bash
# VLMConfig on a Polish and on an English Windows (registered once for each:
# vlmconfig_wide_texts, vlmconfig_wide_texts_en_US), in a game folder whose
# path has Polish letters: the sheet's caption, its tabs and its pages'
# texts, read back as UTF-16, are the exact Polish texts, and a capture
# plus OK saves the same registry values and the same vlminput.cfg bytes on
# both.
. "$VLM_ROOT/tests/harness/e2e-lib.sh"
e2e_begin
. "$VLM_ROOT/tests/e2e/vlmconfig/vlmconfig-lib.sh"

SHEET='Konfiguracja Velmora® Saga v1.00'
GAME="$WINEPREFIX/drive_c/Gry/Żółta Gęś/Velmora Saga"
CFG="$GAME/vlminput.cfg"
mkdir -p "$GAME"
must e2e_reg_add "$KEY" AppPath REG_SZ 'C:\Gry\Żółta Gęś\Velmora Saga\'
must e2e_reg_add "$KEY" DataDrive REG_SZ "D:"
# No MIDIGUID: the first run, which saves the defaults.

vc_start_sheet "$GAME"
# The exact caption found the window; the tabs follow.
expect_eq "tab titles, with their CP1250 bytes" \
  "Obecne ustawienia	4f6265636e6520757374617769656e6961
Grafika	47726166696b61
Dźwięk	449f7769ea6b
Wejście	57656a9c636965" "$(vc_tabs "$SHEET")"

# A page's texts: id, then the text (UTF-8 here, UTF-16 on screen).
page_texts() {
  local page=$1 list
  list=$(drv list "$SHEET" --page "$page")
  while IFS='|' read -r id want; do
    expect_eq "page $page, text of $id" "$want" \
      "$(awk -F'\t' -v id="$id" '$1 == id { print $4; exit }' <<<"$list")"
  done
}
page_texts 0 <<'TEXTS'
1010|Rozdzielczość ekranu
1000|Dźwięk
1004|Informacje o systemie
1017|Akceleracja sprzętowa Direct3D
1018|640 x 480 16bpp (Pełny Ekran)
TEXTS
e2e_shot "summary-$VLM_WINE_LOCALE" >/dev/null

must drv tab "$SHEET" 1 >/dev/null
page_texts 1 <<'TEXTS'
1035|640 x 480 16bpp (Ćwierć ekranu)
1056|Źródło Alfa
1058|Źród. odwrotne celu Alfa
1102|Brak mgły na mapie
1106|Wysoka rozdzielczość czcionki (wymaga 8MB VRAM)
TEXTS
expect_eq "bytes of 'Źródło Alfa' (CP1250)" "8f72f364b36f20416c6661" "$(drv_field "$SHEET" 1056 5 --page 1)"
e2e_shot "graphics-$VLM_WINE_LOCALE" >/dev/null

must drv tab "$SHEET" 2 >/dev/null
page_texts 2 <<'TEXTS'
1025|Ster. dźwięku
1038|Testuj środek
1067|Głośniki odwrotnie
1109|Chór
1115|Odznaczenie zwiększy wydajność, lecz zmniejszy jakość dźwięku.
TEXTS
e2e_shot "sound-$VLM_WINE_LOCALE" >/dev/null

must drv tab "$SHEET" 3 >/dev/null
page_texts 3 <<'TEXTS'
1107|Użyj myszki, by kliknąć na opcję, którą chcesz zmienić.
1086|Domyślne ustawienia
1123|Różne
1130|Skręt w lewo
1119|W górę
TEXTS
# "P" caught for "Pauza" (box 1100): the file then differs from the
# defaults on a line of its own.
must drv click "$SHEET" 1100 --page 3 --mouse
expect_eventually "capture prompt" "Naciśnij przycisk, by przypisać go do tej opcji." 10 \
  drv gettext "$SHEET" 1107 --page 3
must drv key --window "$SHEET" p
expect_eventually "Pauza on P" "P" 10 drv gettext "$SHEET" 1100 --page 3
e2e_shot "controls-$VLM_WINE_LOCALE" >/dev/null

must drv click "$SHEET" 1
expect_eq "exit code" 0 "$(e2e_wait_exit 30)"
# The same values and bytes on either Windows.
expect_eq "Graphics" "REG_DWORD 0x1010003f" "$(e2e_reg_query "$KEY" Graphics)"
expect_eq "GraphicsGUID" "REG_BINARY 00000000000000000000000000000000" "$(e2e_reg_query "$KEY" GraphicsGUID)"
expect_eq "SoundGUID" "REG_BINARY 00000000000000000000000000000000" "$(e2e_reg_query "$KEY" SoundGUID)"
expect_eq "SoundOptions" "REG_DWORD 0x0" "$(e2e_reg_query "$KEY" SoundOptions)"
# Wine's "Microsoft Synthesizer", with reverb.
expect_eq "MIDIGUID" "REG_BINARY d0b4c258e746d11189ac00a0c9054129" "$(e2e_reg_query "$KEY" MIDIGUID)"
expect_eq "MidiOptions" "REG_DWORD 0x1" "$(e2e_reg_query "$KEY" MidiOptions)"
expect_eq "DataDrive" "REG_SZ D:" "$(e2e_reg_query "$KEY" DataDrive)"
expect_ok "controls file written in the folder with Polish letters" test -s "$CFG"
# The defaults' bytes (code page 1250 labels, CR LF), with P (scan code 25)
# for "Pauza" in the keyboard table; with no controller attached the first
# ten controller buttons are 0.
sed -e '0,/^9\. "Start"    31\r$/s//9. "Start"    25\r/' \
  -e '17,26s/[0-9]*\r$/0\r/' \
  "$VLM_ROOT/tests/native/controls/vlminput_defaults.cfg" >"$E2E_TMP/expected.cfg"
expect_ok "vlminput.cfg: the defaults' bytes with P for Pauza" cmp "$E2E_TMP/expected.cfg" "$CFG"
cp "$CFG" "$VLM_ARTIFACTS/vlminput.cfg" 2>/dev/null
