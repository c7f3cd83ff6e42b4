#!/bin/bash
# The harness itself, end to end: the driver works a small window of every
# control kind and a property sheet, in a fresh prefix on the Wine virtual
# desktop, and what the window received is read back from its labels.
. "$VLM_ROOT/tests/harness/e2e-lib.sh"
e2e_begin

TESTWIN="$VLM_BIN/tests/harness/testwin.exe"
W="Okno próbne — zażółć"

# The prefix's Windows (Polish, or English for harness_en_US) on the
# virtual desktop of the prefix: its own code pages, and file names with
# Polish letters, which need the glibc locale.
expect_eq "virtual desktop size" "1024x768" "$(drv screen | cut -dx -f1-2)"
expect_eq "ANSI code page" "REG_SZ $(wine_expected_acp)" \
  "$(e2e_reg_query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' ACP)"
expect_eq "OEM code page" "REG_SZ $(wine_expected_oemcp)" \
  "$(e2e_reg_query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' OEMCP)"
mkdir -p "$WINEPREFIX/drive_c/Żółta Gęś"
printf 'x' >"$WINEPREFIX/drive_c/Żółta Gęś/plik.txt"
(vlm_without_fds timeout -k 5 $((30 * VLM_E2E_SLOWDOWN)) $VLM_WINE cmd /c \
  if exist 'C:\Żółta Gęś\plik.txt' echo found) </dev/null >"$E2E_TMP/found" 2>&1
expect_eq "a Polish file name" "found" "$(tr -d '\r' <"$E2E_TMP/found")"

e2e_start --dir "$VLM_BIN/tests/harness" "$TESTWIN"
must drv wait-window "$W" 20000 >/dev/null
expect_ok "exists" drv exists "$W" >/dev/null
expect_ok "substring title" drv wait-window "~zażółć" 1000 >/dev/null
expect_match "X windows" '"Default - Wine desktop"' "$(timeout 10 xwininfo -root -children -display "$DISPLAY")"
# The program's window lies inside the desktop, not on the X root.
expect_eq "own X window" "" "$(timeout 10 xwininfo -root -children -display "$DISPLAY" | grep -F "$W")"
expect_match "window listed" $'\tVlmTestWin\tv\t[0-9]+\t'"$W" "$(drv windows)"

expect_match "DirectSound lists the null ALSA device" '^DirectSound: [1-9]' "$(drv gettext "$W" 115)"

# list: id, class, flags, text, CP1250 bytes, items of lists.
list=$(drv list "$W")
line() { printf '%s\n' "$list" | awk -F'\t' -v id="$1" '$1 == id'; }
expect_eq "edit line" $'101\tEdit\tve-\tŁukasz\ta3756b61737a' "$(line 101)"
expect_eq "check box line" $'102\tButton\tve-\t&Dźwięk włączony\t26449f7769ea6b2077b3b9637a6f6e79' "$(line 102)"
expect_eq "combo line" $'103\tComboBox\tve-\tŚrednia\t8c7265646e6961\titems=Niska|Średnia|Wysoka sel=1' "$(line 103)"
expect_eq "list box line" $'104\tListBox\tve-\t\t\titems=Pierwszy|Drugi|Żółty sel=-1' "$(line 104)"
expect_match "hidden button" $'^113\tButton\t-e-\t' "$(line 113)"
expect_match "disabled button" $'^114\tButton\tv--\t' "$(line 114)"

# Texts both ways, checked by the window's own EN_CHANGE count.
must drv settext "$W" 101 "Zażółć gęślą jaźń"
expect_eq "edit text" "Zażółć gęślą jaźń" "$(drv gettext "$W" 101)"
expect_eq "edit bytes" "5a61bff3b3e62067ea9c6cb9206a619ff1" "$(drv gettext "$W" 101 --hex)"
expect_eq "EN_CHANGE" "Zmiany: 1" "$(drv gettext "$W" 110)"

# Selections arrive with the notification a user's choice sends.
must drv select "$W" 103 text:Wysoka
expect_eq "CBN_SELCHANGE" "Wybór: Wysoka" "$(drv gettext "$W" 108)"
must drv select "$W" 104 2
expect_eq "LBN_SELCHANGE" "Lista: Żółty" "$(drv gettext "$W" 109)"
expect_match "selections listed" 'items=Niska\|Średnia\|Wysoka sel=2' "$(drv list "$W")"
expect_eq "no such item" 1 "$(drv select "$W" 103 text:Brak 2>/dev/null; echo $?)"

# Check boxes: by caption, mnemonic ignored; setting the same state is a no-op.
must drv check "$W" "text:Dźwięk włączony" 1
must drv check "$W" 102 1
expect_match "checked" $'\n102\tButton\tvec\t' "$(drv list "$W")"

# A real mouse click (SendInput) toggles the box back.
must drv click "$W" 102 --mouse
expect_eventually "mouse click" "ve-" 5 drv_field "$W" 102 3
must drv check "$W" 102 1
expect_eq "disabled click" 1 "$(drv click "$W" 114 2>/dev/null; echo $?)"
expect_eq "unknown control" 1 "$(VLM_DRV_WAIT=200 drv click "$W" 999 2>/dev/null; echo $?)"

# Focus through the dialog manager's way, seen as EN_SETFOCUS.
must drv focus "$W" 101
expect_eq "EN_SETFOCUS" "Fokus: edycja" "$(drv gettext "$W" 111)"

# Key presses as scan codes: window messages and DirectInput both see them.
must drv key --window "$W" p p
expect_eq "WM_KEYDOWN P" "Klawisz P: 2 (skan 0x19)" "$(drv gettext "$W" 106)"
expect_eq "DirectInput P" "DirectInput P: 2" "$(drv gettext "$W" 107)"
expect_match "typed into the edit" '^pp' "$(drv gettext "$W" 101)"
must drv keydown p
must drv keyup p
expect_eq "keydown, keyup" "Klawisz P: 3 (skan 0x19)" "$(drv gettext "$W" 106)"
expect_eq "DirectInput keydown, keyup" "DirectInput P: 3" "$(drv gettext "$W" 107)"
expect_eq "unknown key" 2 "$(drv key nosuchkey 2>/dev/null; echo $?)"

e2e_shot window >/dev/null

# A message box: read, then answered.
must drv click "$W" "text:Pokaż komunikat"
box=$(drv msgbox 10000)
expect_eq "message box" "Komunikat próbny	Zażółć gęślą jaźń.\nCzy kontynuować?" "$(head -1 <<<"$box")"
expect_eq "message box bytes" \
  "5a61bff3b3e62067ea9c6cb9206a619ff12e0a437a79206b6f6e74796e756f7761e63f" "$(tail -1 <<<"$box")"
e2e_shot msgbox >/dev/null
expect_eq "other caption" 1 "$(drv msgbox 300 --title Inny >/dev/null 2>&1; echo $?)"
# The system's own buttons speak the prefix's language.
yes=Tak
[ "$VLM_WINE_LOCALE" = en_US ] && yes=Yes
must drv msgbox-press "text:$yes" --title "Komunikat próbny"
expect_eq "answer" "Odpowiedź: Tak" "$(drv gettext "$W" 112)"
expect_eq "no message box" 1 "$(drv msgbox 300 >/dev/null 2>&1; echo $?)"

# The exit code passes through Wine: 100 (Tak) + 10 × 2 (Wysoka) + 1 (checked).
must drv close "$W"
must drv wait-gone "$W" 10000
expect_eq "window exit code" 121 "$(e2e_wait_exit 30)"
expect_eq "exists after close" 1 "$(drv exists "$W" >/dev/null; echo $?)"

# A property sheet: pages are looked up by index, their ids repeat.
S="Arkusz próbny"
e2e_start "$TESTWIN" sheet
must drv wait-window "$S" 20000 >/dev/null
# The tab titles live in the sheet's process: the driver places an item
# there and reads it back, as the wineserver reaches another process's
# memory (misplaced under emulation unless mended).
expect_eq "tab titles read from the sheet's process" "Strona pierwsza	5374726f6e61207069657277737a61
Strona druga — żółta	5374726f6e61206472756761209720bff3b37461" "$(drv tabs "$S")"
expect_match "first page" $'\n210\tEdit\tve-\t' "$(drv list "$S" --page 0)"
expect_eq "page not yet created" 1 "$(drv list "$S" --page 1 >/dev/null 2>&1; echo $?)"
page=$(drv tab "$S" 1)
expect_match "tab prints the page" '^0x[0-9a-f]+$' "$page"
expect_match "second page" $'^-1\tStatic\tve-\tLiczba:' "$(drv list "$S" --page 1)"
must drv settext "$S" 210 41 --page 1
must drv settext "$S" 210 "Pierwsza strona" --page 0
must drv check "$S" 211 1 --page 0
expect_eq "hidden page's edit" "Pierwsza strona" "$(drv gettext "$S" 210 --page 0)"
expect_eq "current page's edit" "41" "$(drv gettext "$S" 210)"
must drv tab "$S" 0 >/dev/null
expect_match "page 0 checked" $'\n211\tButton\tvec\t' "$(drv list "$S" --page 0)"
must drv focus "$S" 210 --page 0
# DirectInput on a property sheet, as on a controls page.
must drv key --window "$S" p
expect_eq "DirectInput on the sheet" "DirectInput P: 1" "$(drv gettext "$S" 107 --page 0)"
expect_eq "typed over the selection" "p" "$(drv gettext "$S" 210 --page 0)"
e2e_shot sheet >/dev/null
must drv click "$S" text:OK
must drv wait-gone "$S" 10000
expect_eq "sheet exit code" 42 "$(e2e_wait_exit 30)"

# Registry helpers, Polish text included.
K='HKCU\Software\VLM Harness'
must e2e_reg_add "$K" Nazwa REG_SZ "Żółw"
must e2e_reg_add "$K" Liczba REG_DWORD 640
expect_eq "REG_SZ" "REG_SZ Żółw" "$(e2e_reg_query "$K" Nazwa)"
expect_eq "REG_DWORD" "REG_DWORD 0x280" "$(e2e_reg_query "$K" Liczba)"
# A REGEDIT4 file is read in the ANSI code page: CP1250 only on a Polish
# Windows. A version 5 file (UTF-16) reads the same everywhere.
if [ "$VLM_WINE_LOCALE" = pl_PL ]; then
  printf 'REGEDIT4\r\n\r\n[%s]\r\n"Plik"="\xa3\xf3d\x9f"\r\n' "$K" >"$E2E_TMP/import.reg"
  must e2e_reg_import "$E2E_TMP/import.reg"
  expect_eq "imported (CP1250 file)" "REG_SZ Łódź" "$(e2e_reg_query "$K" Plik)"
fi
printf '\xef\xbb\xbfWindows Registry Editor Version 5.00\r\n\r\n[%s]\r\n"Plik5"="Łódź"\r\n' "$K" |
  iconv -f UTF-8 -t UTF-16LE >"$E2E_TMP/import5.reg"
must e2e_reg_import "$E2E_TMP/import5.reg"
expect_eq "imported (UTF-16 file)" "REG_SZ Łódź" "$(e2e_reg_query "$K" Plik5)"
must e2e_reg_del "$K"
expect_eq "deleted" 1 "$(e2e_reg_query "$K" Nazwa >/dev/null 2>&1; echo $?)"

expect_eq "winpath in prefix" 'C:\Gry\Velmora' "$(e2e_winpath "$WINEPREFIX/drive_c/Gry/Velmora")"
expect_eq "winpath outside" 'Z:\tmp\x y' "$(e2e_winpath "/tmp/x y")"
