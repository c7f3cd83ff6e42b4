# Writes the texts that vlmpatch's release commands carry inside them, so
# that the Windows tool needs no file of this repository:
#   cmake -DROOT=<repository> -DOUT=<file.cpp> -P release_data.cmake
function(raw_string name file)
  file(READ ${file} text)
  string(APPEND body "extern const char ${name}[];\nconst char ${name}[] = R\"vlm(${text})vlm\";\n")
  set(body "${body}" PARENT_SCOPE)
endfunction()
set(body "// Made by release_data.cmake from the files named; do not edit.\n")
raw_string(kReadmeTemplate ${ROOT}/package/CZYTAJ.txt)
raw_string(kPackOptions ${ROOT}/package/pack-options.txt)
raw_string(kXpDeclared ${ROOT}/tools/xp/xp-declared.txt)
raw_string(kXpReviewed ${ROOT}/tests/ship/xp-imports.txt)
file(WRITE ${OUT}.new "${body}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
