#!/bin/bash
# Started from inside the downloaded zip: Explorer copies Langmend.exe alone
# to %TEMP%\Temp1_velmora-pl.zip\velmora-pl\. "Dalej >" refuses at once,
# naming the missing files and saying to unpack the whole zip, with no
# credits and nothing unpacked; the refusal is logged and its box names
# the log.
. "$VLM_ROOT/tests/e2e/langmend/langmend-lib.sh"
lm_begin
ZIPDIR_WIN='C:\users\Public\Temp\Temp1_velmora-pl.zip\velmora-pl'
ZIPDIR="$WINEPREFIX/drive_c/users/Public/Temp/Temp1_velmora-pl.zip/velmora-pl"
mkdir -p "$ZIPDIR"
must cp "$LM_SRC/Langmend.exe" "$ZIPDIR/Langmend.exe"

e2e_start --dir "$ZIPDIR" --timeout 120 "$ZIPDIR/Langmend.exe"
must drv wait-window "$LM_TITLE" 30000 >/dev/null
must drv click "$LM_TITLE" $ID_DALEJ >/dev/null
box=$(drv msgbox 15000) || fail "no refusal box"
text=${box#*$'\t'}
text=${text%%$'\n'*}
e2e_shot zip-start-refusal >/dev/null
expect_match "names the missing files" \
  "^Obok instalatora brakuje plików paczki spolszczenia:\\\\n.*velmora-pl\\\\unloc\.exe\\\\n.*velmora-pl\\\\tr\.7z\\\\n.*velmora-pl\\\\patch-exe\.txt\\\\n" \
  "$text"
expect_match "says to unpack the whole zip" "Rozpakuj całe archiwum ZIP do folderu.*uruchom Langmend\.exe z tego folderu" "$text"
expect_match "names the log" 'Przebieg instalacji zapisano w pliku:\\n.*velmora-pl\\Langmend\.log$' "$text"
must drv msgbox-press 1 10000
expect_eq "welcome screen stays" "ve-" "$(lm_flags $ID_DALEJ)"
expect_eq "no credits" "-" "$(lm_visible $ID_LICENCJA)"
expect_match "the refusal is logged" "Komunikat: Obok instalatora brakuje plików paczki spolszczenia" \
  "$(cat "$ZIPDIR/Langmend.log" 2>&1)"
expect_eq "nothing else in the folder" "Langmend.exe Langmend.log" "$(ls "$ZIPDIR" | xargs)"
lm_close
expect_eq "exit code" 0 "$(e2e_wait_exit 30 1)"
