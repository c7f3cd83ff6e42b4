# Included by the native tree where this machine cannot run 32-bit code:
# builds the preload libraries with which emu-run runs the i686 programs'
# end-to-end tests under qemu-i386 (tests/harness/README.md, "Emulation").
#
#   VLM_EMU_LIBDIR   the folder handed to emu-run (i686/ and x86_64/)

find_program(VLM_QEMU_I386 qemu-i386-static)
if(NOT VLM_QEMU_I386)
  message(FATAL_ERROR "qemu-i386-static is missing: run ./scripts/setup")
endif()

set(VLM_EMU_LIBDIR ${CMAKE_BINARY_DIR}/emu)
set(_emu ${VLM_EMU_LIBDIR})
set(_emu_fixes ${VLM_ROOT}/tests/harness/emu/qemu-fixes.c)
set(_emu_server ${VLM_ROOT}/tests/harness/emu/server-memory.c)
add_custom_command(
  OUTPUT ${_emu}/i686/libqemu-fixes.so ${_emu}/x86_64/libqemu-fixes.so
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_emu}/i686 ${_emu}/x86_64
  COMMAND gcc -m32 -O2 -Wall -Wextra -Werror -shared -fPIC
          -o ${_emu}/i686/libqemu-fixes.so ${_emu_fixes} -ldl
  COMMAND gcc -O2 -Wall -Wextra -Werror -shared -fPIC
          -o ${_emu}/x86_64/libqemu-fixes.so ${_emu_server} -ldl
  DEPENDS ${_emu_fixes} ${_emu_server}
  COMMENT "Building the preload libraries for Wine under qemu-i386")
add_custom_target(emu_preload ALL
  DEPENDS ${_emu}/i686/libqemu-fixes.so ${_emu}/x86_64/libqemu-fixes.so)
