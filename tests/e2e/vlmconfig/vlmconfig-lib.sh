# Sourced by VLMConfig's end-to-end tests, after e2e-lib.sh.

# The VLMConfig.exe of the package that scripts/package laid out.
VC_EXE=$VLM_PACKAGE/VLMConfig.exe
[ -f "$VC_EXE" ] || VC_EXE=$VLM_BIN/config/VLMConfig.exe

# The game's registry key, as the game's setup creates it.
KEY='HKLM\Software\Brennick Arts, Inc\Velmora Saga\1.00'

# vc_installed_game DIR: an installed game in DIR (a Unix path inside the
# prefix): the folder, AppPath pointing at it, and a stored CD-ROM drive.
vc_installed_game() {
  mkdir -p "$1"
  must e2e_reg_add "$KEY" AppPath REG_SZ "$(e2e_winpath "$1")\\"
  must e2e_reg_add "$KEY" DataDrive REG_SZ "D:"
}

# vc_start_sheet DIR [FIELD TEXT]: starts VLMConfig in DIR and waits until
# its sheet $SHEET is ready, that is, until the summary tab's control FIELD
# shows TEXT (by default 1016, the display driver, "DirectDraw HAL"): the
# summary is filled after the display tests.
vc_start_sheet() {
  local field=${2:-1016} text=${3:-DirectDraw HAL}
  e2e_start --dir "$1" "$VC_EXE"
  must drv wait-window "$SHEET" 60000 >/dev/null
  expect_eventually "summary field $field" "$text" 90 drv_field "$SHEET" "$field" 4 --page 0 ||
    fail "the sheet did not come up"
}

# vc_tabs TITLE: the tab titles of the property sheet TITLE, one line each:
# the text, a tab, its CP1250 bytes in hex.
vc_tabs() {
  drv tabs "$1"
}
