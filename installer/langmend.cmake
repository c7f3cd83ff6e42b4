# Langmend: the form framework, the form Unit1 and the installation
# procedure; its pure rules build in both trees and are tested natively.
vlm_portable_library(langmend_core
  ${CMAKE_CURRENT_LIST_DIR}/install_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/install_procedure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preflight.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payload_gate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/room_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extraction_progress.cpp)
vlm_native_test(langmend_core_test
  SOURCES ${VLM_ROOT}/tests/native/langmend/install_rules_test.cpp
          ${VLM_ROOT}/tests/native/langmend/install_procedure_test.cpp
          ${VLM_ROOT}/tests/native/langmend/payload_gate_test.cpp
          ${VLM_ROOT}/tests/native/langmend/preflight_test.cpp
          ${VLM_ROOT}/tests/native/langmend/room_check_test.cpp
          ${VLM_ROOT}/tests/native/langmend/extraction_progress_test.cpp
  LIBS langmend_core)
vlm_fuzz_target(extractor_output_fuzz
  SOURCES ${VLM_ROOT}/tests/fuzz/extractor_output_fuzz.cpp
  LIBS langmend_core)

if(CMAKE_CROSSCOMPILING)
  # The procedure's file and process steps on Win32, and the log.
  add_library(langmend_win STATIC
    ${CMAKE_CURRENT_LIST_DIR}/win_install_actions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/install_log.cpp)
  target_include_directories(langmend_win PUBLIC ${VLM_ROOT})
  target_link_libraries(langmend_win PUBLIC langmend_core exe_patch_win)
  vlm_win_test(langmend_win_test
    SOURCES ${VLM_ROOT}/tests/win/langmend/win_install_actions_test.cpp
    LIBS langmend_win)

  # The slideshow pictures are drawn at build time.
  set(_lm_pictures ${CMAKE_CURRENT_BINARY_DIR}/pictures)
  add_custom_command(
    OUTPUT ${_lm_pictures}/image1.bmp ${_lm_pictures}/image2.bmp
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/pictures/make-pictures.sh ${_lm_pictures}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pictures/make-pictures.sh
    COMMENT "Drawing the installer's pictures")
  # The application manifest, with the release's version in it.
  configure_file(${CMAKE_CURRENT_LIST_DIR}/Langmend.manifest.in
                 ${CMAKE_CURRENT_BINARY_DIR}/Langmend.manifest @ONLY)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/Langmend.rc PROPERTIES
    OBJECT_DEPENDS "${_lm_pictures}/image1.bmp;${_lm_pictures}/image2.bmp;${CMAKE_CURRENT_BINARY_DIR}/Langmend.manifest;${CMAKE_BINARY_DIR}/release_version.h;${VLM_ROOT}/cmake/version_info.rc")

  add_executable(Langmend WIN32
    ${CMAKE_CURRENT_LIST_DIR}/Langmend.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Unit1.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extractor_process.cpp
    ${CMAKE_CURRENT_LIST_DIR}/room_probe.cpp
    ${CMAKE_CURRENT_LIST_DIR}/single_instance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vcl/vcl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Langmend.rc)
  target_include_directories(Langmend PRIVATE ${VLM_ROOT} ${_lm_pictures} ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(Langmend PRIVATE langmend_win
    comctl32 comdlg32 shell32 user32 gdi32)

  # The translation package's own files (payload archive, stage scripts,
  # field data) in <build>/package.
  include(${VLM_ROOT}/package/package.cmake)

  if(VLM_WIN_TESTS)
    # The tests' own helper: watches a caption from inside the program (with
    # its hook library), holds a file open.
    add_library(lmhook SHARED ${VLM_ROOT}/tests/e2e/langmend/lmhook.cpp)
    set_target_properties(lmhook PROPERTIES PREFIX "")
    target_include_directories(lmhook PRIVATE ${VLM_ROOT})
    target_link_libraries(lmhook PRIVATE user32)
    # The hook procedure is looked up by its plain name (no @12).
    target_link_options(lmhook PRIVATE -Wl,--kill-at)
    add_executable(lmtool ${VLM_ROOT}/tests/e2e/langmend/lmtool.cpp)
    target_include_directories(lmtool PRIVATE ${VLM_ROOT})
    add_dependencies(lmtool lmhook)
    # A stand-in extractor that waits for a file before the real one runs.
    add_executable(held_extractor ${VLM_ROOT}/tests/e2e/langmend/held_extractor.cpp)
    foreach(_t IN ITEMS backup_second_run steam_edition bad_patch
                        path_errors countdown watchers polish_texts
                        stages_after_browse second_run_unpacked)
      vlm_e2e_test(langmend_${_t}
        SCRIPT ${VLM_ROOT}/tests/e2e/langmend/${_t}_test.sh TIMEOUT 240)
    endforeach()
    # Several runs of the installer each, or a held-back extraction.
    vlm_e2e_test(langmend_cd_edition
      SCRIPT ${VLM_ROOT}/tests/e2e/langmend/cd_edition_test.sh TIMEOUT 420)
    vlm_e2e_test(langmend_extraction_failures
      SCRIPT ${VLM_ROOT}/tests/e2e/langmend/extraction_failures_test.sh TIMEOUT 600)
    vlm_e2e_test(langmend_extraction_progress
      SCRIPT ${VLM_ROOT}/tests/e2e/langmend/extraction_progress_test.sh TIMEOUT 400)
    vlm_e2e_test(langmend_held_extraction
      SCRIPT ${VLM_ROOT}/tests/e2e/langmend/held_extraction_test.sh TIMEOUT 400)
    vlm_e2e_test(langmend_full_disk
      SCRIPT ${VLM_ROOT}/tests/e2e/langmend/full_disk_test.sh TIMEOUT 400)
    if(TEST e2e.langmend_full_disk)
      set_tests_properties(e2e.langmend_full_disk PROPERTIES SKIP_RETURN_CODE 77)
    endif()
    # Two installations: a list made by vlmpatch, refused for another version.
    vlm_e2e_test(langmend_made_list
      SCRIPT ${VLM_ROOT}/tests/e2e/langmend/made_list_test.sh TIMEOUT 420)
  endif()
endif()
