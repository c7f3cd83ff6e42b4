#!/bin/bash
# A payload that was not unpacked is told in the status box, and stops
# "Zainstaluj" with the error box before anything is touched: the game folder
# stays byte for byte as it was and the window stays on the location screen.
# Cases: a damaged payload archive (the real 7-Zip fails), no extractor to
# start. And while the installation waits for a held-back extraction, the
# player can close the window, after a question, with nothing touched.
. "$VLM_ROOT/tests/e2e/langmend/langmend-lib.sh"
lm_begin
GAME="$WINEPREFIX/drive_c/Gry/Velmora Saga"
lm_game "$GAME" cd
BEFORE=$(lm_snapshot "$GAME")

expect_untouched() {
  expect_eq "$1: game folder byte for byte as it was" "$BEFORE" "$(lm_snapshot "$GAME")"
  expect_eq "$1: still on the location screen" "ve-" "$(lm_flags $ID_ZAINSTALUJ)"
  expect_eq "$1: exepath kept" 'C:\Gry\Velmora Saga\VLM.exe' "$(drv gettext "$LM_TITLE" $ID_EXEPATH)"
}

# expect_refused WHAT REGEX [SCREENSHOT]: "Zainstaluj" gives the error box.
expect_refused() {
  must drv click "$LM_TITLE" $ID_ZAINSTALUJ >/dev/null
  lm_error_box "$1" "${3:-}"
  expect_match "$1: not unpacked" "^Nie udało się rozpakować archiwum spolszczenia tr\.7z\." "$LM_ERROR_TEXT"
  expect_match "$1: the reason" "$2" "$LM_ERROR_TEXT"
  expect_match "$1: nothing changed, and where the log is" \
    'Pliki gry nie zostały zmienione\.\\n\\nPrzebieg instalacji zapisano w pliku:\\nC:\\Spolszczenie\\Langmend\.log$' \
    "$LM_ERROR_TEXT"
  expect_untouched "$1"
}

# A download cut short: the archive's second half is missing.
size=$(stat -c %s "$LM_SRC/tr.7z")
must truncate -s $((size / 2)) "$LM_SRC/tr.7z"
lm_start
lm_to_location
# The status box tells the failure as soon as 7-Zip ends with it.
expect_eventually "damaged archive: the status" "Nie udało się rozpakować plików"$'\n'"7-Zip zakończył się kodem 2" \
  30 drv gettext "$LM_TITLE" $ID_STATUS_TEXT
lm_browse 'C:\Gry\Velmora Saga\VLM.exe'
expect_refused "damaged archive" "Przyczyna: błąd krytyczny programu 7-Zip \(kod 2\)" error-damaged-archive
expect_match "damaged archive: what to do" "pobierz paczkę spolszczenia ponownie" "$LM_ERROR_TEXT"
# Asked again, the answer is the same.
expect_refused "damaged archive, second click" "kod 2"
lm_close
expect_eq "damaged archive: exit code" 0 "$(e2e_wait_exit 30 $LM_PROG)"

# No extractor: removed, as an antivirus program may do. "Dalej >" names it
# at once, and nothing is unpacked.
lm_package
rm -f "$LM_SRC/unloc.exe"
lm_start
must drv click "$LM_TITLE" $ID_DALEJ >/dev/null
lm_error_box "extractor removed"
expect_match "extractor removed: named on \"Dalej >\"" \
  "^Obok instalatora brakuje pliku paczki spolszczenia:\\\\nC:\\\\Spolszczenie\\\\unloc\.exe\\\\n.*antywirusowy" \
  "$LM_ERROR_TEXT"
expect_eq "extractor removed: welcome screen stays" "ve-" "$(lm_flags $ID_DALEJ)"
expect_eq "extractor removed: nothing unpacked" "" "$(ls "$LM_SRC/fld" 2>/dev/null)"
lm_close
expect_eq "extractor removed: exit code" 0 "$(e2e_wait_exit 30 $LM_PROG)"

# An extractor that cannot be started (damaged in its place): told on
# "Zainstaluj".
lm_package
printf 'not a program' >"$LM_SRC/unloc.exe"
lm_start
lm_to_location
lm_browse 'C:\Gry\Velmora Saga\VLM.exe'
expect_refused "no extractor" "Przyczyna: nie można uruchomić programu rozpakowującego unloc\.exe \(.+\)\." \
  error-no-extractor
expect_match "no extractor: what to do" "antywirusowy" "$LM_ERROR_TEXT"
lm_close
expect_eq "no extractor: exit code" 0 "$(e2e_wait_exit 30 $LM_PROG)"

# Closed while the installation waits for the extraction.
lm_package
lm_hold_extractor
lm_start
lm_to_location
lm_browse 'C:\Gry\Velmora Saga\VLM.exe'
must drv click "$LM_TITLE" $ID_ZAINSTALUJ >/dev/null
expect_eventually "waiting" "v" 15 lm_visible $ID_STATUS_BOX
lm_close
box=$(drv msgbox 30000) || fail "no question on closing during the extraction"
expect_match "closed while waiting: the question" "Przerwać rozpakowywanie\?" "$box"
must drv msgbox-press 6 10000
expect_eq "closed while waiting: exit code" 0 "$(e2e_wait_exit 30 $LM_PROG)"
expect_eq "closed while waiting: game folder byte for byte as it was" "$BEFORE" "$(lm_snapshot "$GAME")"
