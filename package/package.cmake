# The translation package's files beside the installer, in <build>/package:
# the payload archive tr.7z (packed from payload/ as a translation's own is), the field
# data and scripts, and the extractor unloc.exe, which is 7-Zip's standalone
# console for 32-bit Windows.
set(_pkg_out ${CMAKE_BINARY_DIR}/package)
set(_pkg_src ${VLM_ROOT}/package)
set(_pkg_7za ${VLM_ROOT}/third_party/7zip-bin/node_modules/7zip-bin/win)
find_program(VLM_7Z NAMES 7zz REQUIRED)
file(GLOB_RECURSE _pkg_payload CONFIGURE_DEPENDS ${_pkg_src}/payload/*)

add_custom_command(
  OUTPUT ${_pkg_out}/tr.7z
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_pkg_out}
  COMMAND ${_pkg_src}/pack-payload.sh ${_pkg_src}/payload ${_pkg_out}/tr.7z
  DEPENDS ${_pkg_payload} ${_pkg_src}/pack-payload.sh
  COMMENT "Packing the payload archive tr.7z")

set(_pkg_files ${_pkg_out}/tr.7z)
foreach(_f field.loc field.bat field-steam.bat)
  add_custom_command(
    OUTPUT ${_pkg_out}/${_f}
    COMMAND ${CMAKE_COMMAND} -E copy ${_pkg_src}/${_f} ${_pkg_out}/${_f}
    DEPENDS ${_pkg_src}/${_f})
  list(APPEND _pkg_files ${_pkg_out}/${_f})
endforeach()
add_custom_command(
  OUTPUT ${_pkg_out}/unloc.exe
  COMMAND ${CMAKE_COMMAND} -E copy ${_pkg_7za}/ia32/7za.exe ${_pkg_out}/unloc.exe
  DEPENDS ${_pkg_7za}/ia32/7za.exe)
list(APPEND _pkg_files ${_pkg_out}/unloc.exe)
# 7-Zip's licence, which goes with its console in both zips: what the
# console is and its licence (package/7-Zip-License.txt, for 7-Zip 21.07),
# the Debian 7zip package's statement of 7-Zip's parts and their licences,
# and the GNU LGPL 2.1 it names, with CR LF for Notepad.
set(_pkg_lgpl /usr/share/common-licenses/LGPL-2.1)
set(_pkg_7zip_copyright /usr/share/doc/7zip/copyright)
add_custom_command(
  OUTPUT ${_pkg_out}/licencja-7-Zip.txt
  COMMAND bash -c "{ tr -d '\\r' < \"$0\"; echo; echo; cat \"$1\"; echo; echo; cat \"$2\"; } | sed 's/$/\\r/' > \"$3\""
          ${_pkg_src}/7-Zip-License.txt ${_pkg_7zip_copyright} ${_pkg_lgpl} ${_pkg_out}/licencja-7-Zip.txt
  DEPENDS ${_pkg_src}/7-Zip-License.txt ${_pkg_7zip_copyright} ${_pkg_lgpl}
  VERBATIM)
list(APPEND _pkg_files ${_pkg_out}/licencja-7-Zip.txt)
add_custom_target(langmend_package ALL DEPENDS ${_pkg_files})
