# Windows tree: 32-bit GUI programs, statically linked, XP-era API only.
set(VLM_WINE_ROOT ${CMAKE_BINARY_DIR}/wine CACHE PATH "Where the Wine prefixes of the test run live")
set(VLM_WINE_ARCH win32 CACHE STRING "Wine prefix kind the tests run in (win32 or win64)")
option(VLM_WIN_TESTS "Build the Windows tests and their helper programs in this tree" ON)
option(VLM_WIN_UNIT_TESTS "Register the Windows unit tests of this tree (run under Wine)" ON)
option(VLM_E2E_TESTS "Register the end-to-end tests of this tree" ON)
# A command that the end-to-end tests run in: tests/harness/emu/emu-run and
# its library folder where the machine cannot run this tree's programs.
set(VLM_E2E_LAUNCHER "" CACHE STRING "Command prefix of the end-to-end tests")
# Emulated, the programs take up to about three times as long: the tests'
# time limits and waits grow alike (the programs' own timing does not).
if(VLM_E2E_LAUNCHER)
  set(VLM_E2E_SLOWDOWN 3)
else()
  set(VLM_E2E_SLOWDOWN 1)
endif()
set(VLM_PACKAGE_DIR ${CMAKE_BINARY_DIR}/../release/velmora-pl CACHE PATH
    "The translation package laid out from this tree by scripts/package")

add_compile_definitions(_WIN32_WINNT=0x0501 WINVER=0x0501 WIN32_LEAN_AND_MEAN NOMINMAX)
add_compile_options(-Wall -Wextra
  $<$<COMPILE_LANGUAGE:C,CXX>:-finput-charset=UTF-8>
  $<$<COMPILE_LANGUAGE:C,CXX>:-fexec-charset=CP1250>)
# Statically linked and stripped: the executables import Windows' own DLLs
# only and carry no debug sections.
add_link_options(-static -static-libgcc -static-libstdc++ -s)
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")
# The version resources of both programs read the release's version here.
set(VLM_VERSION_QUAD ${PROJECT_VERSION}.0)
configure_file(${VLM_ROOT}/cmake/release_version.h.in ${CMAKE_BINARY_DIR}/release_version.h)
include_directories(${CMAKE_BINARY_DIR})

set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)
# The win32 thread model has no std::mutex: GoogleTest and the Windows tests
# get theirs from this header.
set(VLM_WIN_TEST_SHIM $<$<COMPILE_LANGUAGE:CXX>:-include ${VLM_ROOT}/tests/win/win32_threads_shim.h>)
foreach(_t gtest gtest_main gmock gmock_main)
  target_compile_options(${_t} PUBLIC ${VLM_WIN_TEST_SHIM})
endforeach()

# Test programs run under Wine, in the run's unit-test prefix.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/wine-run CONTENT
"#!/bin/sh\nVLM_WINE_ROOT='${VLM_WINE_ROOT}' VLM_WINE_ARCH='${VLM_WINE_ARCH}' exec '${VLM_ROOT}/tests/harness/wine-run' \"$@\"\n")
file(CHMOD ${CMAKE_BINARY_DIR}/wine-run PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

# The unit-test prefix's server is ended after the Windows tests.
if(VLM_WIN_TESTS AND VLM_WIN_UNIT_TESTS)
  add_test(NAME wine.unit.stop COMMAND ${VLM_ROOT}/tests/harness/wine-stop-unit)
  set_tests_properties(wine.unit.stop PROPERTIES FIXTURES_CLEANUP wine_unit
    ENVIRONMENT "VLM_WINE_ROOT=${VLM_WINE_ROOT};VLM_WINE_ARCH=${VLM_WINE_ARCH}")
endif()
