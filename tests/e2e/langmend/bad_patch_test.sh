#!/bin/bash
# A patch that cannot be applied stops the installation with the error box,
# and what the run did before it is undone: the game folder is byte for byte
# as it was, the package files stay, and the window stays on the location
# screen, where "Zainstaluj" can be clicked again. Cases: a malformed value,
# an offset outside the executable. An executable held open by another
# program (as by the running game) is refused before anything is touched,
# and once it is free "Zainstaluj" in the same window installs.
. "$VLM_ROOT/tests/e2e/langmend/langmend-lib.sh"
lm_begin
GAME="$WINEPREFIX/drive_c/Gry/Velmora Saga"
lm_game "$GAME" cd
LIST=$LM_SRC/patch-exe.txt
BEFORE=$(lm_snapshot "$GAME")

expect_stopped() {
  expect_eq "$1: game folder byte for byte as it was" "$BEFORE" "$(lm_snapshot "$GAME")"
  for f in field.loc field.bat VLMConfig.exe; do lm_expect_file "$1: package $f" "$LM_SRC/$f"; done
  expect_eq "$1: still on the location screen" "ve-" "$(lm_flags $ID_ZAINSTALUJ)"
}

lm_start
lm_to_location
lm_browse 'C:\Gry\Velmora Saga\VLM.exe'

# Line 100 carries a value that is not a number.
awk 'NR == 100 { $0 = "1234|12x\r" } 1' "$LM_REF/patch-exe.txt" > "$LIST"
must drv click "$LM_TITLE" $ID_ZAINSTALUJ >/dev/null
lm_error_box "malformed value" error-malformed-list
expect_match "malformed value: the field is named" "'12x'" "$LM_ERROR_TEXT"
expect_stopped "malformed value"

# Line 200 names an offset beyond the end of the executable.
awk 'NR == 200 { $0 = "99999999|5\r" } 1' "$LM_REF/patch-exe.txt" > "$LIST"
must drv click "$LM_TITLE" $ID_ZAINSTALUJ >/dev/null
lm_error_box "offset out of range"
expect_stopped "offset out of range"

# A good list, but the executable is held open by another program, which
# lets others read it and nothing more, as Windows holds a running game's:
# the pre-flight refuses before anything is touched.
cp "$LM_REF/patch-exe.txt" "$LIST"
# Held until the test lets go, however long the steps below take.
RELEASE=$E2E_TMP/hold.release
e2e_start --timeout $((120 + 30)) "$LM_TOOL" hold 'C:\Gry\Velmora Saga\VLM.exe' \
  $((120 * VLM_E2E_SLOWDOWN)) "$(e2e_winpath "$RELEASE")"
HOLDER=$E2E_LAST
holder_says() { tr -d '\r' <"$E2E_TMP/prog$HOLDER.out" 2>/dev/null; }
expect_eventually "the executable held open" held 30 holder_says || fail "the holder did not open the executable"
must drv click "$LM_TITLE" $ID_ZAINSTALUJ >/dev/null
lm_error_box "executable held open" error-game-running
expect_match "executable held open: the reason, what to do, nothing changed" \
  "^Plik gry jest używany przez inny program — prawdopodobnie gra jest uruchomiona:.*Zamknij grę .*kliknij „Zainstaluj” ponownie\..*Pliki gry nie zostały zmienione\.\\\\n\\\\nPrzebieg instalacji zapisano w pliku:\\\\nC:\\\\Spolszczenie\\\\Langmend\.log$" \
  "$LM_ERROR_TEXT"
expect_stopped "executable held open"
must touch "$RELEASE"
expect_eq "holder ended" 0 "$(e2e_wait_exit 40 $HOLDER)"

# Once the executable is free, "Zainstaluj" again completes the installation.
lm_install
lm_expect_patched "after the retry: VLM.exe" "$GAME/VLM.exe"
lm_expect_no_file "after the retry: vlmold.exe" "$GAME/vlmold.exe"
