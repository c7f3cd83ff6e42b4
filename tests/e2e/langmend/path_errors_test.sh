#!/bin/bash
# Paths that do not name the chosen edition's executable are refused with an
# error box before anything is touched: the empty path of a cancelled first
# Browse (which also clears a typed path and enables "Zainstaluj"), a path too
# short for the cut, the other edition's executable, and a path to an
# alternate data stream.
. "$VLM_ROOT/tests/e2e/langmend/langmend-lib.sh"
lm_begin
GAME="$WINEPREFIX/drive_c/Gry/Velmora Saga"
lm_game "$GAME" cd
before_game=$(lm_snapshot "$GAME")

lm_start
lm_to_location
# The package folder once the payload is unpacked and prepared.
expect_eventually "preparation scripts ran" "battle import" 20 \
  bash -c "cat '$LM_SRC/fld/battle.log' '$LM_SRC/fld/import.log' 2>/dev/null | tr -d '\r ' | xargs"
# The refusals go to the run's log, the one file they add to the package.
src_but_log() { lm_snapshot "$LM_SRC" | grep -v 'Langmend\.log$'; }
before_src=$(src_but_log)
# Typing alone does not enable "Zainstaluj".
must drv settext "$LM_TITLE" $ID_EXEPATH 'C:\Gry\Velmora Saga\VLM.exe'
expect_eq "\"Zainstaluj\" after typing" "v--" "$(lm_flags $ID_ZAINSTALUJ)"
lm_browse_cancel
expect_eq "exepath after a cancelled first Browse" "" "$(drv gettext "$LM_TITLE" $ID_EXEPATH)"
expect_eq "\"Zainstaluj\" after a cancelled Browse" "ve-" "$(lm_flags $ID_ZAINSTALUJ)"

# While the error box is open the form's timers still tick: the slideshow
# (every 8 s) changes the picture. The box has the form's title: the form is
# found by its class.
form="hwnd:$(drv windows | awk -F'\t' '$2 == "TForm1" { print $1 }')"
must drv click "$LM_TITLE" $ID_ZAINSTALUJ >/dev/null
must drv msgbox 30000 >/dev/null
seen=
start=$SECONDS
while [ $((SECONDS - start)) -lt 12 ]; do
  seen+=" $(drv_field "$form" $ID_IMAGE1 3)"
done
expect_match "slideshow while a message box is open" "ve-.*-e-|-e-.*ve-" "$seen"
lm_error_box "empty path"

# edition (steam or cd), path, what the error box must name
cases=(
  "cd||VLM.exe"
  "cd|VLM|VLM.exe"
  "steam|C:\\VLM.exe|VLM_EN.exe"
  "cd|C:\\Gry\\Velmora Saga\\VLM_EN.exe|VLM.exe"
  "steam|C:\\Gry\\Velmora Saga\\VLM.exe|VLM_EN.exe"
  "cd|C:\\Gry\\Velmora Saga\\XVLM.exe|VLM.exe"
  # A stream of a file "x", and a stream of the executable itself.
  "cd|C:\\Gry\\Velmora Saga\\x:VLM.exe|nie jest plikiem VLM.exe"
  "steam|C:\\Gry\\Velmora Saga\\VLM.exe:VLM_EN.exe|nie jest plikiem VLM_EN.exe"
)
shot=error-path
for c in "${cases[@]}"; do
  IFS='|' read -r edition path names <<<"$c"
  if [ "$edition" = steam ]; then
    must drv check "$LM_TITLE" $ID_RB_STEAM 1
  else
    must drv check "$LM_TITLE" $ID_RB_NORMAL 1
  fi
  must drv settext "$LM_TITLE" $ID_EXEPATH "$path"
  must drv click "$LM_TITLE" $ID_ZAINSTALUJ >/dev/null
  lm_error_box "\"$path\" ($edition)" $shot
  shot=
  expect_match "\"$path\" ($edition): the error names $names" "${names//./\\.}" "$LM_ERROR_TEXT"
done

expect_eq "game folder untouched" "$before_game" "$(lm_snapshot "$GAME")"
expect_eq "package folder untouched" "$before_src" "$(src_but_log)"
expect_match "the refusals are logged" "Komunikat: .*Komunikat: " \
  "$(tr -d '\r' <"$LM_SRC/Langmend.log" | tr '\n' ' ')"
expect_ok "window still there" drv exists "$LM_TITLE" >/dev/null
