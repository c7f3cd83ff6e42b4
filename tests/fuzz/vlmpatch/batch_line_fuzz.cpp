// The batch-line splitter on arbitrary lines: it ends, its pieces come from
// the line (bounded by it), and the batch file's rules take any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/vlmpatch/release/batch_line.h"
#include "tools/vlmpatch/release/release_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::size_t total = 0;
  for (const BatchPiece& p : split_batch_line(bytes)) total += p.text.size();
  if (total > 3 * size + 16) __builtin_trap();
  check_batch_file(bytes);
  return 0;
}
