# Sourced: makes sure an X display exists. Starts Xvfb on a free display
# when DISPLAY is unset, and stops only the Xvfb it started (by PID), on exit.

vlm_display_start() {
  [ -n "${DISPLAY:-}" ] && return 0
  local n=90
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  VLM_XVFB_PID=$!
  export DISPLAY=":$n"
  local i
  for i in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.1
  done
  trap vlm_display_stop EXIT
}

vlm_display_stop() {
  if [ -n "${VLM_XVFB_PID:-}" ]; then
    kill "$VLM_XVFB_PID" 2>/dev/null
    wait "$VLM_XVFB_PID" 2>/dev/null
    VLM_XVFB_PID=
  fi
}
