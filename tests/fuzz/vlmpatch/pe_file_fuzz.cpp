// The PE reader on arbitrary bytes: never reads outside the file, never
// holds more imports than its bound, and the XP audit and the resource
// reader take whatever it read.
#include <cstddef>
#include <cstdint>

#include "tools/vlmpatch/release/pe_file.h"
#include "tools/vlmpatch/release/release_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const PeFile pe = read_pe(data, size);
  if (pe.imports.size() > 4096) __builtin_trap();
  if (pe.valid) {
    xp_import_faults("X.exe", data, size);
    for (unsigned type : {16u, 24u})
      if (pe_resource(data, size, type).size() > size) __builtin_trap();
  }
  return 0;
}
