#!/bin/bash
# Under emulation, processor faults reach the Windows program as the same
# exceptions as on a real processor: access violations with their address
# and kind, breakpoint, integer division by zero, invalid instruction, and
# IsBadReadPtr, which lives on an access violation.
. "$VLM_ROOT/tests/harness/e2e-lib.sh"
e2e_begin
e2e_start --timeout 60 "$VLM_BIN/tests/harness/faults.exe"
expect_eq "exit code" 0 "$(e2e_wait_exit 60)"
expect_eq "exceptions seen" "read c0000005 0 0x10
write c0000005 1 0x20
breakpoint 80000003 0 0
divide c0000094 0 0
invalid c000001d 0 0
IsBadReadPtr 1" "$(tr -d '\r' <"$E2E_TMP/prog1.out")"
