// The patch list parser on arbitrary bytes: it either applies or throws
// PatchError, never reads or writes outside its buffers, and leaves the image
// untouched when it throws; the same for the trailer after the entries.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "installer/patch/exe_patch.h"
#include "installer/patch/patch_trailer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the entry count (a small one, so that inputs reach
  // the end of the count and the text beyond it) and the image size, so that
  // offsets meet both ends of the image.
  const int count = 1 + (data[0] & 7);
  const std::size_t imageSize = (data[0] >> 3) * 9u;
  const char* list = reinterpret_cast<const char*>(data + 1);
  const std::size_t listSize = size - 1;

  std::int32_t value;
  parse_patch_integer(list, list + listSize, value);

  std::vector<unsigned char> image(imageSize, 0x5A);
  try {
    patch_image(list, listSize, image, count);
  } catch (const PatchError&) {
    for (unsigned char b : image)
      if (b != 0x5A) __builtin_trap();
  }
  if (image.size() != imageSize) __builtin_trap();

  // The line after the entries reads as a trailer, as none, or as an error
  // on the line after the last entry.
  PatchTrailer trailer;
  try {
    find_patch_trailer(list, listSize, trailer, count);
  } catch (const PatchError& e) {
    if (e.line() != count + 1) __builtin_trap();
  }
  return 0;
}
