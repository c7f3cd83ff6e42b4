// A team's text on arbitrary bytes: whatever form it is read as, it comes
// out as valid UTF-8, and the players' readme made from it is in the one
// form the check takes (UTF-8 with its mark, CR LF only), NUL bytes and
// fields aside.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/vlmpatch/release/release_package.h"
#include "tools/vlmpatch/release/release_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const TeamText t = read_team_text(bytes);
  if (!t.utf8.empty() && !looks_utf8(t.utf8)) {
    for (char c : t.utf8)
      if (static_cast<unsigned char>(c) >= 0x80) __builtin_trap();
  }
  ReadmeFacts facts;
  facts.contact = t.utf8;
  const std::string readme = make_readme(t.utf8, facts);
  if (readme.compare(0, 3, "\xEF\xBB\xBF") != 0) __builtin_trap();
  for (const TextFinding& f : check_readme(readme)) {
    const bool allowed = f.text.compare(0, 15, "holds NUL bytes") == 0 ||
                         f.text.compare(0, 15, "keeps the field") == 0;
    if (!allowed) __builtin_trap();
  }
  return 0;
}
