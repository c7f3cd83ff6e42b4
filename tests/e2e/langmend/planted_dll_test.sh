#!/bin/bash
# A comctl32.dll planted in the package folder (the player's Downloads) is
# not loaded by the elevated installer. Wine takes its own DLLs first, so the
# test asks it to prefer one found on the search path (comctl32=n,b), as
# Windows' loader does for a DLL that is no Known DLL; a program that imports
# comctl32 by name, started from the same folder, loads the planted one.
. "$VLM_ROOT/tests/e2e/langmend/langmend-lib.sh"
lm_begin
must cp "$VLM_BIN/installer/planted_comctl32.dll" "$LM_SRC/comctl32.dll"
must cp "$VLM_BIN/installer/comctl32_import_probe.exe" "$LM_SRC/probe.exe"
# The marker is named as the loader named the DLL (COMCTL32.DLL.loaded for
# an import): looked for in any case.
planted_loaded() { ls "$LM_SRC" | grep -qix 'comctl32\.dll\.loaded'; }

plain_overrides=$WINEDLLOVERRIDES
export WINEDLLOVERRIDES="$plain_overrides;comctl32=n,b"

e2e_start --dir "$LM_SRC" "$LM_SRC/probe.exe"
expect_eq "the probe's exit code" 0 "$(e2e_wait_exit 60)"
expect_ok "the planted comctl32.dll is loaded by a program that imports it" planted_loaded
find "$LM_SRC" -maxdepth 1 -iname 'comctl32.dll.loaded' -delete

lm_start
e2e_shot welcome >/dev/null
expect_eq "the welcome screen's \"Dalej >\"" "ve-" "$(lm_flags $ID_DALEJ)"
# The common controls were loaded: the progress bar exists.
expect_match "the progress bar" "msctls_progress32" "$(drv list "$LM_TITLE" | cut -f2 | sort -u | tr '\n' ' ')"
expect_ok "Langmend did not load the planted comctl32.dll" eval '! planted_loaded'
must drv click "$LM_TITLE" $ID_DALEJ >/dev/null
expect_eventually "credits screen" "ve-" 20 lm_flags $ID_LICENCJA
expect_ok "nor on \"Dalej >\"" eval '! planted_loaded'
export WINEDLLOVERRIDES=$plain_overrides
