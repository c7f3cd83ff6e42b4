# Sourced: makes sure an X display exists. Starts Xvfb on a free display
# when DISPLAY is unset, and stops only the Xvfb it started (by PID).
#
#   vlm_display_start   sets DISPLAY; stops the Xvfb at exit unless
#                       VLM_DISPLAY_NO_TRAP is set (the caller's own trap
#                       then calls vlm_display_stop)
#   vlm_display_stop

vlm_display_start() {
  [ -n "${DISPLAY:-}" ] && return 0
  local numfile i n=
  numfile=$(mktemp)
  # Xvfb picks a free display itself and writes its number: no race with
  # another test run starting at the same moment.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numfile" </dev/null >/dev/null 2>&1 &
  VLM_XVFB_PID=$!
  for i in $(seq 100); do
    n=$(tr -dc 0-9 <"$numfile")
    [ -n "$n" ] && [ -e "/tmp/.X11-unix/X$n" ] && break
    kill -0 "$VLM_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$numfile"
  if [ -z "$n" ] || ! kill -0 "$VLM_XVFB_PID" 2>/dev/null; then
    echo "Xvfb did not start" >&2
    vlm_display_stop
    return 1
  fi
  export DISPLAY=":$n"
  [ -n "${VLM_DISPLAY_NO_TRAP:-}" ] || trap vlm_display_stop EXIT
}

vlm_display_stop() {
  if [ -n "${VLM_XVFB_PID:-}" ]; then
    kill "$VLM_XVFB_PID" 2>/dev/null
    wait "$VLM_XVFB_PID" 2>/dev/null
    VLM_XVFB_PID=
  fi
}
