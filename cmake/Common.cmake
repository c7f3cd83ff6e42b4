# Shared helpers for both trees.
#
#   vlm_portable_library(name SOURCES...)  a library free of windows.h, built in
#                                          both trees
#   vlm_native_test(name SOURCES... [LIBS ...])   GoogleTest, native tree only
#   vlm_win_test(name SOURCES... [LIBS ...])      GoogleTest, Windows tree, run
#                                                 under Wine through CTest
#   vlm_fuzz_target(name SOURCES... [LIBS ...])   libFuzzer, native tree only;
#                                                 registered as a bounded test

set(VLM_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
find_package(Threads REQUIRED)

function(vlm_portable_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${VLM_ROOT})
endfunction()

function(_vlm_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${name} PRIVATE ${VLM_ROOT})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 300 PROPERTIES TIMEOUT 120 ${_VLM_TEST_PROPS})
endfunction()

function(vlm_native_test name)
  if(NOT CMAKE_CROSSCOMPILING)
    _vlm_gtest(${name} ${ARGN})
  endif()
endfunction()

function(vlm_win_test name)
  if(CMAKE_CROSSCOMPILING AND VLM_WIN_TESTS AND VLM_WIN_UNIT_TESTS)
    # One shared prefix and one desktop: window focus, display modes and
    # input would collide between tests running side by side.
    set(_VLM_TEST_PROPS FIXTURES_REQUIRED wine_unit RESOURCE_LOCK wine_desktop)
    _vlm_gtest(${name} ${ARGN})
  endif()
endfunction()

function(vlm_fuzz_target name)
  if(NOT CMAKE_CROSSCOMPILING AND VLM_FUZZ)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_include_directories(${name} PRIVATE ${VLM_ROOT})
    target_link_libraries(${name} PRIVATE ${T_LIBS})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
    file(MAKE_DIRECTORY ${corpus})
    add_test(NAME fuzz.${name}
             COMMAND ${name} -max_total_time=${VLM_FUZZ_SECONDS} -rss_limit_mb=1024 ${corpus})
    set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 300 LABELS fuzz)
  endif()
endfunction()

# vlm_e2e_test(name SCRIPT file [TIMEOUT seconds] [LOCALE pl_PL|en_US])
# An end-to-end test: a bash script (using tests/harness/e2e-lib.sh) that
# starts the real programs in a fresh Wine prefix and drives them. Registered
# in the tree whose package ships (build/win) only; runs one at a time (one X
# display), under VLM_E2E_LAUNCHER (emulation) where one is set, with its
# time limit multiplied by VLM_E2E_SLOWDOWN. The script sees VLM_ROOT,
# VLM_BIN (the Windows build folder), VLM_WINE_ROOT, VLM_WINE_ARCH,
# VLM_ARTIFACTS (a folder for screenshots), VLM_PACKAGE (the translation
# package that scripts/package laid out from this tree), VLM_E2E_SLOWDOWN and
# VLM_WINE_LOCALE. LOCALE picks the Windows of the prefix: pl_PL (the
# default, a Polish Windows) or en_US (an English one, whose base prefix
# e2e.prefix_en_US makes once per run).
set(VLM_E2E_LOCALES pl_PL en_US)
function(vlm_e2e_test name)
  if(CMAKE_CROSSCOMPILING AND VLM_WIN_TESTS AND VLM_E2E_TESTS)
    cmake_parse_arguments(T "" "SCRIPT;TIMEOUT;LOCALE" "" ${ARGN})
    if(NOT T_TIMEOUT)
      set(T_TIMEOUT 300)
    endif()
    if(NOT T_LOCALE)
      set(T_LOCALE pl_PL)
    endif()
    if(NOT T_LOCALE IN_LIST VLM_E2E_LOCALES)
      message(FATAL_ERROR "vlm_e2e_test(${name}): no prefix for the locale ${T_LOCALE}")
    endif()
    if(T_LOCALE STREQUAL pl_PL)
      set(_fixture e2e_prefix)
    else()
      set(_fixture e2e_prefix_${T_LOCALE})
    endif()
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * ${VLM_E2E_SLOWDOWN}")
    add_test(NAME e2e.${name} COMMAND ${VLM_E2E_LAUNCHER} bash ${T_SCRIPT})
    set_tests_properties(e2e.${name} PROPERTIES
      TIMEOUT ${T_TIMEOUT}
      LABELS e2e
      RESOURCE_LOCK wine_desktop
      FIXTURES_REQUIRED ${_fixture}
      ENVIRONMENT "VLM_E2E_NAME=${name};VLM_E2E_TIMEOUT=${T_TIMEOUT};VLM_E2E_SLOWDOWN=${VLM_E2E_SLOWDOWN};VLM_ROOT=${VLM_ROOT};VLM_BIN=${CMAKE_BINARY_DIR};VLM_WINE_ROOT=${VLM_WINE_ROOT};VLM_WINE_ARCH=${VLM_WINE_ARCH};VLM_WINE_LOCALE=${T_LOCALE};VLM_ARTIFACTS=${CMAKE_BINARY_DIR}/artifacts/${name};VLM_PACKAGE=${VLM_PACKAGE_DIR}")
  endif()
endfunction()
