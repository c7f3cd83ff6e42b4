#!/bin/bash
# The watchers start the preparation scripts once their files appear in the
# package's "fld" folder (there, before "Zainstaluj"): nothing happens while
# they are absent; a battle script that appears first is started once, and
# not again when the import watcher ticks; the import script that appears
# later is started once too.
. "$VLM_ROOT/tests/e2e/langmend/langmend-lib.sh"
lm_begin
PAYLOAD=$VLM_ROOT/package/payload/fld
runs() { cat "$LM_SRC/fld/$1.log" 2>/dev/null | grep -c "^$1"; }

lm_start
sleep 7
lm_expect_no_file "no battle stage while the scripts are absent" "$LM_SRC/fld/battle.log"
lm_expect_no_file "no import stage while the scripts are absent" "$LM_SRC/fld/import.log"
expect_ok "window still there" drv exists "$LM_TITLE" >/dev/null

# The battle script appears (whole, by a rename).
mkdir -p "$LM_SRC/fld"
cp -r "$PAYLOAD/battle" "$LM_SRC/fld/"
cp "$PAYLOAD/battle.bat" "$LM_SRC/fld/battle.tmp" && mv "$LM_SRC/fld/battle.tmp" "$LM_SRC/fld/battle.bat"
expect_eventually "battle script started" 1 5 runs battle
# Two import-watcher ticks later it has not been started again.
sleep 11
expect_eq "battle script started once" 1 "$(runs battle)"
expect_eq "import not started" 0 "$(runs import)"

cp -r "$PAYLOAD/import" "$LM_SRC/fld/"
cp "$PAYLOAD/import.bat" "$LM_SRC/fld/import.tmp" && mv "$LM_SRC/fld/import.tmp" "$LM_SRC/fld/import.bat"
expect_eventually "import script started" 1 8 runs import
sleep 7
expect_eq "import script started once" 1 "$(runs import)"
expect_eq "battle script still started once" 1 "$(runs battle)"
expect_ok "import script's work done" test -f "$LM_SRC/fld/gotowe/dialogi.txt"
expect_ok "battle script's work done" test -f "$LM_SRC/fld/gotowe/bitwy.txt"
