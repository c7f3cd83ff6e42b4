#!/bin/bash
# A Polish player on an English Windows (ANSI code page 1252): the package
# unpacked in the player's own Downloads folder, whose name holds "Ł" (a
# letter of no code page 1252), the game in a folder of Polish letters. Every
# screen's texts, read back as UTF-16, are the Polish ones; the CD
# installation completes as on a Polish Windows, and the log names the
# folders with every letter.
. "$VLM_ROOT/tests/e2e/langmend/langmend-lib.sh"
LM_SRC_IN='users/Łukasz/Pobrane/velmora-pl'
lm_begin
expect_match "the prefix's ANSI code page" $'\t1252$' \
  "$(drv regget 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' ACP)"
expect_eq "package folder" 'C:\users\Łukasz\Pobrane\velmora-pl' "$(e2e_winpath "$LM_SRC")"
GAME="$WINEPREFIX/drive_c/Gry/Żółta Gęś/Velmora Saga"
GAME_WIN='C:\Gry\Żółta Gęś\Velmora Saga'
lm_game "$GAME" cd
PKG=$VLM_PACKAGE

# A text as the driver prints it on one line: CR, LF as \r, \n.
one_line() { local s=${1//$'\r'/\\r}; printf '%s' "${s//$'\n'/\\n}"; }
# lm_texts SCREEN ID|TEXT...: each control's text, read as UTF-16.
lm_texts() {
  local screen=$1 list t; shift
  list=$(drv list "$LM_TITLE") || fail "no control list"
  for t in "$@"; do
    expect_eq "$screen: text of ${t%%|*}" "$(one_line "${t#*|}")" \
      "$(awk -F'\t' -v id="${t%%|*}" '$1 == id { print $4; exit }' <<<"$list")"
  done
}

lm_start
expect_match "window title" $'\tTForm1\tv\t[0-9]+\t'"$LM_TITLE\$" "$(drv windows | grep TForm1)"
lm_texts "welcome" \
  "$ID_POWITANIE|Witamy w instalatorze spolszczenia do gry" \
  "$ID_LABEL2|VELMORA SAGA" \
  "$ID_DALEJ|Dalej >" \
  "$ID_DISCSPACE|Do instalacji polskiego tłumaczenia potrzebne "$'\r\n'"jest około 1,2 GB na dysku twardym."$'\r\n\r\n'"Nie tworząc kopii zapasowej, przestrzeń ta "$'\r\n'"zostanie zwolniona po instalacji."$'\r\n\r\n'"Aby przygotować instalator do działania, "$'\r\n'"naciśnij przycisk [Dalej]."
licencja=$(drv list "$LM_TITLE" | awk -F'\t' -v id=$ID_LICENCJA '$1 == id { print $4; exit }')
for s in "1. Twórcy spolszczenia." "Marek Wiśniewski" "tłumaczenie, korekta, testy beta" \
         "zaznaczyć opcję „Wysoka rozdzielczość "$'\r\n'"czcionki” (dotyczy wyłącznie płytowej" \
         "Tomasza Lisa – za testy na wielu " "zespołu tłumaczy z Czech – za " "Miłej gry!"; do
  expect_ok "credits hold \"${s%%$'\r'*}\"" grep -qF -- "$(one_line "$s")" <<<"$licencja"
done
e2e_shot en-1-welcome >/dev/null

lm_to_location en-2-credits
lm_texts "location" \
  "$ID_LABEL1|Wskaż lokalizację pliku exe gry:" \
  "$ID_WERSJAGRY|Wybierz wersję gry" \
  "$ID_RB_NORMAL|5 płyt CD, angielska" \
  "$ID_RB_STEAM|Pobrana ze Steama" \
  "$ID_BPRZEGLAD|Przeglądaj" \
  "$ID_STATUS_BOX|Stan instalacji:" \
  "$ID_BACKUP|Stwórz kopię zapasową" \
  "$ID_ZGODA|Zgadzam się" \
  "$ID_ZAINSTALUJ|Zainstaluj"
# The game's executable chosen in the dialog, its path typed there.
lm_browse "$GAME_WIN\\VLM.exe"
expect_eq "exepath after Browse" "$GAME_WIN\\VLM.exe" "$(drv gettext "$LM_TITLE" $ID_EXEPATH)"
e2e_shot en-3-location >/dev/null

must drv click "$LM_TITLE" $ID_ZAINSTALUJ >/dev/null
box=$(drv msgbox 30000) || fail "no closing message"
expect_eq "closing message caption" "$LM_TITLE" "${box%%$'\t'*}"
expect_eq "closing message text" "$(one_line "$LM_CLOSING_MESSAGE")" "$(head -1 <<<"${box#*$'\t'}")"
e2e_shot en-4-closing-message >/dev/null
must drv msgbox-press 1 10000
expect_eq "exit code" 0 "$(e2e_wait_exit 30)"

# The game folder, as on a Polish Windows.
lm_expect_patched "VLM.exe" "$GAME/VLM.exe"
lm_expect_same "vlmconfig.exe is VLMConfig" "$GAME/vlmconfig.exe" "$LM_REF/VLMConfig.exe"
lm_expect_same "fld\\field.loc" "$GAME/fld/field.loc" "$PKG/field.loc"
# The preparation scripts ran in the package folder, the field script in the
# game's work folder.
for f in dialogi.txt opisy.txt bitwy.txt; do
  expect_eventually "prepared $f" yes 10 bash -c "test -f '$LM_SRC/fld/gotowe/$f' && echo yes"
done
expect_eventually "field script ran" yes 30 bash -c "test -f '$GAME/fld/field.ok' && echo yes"
lm_expect_same "DATA\\field.loc placed by the script" "$GAME/DATA/field.loc" "$PKG/field.loc"
for f in field.loc field.bat VLMConfig.exe; do lm_expect_no_file "package $f" "$LM_SRC/$f"; done

# The log: UTF-8 after its byte order mark, the folders with every letter.
LOG=$LM_SRC/Langmend.log
lm_expect_file "Langmend.log" "$LOG"
expect_eq "log: the byte order mark first" efbbbf "$(head -c 3 "$LOG" | od -An -tx1 | tr -d ' \n')"
expect_ok "log: valid UTF-8" iconv -f UTF-8 -t UTF-8 "$LOG" -o /dev/null
log=$(tr -d '\r' <"$LOG")
expect_ok "log: the game folder" grep -qF "Instalacja w folderze $GAME_WIN" <<<"$log"
expect_ok "log: the patch" grep -qF "Poprawianie pliku programu $GAME_WIN\\VLM.exe: OK" <<<"$log"
expect_match "log: a clean end" "Koniec instalacji, kod wyjścia 0" "$log"
