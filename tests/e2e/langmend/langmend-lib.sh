# Sourced by Langmend's end-to-end tests: the translation package and a
# synthetic game in the test's own prefix, and the user's steps through the
# wizard with the harness's driver.
. "$VLM_ROOT/tests/harness/e2e-lib.sh"

LM_TITLE="Instalator spolszczenia Velmora Saga"
# The open-file dialog's own title and buttons: Windows' texts, in the
# prefix's language.
if [ "${VLM_WINE_LOCALE:-pl_PL}" = en_US ]; then
  LM_DIALOG="Open" LM_DIALOG_OPEN="Open" LM_DIALOG_CANCEL="Cancel"
else
  LM_DIALOG="Otwórz" LM_DIALOG_OPEN="Otwórz" LM_DIALOG_CANCEL="Anuluj"
fi
LM_TOOL=$VLM_BIN/installer/lmtool.exe

# Control ids: the form numbers its controls from 100 in creation order.
ID_LABEL1=100
ID_IMAGE1=101
ID_POWITANIE=102
ID_LABEL2=103
ID_WERSJAGRY=105
ID_RB_NORMAL=106
ID_RB_STEAM=107
ID_EXEPATH=108
ID_BPRZEGLAD=109
ID_STATUS_BOX=110           # "Stan instalacji:", the extraction's status from the location screen on
ID_STATUS_TEXT=111
ID_BACKUP=120
ID_DALEJ=121
ID_DISCSPACE=123
ID_LICENCJA=124
ID_ZGODA=125
ID_ZAINSTALUJ=126
# The file name box of the open-file dialog.
ID_DIALOG_FILE=1148

LM_CLOSING_MESSAGE="Za chwilę pojawi się okno programu cmd.exe, i to w tym oknie
zakończy się proces instalacji.

Proszę nie wyłączać okna programu cmd.exe, wyłączy się ono samo.
Po tym, instalacja spolszczenia zostanie zakończona. Miłej zabawy!"

# The bytes of a UTF-8 text in code page 1250, in hex.
cp1250_hex() { printf '%s' "$1" | iconv -f UTF-8 -t CP1250 | od -An -v -tx1 | tr -d ' \n'; }

# Starts the test: the package in C:\Spolszczenie (LM_SRC; another folder
# of drive C: when LM_SRC_IN names it), the reference game files and the
# patch list with its expected changes in LM_REF.
lm_begin() {
  e2e_begin
  LM_SRC=$WINEPREFIX/drive_c/${LM_SRC_IN:-Spolszczenie}
  LM_REF=$E2E_TMP/reference
  must "$VLM_ROOT/package/make-game-folder.sh" "$LM_REF" cd "$LM_REF/patch-exe.txt"
  lm_package
  cp "$LM_SRC/VLMConfig.exe" "$LM_REF/VLMConfig.exe"
}

# The package that scripts/package laid out, copied afresh into LM_SRC, with
# the test's own patch list.
lm_package() {
  [ -f "$VLM_PACKAGE/Langmend.exe" ] || fail "no package in $VLM_PACKAGE: run ./scripts/package"
  mkdir -p "$LM_SRC"
  must cp -a "$VLM_PACKAGE/." "$LM_SRC/"
  must cp "$LM_REF/patch-exe.txt" "$LM_SRC/patch-exe.txt"
}

# lm_game DIR cd|steam: an installed game in DIR (a Unix path).
lm_game() { must "$VLM_ROOT/package/make-game-folder.sh" "$1" "$2"; }

# Starts Langmend from the package; LM_PROG is its number for e2e_wait_exit.
lm_start() {
  e2e_start --dir "$LM_SRC" --timeout "${1:-180}" "$LM_SRC/Langmend.exe"
  LM_PROG=$E2E_LAST
  must drv wait-window "$LM_TITLE" 30000 >/dev/null
}

# Flags of a control in `drv list`: visible, enabled, checked.
lm_flags() { drv_field "$LM_TITLE" "$1" 3; }

# "Dalej >", the countdown, "Zgadzam się": the location screen. Optional: a
# screenshot name for the credits screen.
lm_to_location() {
  must drv click "$LM_TITLE" $ID_DALEJ >/dev/null
  if [ -n "${1:-}" ]; then
    expect_eventually "credits shown" "v" 15 lm_visible $ID_LICENCJA
    e2e_shot "$1" >/dev/null
  fi
  expect_eventually "\"Zgadzam się\" unlocked" "ve-" 40 lm_flags $ID_ZGODA || fail "no location screen"
  must drv click "$LM_TITLE" $ID_ZGODA >/dev/null
  expect_eventually "location screen" "ve-" 10 lm_flags $ID_EXEPATH
}

# "Przeglądaj", then the file typed into the dialog and "Otwórz".
lm_browse() {
  must drv click "$LM_TITLE" $ID_BPRZEGLAD >/dev/null
  must drv wait-window "$LM_DIALOG" 15000 >/dev/null
  must drv settext "$LM_DIALOG" $ID_DIALOG_FILE "$1"
  must drv click "$LM_DIALOG" "text:$LM_DIALOG_OPEN" >/dev/null
  must drv wait-gone "$LM_DIALOG" 15000
}

# As a player browses: into the folder FOLDER first (the dialog shows it, and
# Windows makes it the working directory), then the file NAME there.
lm_browse_in() {
  must drv click "$LM_TITLE" $ID_BPRZEGLAD >/dev/null
  must drv wait-window "$LM_DIALOG" 15000 >/dev/null
  must drv settext "$LM_DIALOG" $ID_DIALOG_FILE "$1"
  must drv click "$LM_DIALOG" "text:$LM_DIALOG_OPEN" >/dev/null
  expect_eventually "the dialog went into $1" "" 10 drv gettext "$LM_DIALOG" $ID_DIALOG_FILE
  must drv settext "$LM_DIALOG" $ID_DIALOG_FILE "$2"
  must drv click "$LM_DIALOG" "text:$LM_DIALOG_OPEN" >/dev/null
  must drv wait-gone "$LM_DIALOG" 15000
}

lm_browse_cancel() {
  must drv click "$LM_TITLE" $ID_BPRZEGLAD >/dev/null
  must drv wait-window "$LM_DIALOG" 15000 >/dev/null
  must drv click "$LM_DIALOG" "text:$LM_DIALOG_CANCEL" >/dev/null
  must drv wait-gone "$LM_DIALOG" 15000
}

# "Zainstaluj" through to the end: the closing message, OK, exit code 0.
# Optional: a screenshot name for the message box.
lm_install() {
  must drv click "$LM_TITLE" $ID_ZAINSTALUJ >/dev/null
  local box
  box=$(drv msgbox 30000) || fail "no closing message"
  expect_eq "closing message caption" "$LM_TITLE" "${box%%$'\t'*}"
  expect_eq "closing message bytes" "$(cp1250_hex "$LM_CLOSING_MESSAGE")" "$(sed -n 2p <<<"$box")"
  [ -n "${1:-}" ] && e2e_shot "$1" >/dev/null
  must drv msgbox-press 1 10000
  # Langmend's own end, not that of a helper the test started after it.
  expect_eq "exit code" 0 "$(e2e_wait_exit 30 "${LM_PROG:-$E2E_LAST}")"
}

# The error box of a refused step: caption, text; OK closes it and the window
# stays.
lm_error_box() {
  local box
  box=$(drv msgbox 30000) || fail "no error box"
  expect_eq "error box caption" "$LM_TITLE" "${box%%$'\t'*}"
  [ -n "${2:-}" ] && e2e_shot "$2" >/dev/null
  must drv msgbox-press 1 10000
  expect_ok "window stays after the error" drv exists "$LM_TITLE" >/dev/null
  LM_ERROR_TEXT=${box#*$'\t'}
  LM_ERROR_TEXT=${LM_ERROR_TEXT%%$'\n'*}
}

# The extractor of the package in LM_SRC held back: a stand-in that waits
# for lm_release_extractor before it runs the real one (see held_extractor.cpp).
lm_hold_extractor() {
  must mv "$LM_SRC/unloc.exe" "$LM_SRC/unloc-real.exe"
  must cp "$VLM_BIN/installer/held_extractor.exe" "$LM_SRC/unloc.exe"
}
lm_release_extractor() { must touch "$LM_SRC/unloc.release"; }

# lmtool run to its end, bounded as the driver is: its output and status.
lm_tool() { E2E_DRIVER=$LM_TOOL drv "$@"; }

# How many processes of each executable run, on one line: "0 1".
lm_procs() { lm_tool procs "$@" | tr -d '\r' | xargs; }

# Waits until no script that Langmend started still runs (the stage and
# field scripts run in cmd.exe): what they did is then all they will do.
lm_scripts_ended() { expect_eventually "${1:-the scripts} ended" 0 60 lm_procs cmd.exe; }

# Waits until the import watcher, Langmend's timer that ticks every 5 s, has
# ticked N times more (N >= 2), as seen from inside Langmend.
lm_watcher_ticks() {
  must lm_tool ticks "$LM_TITLE" $(((15 + 6 * $1) * VLM_E2E_SLOWDOWN)) 5000 "$1" >/dev/null
}

# The window closed by its title bar's close button.
lm_close() {
  e2e_start --timeout 30 "$LM_TOOL" close "$LM_TITLE"
  expect_eq "window closed" 0 "$(e2e_wait_exit 30)"
}

# The first flag of a control: v visible, - hidden.
lm_visible() { lm_flags "$1" | cut -c1; }

# lm_expect_patched WHAT FILE: FILE is the reference executable with exactly
# the entries of the patch list applied.
lm_expect_patched() {
  expect_eq "$1: size" "$(stat -c %s "$LM_REF/VLM.exe")" "$(stat -c %s "$2" 2>&1)"
  expect_eq "$1: the listed bytes and no others" "" \
    "$(cmp -l "$LM_REF/VLM.exe" "$2" 2>&1 |
       awk '{ v = 0; s = $3; for (i = 1; i <= length(s); i++) v = v * 8 + substr(s, i, 1); print $1 - 1, v }' |
       diff - "$LM_REF/patch-exe.txt.expected" | head -5)"
}

# lm_expect_same WHAT FILE REFERENCE
lm_expect_same() { expect_ok "$1" cmp -s "$2" "$3"; }
lm_expect_file() { expect_ok "$1 exists" test -e "$2"; }
lm_expect_no_file() { expect_ok "$1 absent" test ! -e "$2"; }

# A listing of a folder tree with the files' checksums: "nothing touched".
lm_snapshot() { (cd "$1" && find . -print0 | sort -z | xargs -0 -r md5sum 2>/dev/null; find . | sort); }
