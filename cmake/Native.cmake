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
  # One Windows build is tested: the i686 one that ships (build/win). Its
  # end-to-end tests run on the package that scripts/package lays out from
  # it, in a win32 prefix: natively where this machine executes 32-bit
  # code, under qemu-i386 where its kernel cannot (tests/harness/emu).
  # VLM_EMULATE_I686 runs them under qemu-i386 here too, as a machine
  # without 32-bit execution runs them (in a build folder of its own:
  # VLM_BUILD_DIR=build-emu ./scripts/build -DVLM_EMULATE_I686=ON).
  option(VLM_EMULATE_I686 "Run the i686 end-to-end tests under qemu-i386 even where this machine executes 32-bit code" OFF)
  execute_process(COMMAND /usr/lib/wine/wineserver32 --version
                  RESULT_VARIABLE _ws32 OUTPUT_QUIET ERROR_QUIET)
  if(_ws32 EQUAL 0 AND NOT VLM_EMULATE_I686)
    set(VLM_I686_RUNS natively)
  else()
    set(VLM_I686_RUNS "under qemu-i386")
    if(_ws32 EQUAL 0)
      string(APPEND VLM_I686_RUNS " (VLM_EMULATE_I686)")
    endif()
  endif()

  function(vlm_windows_tree name arch dir wine_root wine_arch unit_tests e2e_tests launcher)
    ExternalProject_Add(${name}
      SOURCE_DIR ${VLM_ROOT}
      BINARY_DIR ${dir}
      LIST_SEPARATOR |
      CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${VLM_ROOT}/cmake/mingw-${arch}.cmake
                 -DCMAKE_BUILD_TYPE=Release
                 -DVLM_WINE_ROOT=${wine_root}
                 -DVLM_WINE_ARCH=${wine_arch}
                 -DVLM_WIN_TESTS=ON
                 -DVLM_WIN_UNIT_TESTS=${unit_tests}
                 -DVLM_E2E_TESTS=${e2e_tests}
                 -DVLM_E2E_LAUNCHER=${launcher}
                 -DVLM_PACKAGE_DIR=${CMAKE_BINARY_DIR}/release/velmora-pl
      CMAKE_GENERATOR Ninja
      BUILD_ALWAYS ON
      USES_TERMINAL_BUILD ON
      INSTALL_COMMAND "")
  endfunction()

  if(VLM_I686_RUNS STREQUAL natively)
    vlm_windows_tree(windows_tree i686 ${CMAKE_BINARY_DIR}/win ${CMAKE_BINARY_DIR}/wine
                     win32 ON ON "")
    set(VLM_WIN_TEST_DIRS ${CMAKE_BINARY_DIR}/win)
    set(_unit i686)
  else()
    include(${VLM_ROOT}/tests/harness/emu/emu.cmake)
    vlm_windows_tree(windows_tree i686 ${CMAKE_BINARY_DIR}/win ${CMAKE_BINARY_DIR}/wine/emu
                     win32 OFF ON "${VLM_ROOT}/tests/harness/emu/emu-run|${VLM_EMU_LIBDIR}")
    # The Windows unit tests stay on an x86_64 build of the same sources in
    # a 64-bit prefix: under emulation each of their runs would pay for a
    # Wine start of its own (tests/harness/README.md, "Emulation").
    vlm_windows_tree(windows_tree64 x86_64 ${CMAKE_BINARY_DIR}/win64 ${CMAKE_BINARY_DIR}/wine
                     win64 ON OFF "")
    set(VLM_WIN_TEST_DIRS ${CMAKE_BINARY_DIR}/win ${CMAKE_BINARY_DIR}/win64)
    set(_unit x86_64)
  endif()
  message(STATUS "End-to-end tests run the i686 package ${VLM_I686_RUNS}; "
                 "Windows unit tests run on the ${_unit} build")
  # One ctest run covers every tree: the tested Windows trees are included
  # as subdirectories of this one.
  set(_subdirs)
  foreach(_d IN LISTS VLM_WIN_TEST_DIRS)
    string(APPEND _subdirs "subdirs(\"${_d}\")\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/windows-tests.cmake "${_subdirs}")
  set_property(DIRECTORY ${VLM_ROOT} APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/windows-tests.cmake)
endif()
