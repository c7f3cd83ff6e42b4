# Native tree: sanitizers on everything, coverage hooks for the fuzz targets.
option(VLM_FUZZ "Build the libFuzzer targets (needs clang)" ON)
set(VLM_FUZZ_SECONDS 20 CACHE STRING "Time given to each fuzz target in a test run")
option(VLM_WINDOWS "Also build the Windows tree and run its tests under Wine" ON)

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(VLM_FUZZ OFF)
endif()
# Off only for figures measured on an optimized build (scripts/bench).
option(VLM_SANITIZE "Build with AddressSanitizer and UBSan" ON)
set(_san)
if(VLM_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
endif()
if(VLM_FUZZ)
  list(APPEND _san -fsanitize=fuzzer-no-link)
endif()
add_compile_options(-Wall -Wextra -g ${_san})
add_link_options(${_san})

set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

if(VLM_WINDOWS)
  include(ExternalProject)
  # The deliverables are 32-bit (build/win). Their tests run under Wine as a
  # 32-bit Windows where this machine can execute 32-bit code; where it
  # cannot (a kernel without 32-bit compatibility), the same sources are
  # also built for x86_64 (build/win64) and tested in a 64-bit prefix.
  execute_process(COMMAND /usr/lib/wine/wineserver32 --version
                  RESULT_VARIABLE _ws32 OUTPUT_QUIET ERROR_QUIET)
  if(_ws32 EQUAL 0)
    set(VLM_TEST_ARCH i686)
  else()
    set(VLM_TEST_ARCH x86_64)
  endif()
  message(STATUS "Windows tests run on the ${VLM_TEST_ARCH} build")

  # The package that ./scripts/package lays out, and the stand-in that the
  # tests of the 64-bit tree use in its place.
  function(vlm_windows_tree name arch dir wine_arch run_tests package)
    ExternalProject_Add(${name}
      SOURCE_DIR ${VLM_ROOT}
      BINARY_DIR ${dir}
      CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${VLM_ROOT}/cmake/mingw-${arch}.cmake
                 -DCMAKE_BUILD_TYPE=Release
                 -DVLM_WINE_ROOT=${CMAKE_BINARY_DIR}/wine
                 -DVLM_WINE_ARCH=${wine_arch}
                 -DVLM_WIN_TESTS=${run_tests}
                 -DVLM_PACKAGE_DIR=${package}
      CMAKE_GENERATOR Ninja
      BUILD_ALWAYS ON
      USES_TERMINAL_BUILD ON
      INSTALL_COMMAND "")
  endfunction()

  if(VLM_TEST_ARCH STREQUAL i686)
    vlm_windows_tree(windows_tree i686 ${CMAKE_BINARY_DIR}/win win32 ON
                     ${CMAKE_BINARY_DIR}/release/velmora-pl)
    set(VLM_WIN_TEST_DIR ${CMAKE_BINARY_DIR}/win)
  else()
    vlm_windows_tree(windows_tree i686 ${CMAKE_BINARY_DIR}/win win64 OFF
                     ${CMAKE_BINARY_DIR}/release/velmora-pl)
    vlm_windows_tree(windows_tree64 x86_64 ${CMAKE_BINARY_DIR}/win64 win64 ON
                     ${CMAKE_BINARY_DIR}/release/x64-stand-in/velmora-pl)
    set(VLM_WIN_TEST_DIR ${CMAKE_BINARY_DIR}/win64)
    # What ships still runs here, under emulation.
    include(${VLM_ROOT}/tests/harness/emu/emu.cmake)
  endif()
  # One ctest run covers both trees: the tested Windows tree is included as
  # a subdirectory of this one.
  file(WRITE ${CMAKE_BINARY_DIR}/windows-tests.cmake "subdirs(\"${VLM_WIN_TEST_DIR}\")\n")
  set_property(DIRECTORY ${VLM_ROOT} APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/windows-tests.cmake)
endif()
