# Included by the native tree where this machine cannot run 32-bit code: the
# shipped i686 programs (build/win) still run, under qemu-i386, as a smoke
# subset of the end-to-end tests (tests/harness/README.md, "Emulation").
#
#   VLM_EMU_PACKAGE   the package folder the emulated installation runs from:
#                     what scripts/package lays out from build/win

find_program(VLM_QEMU_I386 qemu-i386-static)
if(NOT VLM_QEMU_I386)
  message(FATAL_ERROR "qemu-i386-static is missing: run ./scripts/setup")
endif()
set(VLM_EMU_PACKAGE ${CMAKE_BINARY_DIR}/release/velmora-pl CACHE PATH
  "Package folder for the emulated installation")

set(_emu ${CMAKE_BINARY_DIR}/emu)
set(_emu_src ${VLM_ROOT}/tests/harness/emu/qemu-fixes.c)
add_custom_command(
  OUTPUT ${_emu}/i686/libqemu-fixes.so ${_emu}/x86_64/libqemu-fixes.so
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_emu}/i686 ${_emu}/x86_64
  COMMAND gcc -m32 -O2 -Wall -Wextra -Werror -shared -fPIC
          -o ${_emu}/i686/libqemu-fixes.so ${_emu_src} -ldl
  COMMAND gcc -shared -fPIC -o ${_emu}/x86_64/libqemu-fixes.so -x c /dev/null
  DEPENDS ${_emu_src}
  COMMENT "Building the preload library for Wine under qemu-i386")
add_custom_target(emu_preload ALL
  DEPENDS ${_emu}/i686/libqemu-fixes.so ${_emu}/x86_64/libqemu-fixes.so)

set(_emu_run ${VLM_ROOT}/tests/harness/emu/emu-run ${_emu})
set(_emu_env VLM_ROOT=${VLM_ROOT} VLM_BIN=${CMAKE_BINARY_DIR}/win
  VLM_WINE_ROOT=${CMAKE_BINARY_DIR}/wine/emu VLM_WINE_ARCH=win32)

# The run's win32 prefix, made once under emulation.
add_test(NAME emu.prefix COMMAND ${_emu_run} bash -c
  ". '${VLM_ROOT}/tests/harness/wine-env.sh' && wine_prepare_base")
set_tests_properties(emu.prefix PROPERTIES
  TIMEOUT 300 LABELS "e2e;emu" FIXTURES_SETUP emu_prefix
  RESOURCE_LOCK wine_desktop ENVIRONMENT "${_emu_env}")

# emu_test(name script timeout): an end-to-end script with the i686 build.
function(_emu_test name script timeout)
  add_test(NAME emu.${name} COMMAND ${_emu_run} bash ${script})
  set_tests_properties(emu.${name} PROPERTIES
    TIMEOUT ${timeout} LABELS "e2e;emu" FIXTURES_REQUIRED emu_prefix
    RESOURCE_LOCK wine_desktop
    ENVIRONMENT "${_emu_env};VLM_E2E_NAME=emu_${name};VLM_E2E_TIMEOUT=${timeout};VLM_ARTIFACTS=${_emu}/artifacts/${name};VLM_PACKAGE=${VLM_EMU_PACKAGE}")
endfunction()
_emu_test(faults ${VLM_ROOT}/tests/harness/emu/faults_test.sh 120)
_emu_test(langmend_cd_edition ${VLM_ROOT}/tests/e2e/langmend/cd_edition_test.sh 360)
_emu_test(vlmconfig_first_run_ok ${VLM_ROOT}/tests/e2e/vlmconfig/core_first_run_ok_test.sh 300)
