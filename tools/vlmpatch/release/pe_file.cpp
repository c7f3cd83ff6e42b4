#include "tools/vlmpatch/release/pe_file.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

namespace {

// Far above what this release's programs hold (a few hundred imports from a
// dozen DLLs), far below what exhausts memory: a file beyond them is not a
// release file.
const std::size_t kMaxImports = 4096;
const std::size_t kMaxDescriptors = 256;
const unsigned kMaxSections = 96;  // the PE format's own limit
const std::uint64_t kMaxFileSize = 256ull << 20;

// Offsets in 64 bits: a 32-bit field plus another never wraps, also in the
// 32-bit Windows build where size_t is 32 bits.
typedef std::uint64_t Offset;
const Offset kNowhere = ~0ull;

struct Section {
  std::uint32_t rva, virtual_size, raw_size, raw_offset;
};

class Image {
 public:
  Image(const unsigned char* data, std::size_t size) : d_(data), n_(size) {}

  bool has(Offset off, Offset len) const { return off <= n_ && len <= n_ - off; }
  std::uint32_t u16(Offset off) const {
    return has(off, 2) ? d_[off] | d_[off + 1] << 8 : 0;
  }
  std::uint32_t u32(Offset off) const {
    return has(off, 4) ? d_[off] | d_[off + 1] << 8 | d_[off + 2] << 16 |
                             static_cast<std::uint32_t>(d_[off + 3]) << 24
                       : 0;
  }
  // A NUL-ended string at `off`, at most `max` bytes.
  std::string text(Offset off, std::size_t max) const {
    std::string s;
    while (off < n_ && s.size() < max && d_[off]) s += static_cast<char>(d_[off++]);
    return s;
  }
  // The file offset of an RVA, or kNowhere.
  Offset at(std::uint32_t rva) const {
    for (const Section& s : sections) {
      const std::uint32_t span = std::max(s.virtual_size, s.raw_size);
      if (rva >= s.rva && rva - s.rva < span) {
        const Offset off = static_cast<Offset>(s.raw_offset) + (rva - s.rva);
        return rva - s.rva < s.raw_size && off < n_ ? off : kNowhere;
      }
    }
    return kNowhere;
  }
  const unsigned char* bytes() const { return d_; }

  std::vector<Section> sections;
  std::uint32_t import_rva = 0, resource_rva = 0;

 private:
  const unsigned char* d_;
  std::size_t n_;
};

// Reads the headers into `pe` and the section map into `img`.
bool read_headers(Image& img, PeFile& pe) {
  if (img.u16(0) != 0x5A4D) return false;
  const Offset h = img.u32(60);
  if (!img.has(h, 24) || img.u32(h) != 0x00004550) return false;
  pe.valid = true;
  pe.machine = img.u16(h + 4);
  const unsigned count = img.u16(h + 6);
  const std::uint32_t symbols = img.u32(h + 12);
  const std::uint32_t symbolCount = img.u32(h + 16);
  const unsigned optSize = img.u16(h + 20);
  const Offset opt = h + 24;
  pe.magic = img.u16(opt);
  pe.subsystem = img.u16(opt + 68);
  const Offset dirs = opt + (pe.magic == 0x20B ? 112 : 96);
  const std::uint32_t dirCount = img.u32(dirs - 4);
  if (dirCount > 1 && dirs + 16 <= opt + optSize) img.import_rva = img.u32(dirs + 8);
  if (dirCount > 2 && dirs + 24 <= opt + optSize) img.resource_rva = img.u32(dirs + 16);
  if (count > kMaxSections) pe.beyond_bounds = true;
  const Offset table = opt + optSize;
  // Names longer than 8 bytes are "/N", an offset into the string table that
  // follows the symbols.
  const Offset strings = symbols + static_cast<Offset>(symbolCount) * 18;
  for (unsigned i = 0; i < count && i < kMaxSections; ++i) {
    const Offset s = table + static_cast<Offset>(i) * 40;
    if (!img.has(s, 40)) break;
    std::string name = img.text(s, 8);
    if (name.size() > 1 && name[0] == '/' && symbols != 0) {
      const Offset off = std::strtoul(name.c_str() + 1, nullptr, 10);
      name = img.text(strings + off, 256);
    }
    pe.sections.push_back(name);
    img.sections.push_back({img.u32(s + 12), img.u32(s + 8), img.u32(s + 16), img.u32(s + 20)});
  }
  return true;
}

void read_imports(const Image& img, PeFile& pe) {
  if (img.import_rva == 0) return;
  Offset d = img.at(img.import_rva);
  if (d == kNowhere) return;
  const bool wide = pe.magic == 0x20B;
  // Descriptors may share one thunk array; each is read once.
  std::set<Offset> read;
  for (std::size_t descriptors = 0;; d += 20) {
    if (!img.has(d, 20)) return;
    const std::uint32_t lookup = img.u32(d), name = img.u32(d + 12), thunks = img.u32(d + 16);
    if (lookup == 0 && name == 0 && thunks == 0) return;
    pe.import_table = true;
    if (++descriptors > kMaxDescriptors) {
      pe.beyond_bounds = true;
      return;
    }
    const Offset nameAt = img.at(name);
    if (nameAt == kNowhere) continue;
    std::string dll = img.text(nameAt, 256);
    std::transform(dll.begin(), dll.end(), dll.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (dll.size() > 4 && dll.compare(dll.size() - 4, 4, ".dll") == 0) dll.resize(dll.size() - 4);
    Offset t = img.at(lookup ? lookup : thunks);
    if (t == kNowhere || !read.insert(t).second) continue;
    for (;; t += wide ? 8 : 4) {
      const std::uint32_t low = img.u32(t);
      const std::uint32_t high = wide ? img.u32(t + 4) : 0;
      if (low == 0 && high == 0) break;
      if (pe.imports.size() >= kMaxImports) {
        pe.beyond_bounds = true;
        return;
      }
      const bool byOrdinal = wide ? (high & 0x80000000u) != 0 : (low & 0x80000000u) != 0;
      if (byOrdinal) {
        pe.imports.push_back({dll, "#" + std::to_string(low & 0xFFFF)});
        continue;
      }
      const Offset hint = img.at(low & 0x7FFFFFFF);
      if (hint == kNowhere) break;
      pe.imports.push_back({dll, img.text(hint + 2, 512)});
    }
  }
}

// The resource directory's entries at `dir` (offset from the section start
// `base`): each its ID (or 0x80000000 | name) and target.
std::vector<std::pair<std::uint32_t, std::uint32_t>> resource_entries(const Image& img,
                                                                      Offset base,
                                                                      std::uint32_t dir) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  const Offset at = base + dir;
  if (!img.has(at, 16)) return out;
  const unsigned count = img.u16(at + 12) + img.u16(at + 14);
  for (unsigned i = 0; i < count && i < 4096; ++i) {
    const Offset e = at + 16 + static_cast<Offset>(i) * 8;
    if (!img.has(e, 8)) break;
    out.push_back({img.u32(e), img.u32(e + 4)});
  }
  return out;
}

}  // namespace

PeFile read_pe(const unsigned char* data, std::size_t size) {
  PeFile pe;
  Image img(data, size);
  if (!read_headers(img, pe)) return pe;
  if (size > kMaxFileSize) pe.beyond_bounds = true;
  read_imports(img, pe);
  if (img.resource_rva != 0) {
    const Offset base = img.at(img.resource_rva);
    if (base != kNowhere)
      for (const auto& e : resource_entries(img, base, 0))
        if (!(e.first & 0x80000000u)) pe.resource_types.push_back(e.first);
  }
  return pe;
}

std::string pe_resource(const unsigned char* data, std::size_t size, unsigned type) {
  Image img(data, size);
  PeFile pe;
  if (!read_headers(img, pe) || img.resource_rva == 0) return "";
  const Offset base = img.at(img.resource_rva);
  if (base == kNowhere) return "";
  std::uint32_t target = 0;
  bool found = false;
  for (const auto& e : resource_entries(img, base, 0))
    if (e.first == type) {
      target = e.second;
      found = true;
    }
  // Type, then name, then language: the first entry at each level.
  for (int level = 0; found && level < 2; ++level) {
    if (!(target & 0x80000000u)) return "";
    const auto entries = resource_entries(img, base, target & 0x7FFFFFFF);
    if (entries.empty()) return "";
    target = entries[0].second;
  }
  if (!found || (target & 0x80000000u) || !img.has(base + target, 16)) return "";
  const std::uint32_t rva = img.u32(base + target), length = img.u32(base + target + 4);
  const Offset off = img.at(rva);
  if (off == kNowhere || !img.has(off, length)) return "";
  return std::string(reinterpret_cast<const char*>(data + off), length);
}

std::string version_string(const std::string& resource, const char* key) {
  std::string wide;
  for (const char* k = key; *k; ++k) {
    wide += *k;
    wide += '\0';
  }
  wide.append(2, '\0');
  const std::size_t at = resource.find(wide);
  if (at == std::string::npos) return "";
  // The value follows the key's NUL, aligned to 32 bits from the resource's
  // start.
  std::size_t v = at + wide.size();
  v = (v + 3) & ~static_cast<std::size_t>(3);
  std::string value;
  for (; v + 1 < resource.size() && value.size() < 256; v += 2) {
    const unsigned c = static_cast<unsigned char>(resource[v]) | static_cast<unsigned char>(resource[v + 1]) << 8;
    if (c == 0) break;
    value += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return value;
}
