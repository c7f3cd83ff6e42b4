# Sourced by VLMConfig's end-to-end tests, after e2e-lib.sh.

# The game's registry key, as the game's setup creates it.
KEY='HKLM\Software\Brennick Arts, Inc\Velmora Saga\1.00'

# vc_installed_game DIR: an installed game in DIR (a Unix path inside the
# prefix): the folder, AppPath pointing at it, and a stored CD-ROM drive.
vc_installed_game() {
  mkdir -p "$1"
  must e2e_reg_add "$KEY" AppPath REG_SZ "$(e2e_winpath "$1")\\"
  must e2e_reg_add "$KEY" DataDrive REG_SZ "D:"
}
