#!/bin/bash
# A second installation from a package folder that still holds the first
# run's unpacked fld\, with older stage scripts in it: the watchers leave
# those scripts alone while the new extraction runs (a running stage would
# hold files that the extraction must overwrite, and would work on the old
# files); once the extraction has ended, each new stage runs once, the
# installation ends as usual, and an old script never runs.
. "$VLM_ROOT/tests/e2e/langmend/langmend-lib.sh"
lm_begin
FIRST="$WINEPREFIX/drive_c/Gry/Velmora"
SECOND="$WINEPREFIX/drive_c/Gry/Druga"
lm_game "$FIRST" cd
lm_game "$SECOND" cd
runs() { cat "$LM_SRC/fld/battle.log" "$LM_SRC/fld/import.log" 2>/dev/null | tr -d '\r ' | sort | xargs; }

lm_start
lm_to_location
lm_browse 'C:\Gry\Velmora\VLM.exe'
lm_install
lm_expect_patched "first run: VLM.exe" "$FIRST/VLM.exe"
expect_eventually "first run: each stage ran once" "battle import" 60 runs
# cmd.exe reads a running script as it goes: the first run's scripts end
# before theirs are replaced.
lm_scripts_ended "first run: the scripts"

# The earlier package's scripts: they leave a mark of their own.
for stage in import battle; do
  printf '@echo off\r\necho %s >> stare.log\r\n' "$stage" >"$LM_SRC/fld/$stage.bat"
done
lm_package
lm_hold_extractor
lm_start
lm_to_location
lm_browse 'C:\Gry\Druga\VLM.exe'
must drv click "$LM_TITLE" $ID_ZAINSTALUJ >/dev/null
# The status box shows the extraction from the location screen on: the
# held "Zainstaluj" tells that the installation waits.
zainstaluj_held() { lm_flags $ID_ZAINSTALUJ | cut -c1-2; }
expect_eventually "the installation waits for the extraction" "v-" 15 zainstaluj_held
# The watchers go on ticking meanwhile: three ticks of the import one (each
# of which restarts the battle one) and no stage.
lm_watcher_ticks 3
expect_eq "no stage while the extraction is held" "battle import" "$(runs)"
lm_expect_no_file "no old script started" "$LM_SRC/fld/stare.log"
e2e_shot second-run-waiting >/dev/null

lm_release_extractor
box=$(drv msgbox 90000) || fail "no message after the extraction"
expect_eq "closing message caption" "$LM_TITLE" "${box%%$'\t'*}"
expect_eq "closing message, not an extraction error" "$(cp1250_hex "$LM_CLOSING_MESSAGE")" \
  "$(sed -n 2p <<<"$box")"
must drv msgbox-press 1 10000
expect_eq "exit code" 0 "$(e2e_wait_exit 30 $LM_PROG)"
expect_eventually "second run: each new stage ran once" "battle battle import import" 30 runs
lm_scripts_ended "second run: the scripts"
expect_eq "second run: no stage twice" "battle battle import import" "$(runs)"
lm_expect_no_file "an old script never ran" "$LM_SRC/fld/stare.log"
lm_expect_patched "second run: VLM.exe" "$SECOND/VLM.exe"
expect_eventually "second run: field script ran" yes 30 bash -c "test -f '$SECOND/fld/field.ok' && echo yes"
