/*
 * Picks section names, imports and resources out of a PE image held in memory. read_pe and
 * pe_resource both wrap the bytes in an Image and run read_headers first, since it fills the
 * section map that Image::at needs to turn RVAs into file offsets. Integer reads beyond the buffer
 * yield 0 and SIZE_MAX marks an RVA without file bytes; the parsers stop or skip on these, so a
 * truncated table gives a shorter result.
 */
#include "tools/vlmpatch/release/pe_file.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// The field order matters: read_headers fills it by position, from header offsets 12, 8, 16 and
// 20.
struct Section {
  std::uint32_t rva, virtual_size, raw_size, raw_offset;
};

// A view of the caller's bytes, which must outlive it. A 0 from u16 or u32 may be a real value or
// a read past the end; has() tells them apart.
class Image {
 public:
  Image(const unsigned char* data, std::size_t size) : d_(data), n_(size) {}

  // Subtracts instead of adding, so that a huge `off` or `len` cannot wrap round. With 100 bytes,
  // offset 98 and length 4 fail because 4 > 2.
  bool has(std::size_t off, std::size_t len) const { return off <= n_ && len <= n_ - off; }
  std::uint32_t u16(std::size_t off) const { return has(off, 2) ? d_[off] | d_[off + 1] << 8 : 0; }
  std::uint32_t u32(std::size_t off) const {
    // The top byte is made unsigned before the shift, as 0x80 or more would otherwise reach an
    // int's sign bit.
    return has(off, 4) ? d_[off] | d_[off + 1] << 8 | d_[off + 2] << 16 |
                             static_cast<std::uint32_t>(d_[off + 3]) << 24
                       : 0;
  }
  // A NUL-ended string at `off`, at most `max` bytes.
  std::string text(std::size_t off, std::size_t max) const {
    std::string s;
    while (off < n_ && s.size() < max && d_[off]) s += static_cast<char>(d_[off++]);
    return s;
  }
  // The file offset of an RVA, or SIZE_MAX.
  std::size_t at(std::uint32_t rva) const {
    for (const Section& s : sections) {
      // With rva 0x1000, raw offset 0x400, raw size 0x200 and virtual size 0x500, RVA 0x1010 gives
      // 0x410. RVA 0x1300 lies in the section but past its raw bytes, so it gives SIZE_MAX.
      const std::uint32_t span = std::max(s.virtual_size, s.raw_size);
      if (rva >= s.rva && rva - s.rva < span) {
        const std::size_t off = s.raw_offset + (rva - s.rva);
        return rva - s.rva < s.raw_size && off < n_ ? off : SIZE_MAX;
      }
    }
    return SIZE_MAX;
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
  const std::uint32_t h = img.u32(60);
  // 24 bytes are the 4-byte signature and the 20-byte COFF header, so the header reads below stay
  // inside the buffer.
  if (!img.has(h, 24) || img.u32(h) != 0x00004550) return false;
  pe.valid = true;
  pe.machine = img.u16(h + 4);
  const unsigned count = img.u16(h + 6);
  const std::uint32_t symbols = img.u32(h + 12);
  const std::uint32_t symbolCount = img.u32(h + 16);
  const unsigned optSize = img.u16(h + 20);
  const std::size_t opt = h + 24;
  pe.magic = img.u16(opt);
  pe.subsystem = img.u16(opt + 68);
  // 0x20B marks PE32+, whose wider fields push the data directories from 96 to 112. Their count
  // sits just before them in both forms.
  const std::size_t dirs = opt + (pe.magic == 0x20B ? 112 : 96);
  const std::uint32_t dirCount = img.u32(dirs - 4);
  // Directories take 8 bytes each: imports are entry 1, at +8, and resources entry 2, at +16. Both
  // the count and the declared header size must cover the entry, else the RVA stays 0.
  if (dirCount > 1 && dirs + 16 <= opt + optSize) img.import_rva = img.u32(dirs + 8);
  if (dirCount > 2 && dirs + 24 <= opt + optSize) img.resource_rva = img.u32(dirs + 16);
  const std::size_t table = opt + optSize;
  // Names longer than 8 bytes are "/N", an offset into the string table that
  // follows the symbols.
  const std::size_t strings = symbols + static_cast<std::size_t>(symbolCount) * 18;
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t s = table + i * 40;
    if (!img.has(s, 40)) break;
    std::string name = img.text(s, 8);
    // "/4" takes the name 4 bytes into the string table. Without a symbol table there is none to
    // look in, and the name stays as written.
    if (name.size() > 1 && name[0] == '/' && symbols != 0) {
      const std::size_t off = std::strtoul(name.c_str() + 1, nullptr, 10);
      name = img.text(strings + off, 256);
    }
    pe.sections.push_back(name);
    img.sections.push_back({img.u32(s + 12), img.u32(s + 8), img.u32(s + 16), img.u32(s + 20)});
  }
  return true;
}

void read_imports(const Image& img, PeFile& pe) {
  if (img.import_rva == 0) return;
  std::size_t d = img.at(img.import_rva);
  if (d == SIZE_MAX) return;
  const bool wide = pe.magic == 0x20B;
  // Descriptors are 20 bytes and end with a zeroed one. The loop also ends where the file does, if
  // that terminator is absent.
  for (;; d += 20) {
    if (!img.has(d, 20)) return;
    const std::uint32_t lookup = img.u32(d), name = img.u32(d + 12), thunks = img.u32(d + 16);
    if (lookup == 0 && name == 0 && thunks == 0) return;
    // Set before the names are resolved, so it holds even when no import can be read.
    pe.import_table = true;
    const std::size_t nameAt = img.at(name);
    if (nameAt == SIZE_MAX) continue;
    std::string dll = img.text(nameAt, 256);
    std::transform(dll.begin(), dll.end(), dll.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // "KERNEL32.dll" becomes "kernel32", so that callers can compare names whatever the case or
    // ending.
    if (dll.size() > 4 && dll.compare(dll.size() - 4, 4, ".dll") == 0) dll.resize(dll.size() - 4);
    // The lookup table is preferred; where it is 0, the thunk array in the file serves as the list
    // of names.
    std::size_t t = img.at(lookup ? lookup : thunks);
    if (t == SIZE_MAX) continue;
    // Past the end of the file the entries read as 0, so this ends even without a terminator.
    for (;; t += wide ? 8 : 4) {
      const std::uint32_t low = img.u32(t);
      const std::uint32_t high = wide ? img.u32(t + 4) : 0;
      if (low == 0 && high == 0) break;
      // The entry's top bit marks an import by number: 0x80000005 in a 32-bit image is recorded as
      // "#5".
      const bool byOrdinal = wide ? (high & 0x80000000u) != 0 : (low & 0x80000000u) != 0;
      if (byOrdinal) {
        pe.imports.push_back({dll, "#" + std::to_string(low & 0xFFFF)});
        continue;
      }
      const std::size_t hint = img.at(low & 0x7FFFFFFF);
      // A bad name address gives up on this DLL's list; the outer loop goes on to the next
      // descriptor.
      if (hint == SIZE_MAX) break;
      pe.imports.push_back({dll, img.text(hint + 2, 512)});
    }
  }
}

// The resource directory's entries at `dir` (offset from the section start
// `base`): each its ID (or 0x80000000 | name) and target.
std::vector<std::pair<std::uint32_t, std::uint32_t>> resource_entries(const Image& img,
                                                                      std::size_t base,
                                                                      std::uint32_t dir) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  // `dir` counts from the start of the resource data, not from the image base, so it is added
  // without Image::at.
  const std::size_t at = base + dir;
  if (!img.has(at, 16)) return out;
  // Named entries and numbered ones are counted apart but stored in one run, names first.
  const unsigned count = img.u16(at + 12) + img.u16(at + 14);
  for (unsigned i = 0; i < count && i < 4096; ++i) {
    const std::size_t e = at + 16 + i * 8;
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
  read_imports(img, pe);
  if (img.resource_rva != 0) {
    // The root directory lists the resource types. Those with a name instead of a number are left
    // out.
    const std::size_t base = img.at(img.resource_rva);
    if (base != SIZE_MAX)
      for (const auto& e : resource_entries(img, base, 0))
        if (!(e.first & 0x80000000u)) pe.resource_types.push_back(e.first);
  }
  return pe;
}

// Returns a copy of the resource's bytes, or an empty string when the type is absent or a step of
// the walk fails.
std::string pe_resource(const unsigned char* data, std::size_t size, unsigned type) {
  Image img(data, size);
  PeFile pe;
  if (!read_headers(img, pe) || img.resource_rva == 0) return "";
  const std::size_t base = img.at(img.resource_rva);
  if (base == SIZE_MAX) return "";
  std::uint32_t target = 0;
  bool found = false;
  for (const auto& e : resource_entries(img, base, 0))
    if (e.first == type) {
      target = e.second;
      found = true;
    }
  // Type, then name, then language: the first entry at each level.
  for (int level = 0; found && level < 2; ++level) {
    // The top bit says that the target is a further directory; data this early means a tree of
    // another shape.
    if (!(target & 0x80000000u)) return "";
    const auto entries = resource_entries(img, base, target & 0x7FFFFFFF);
    if (entries.empty()) return "";
    target = entries[0].second;
  }
  // After two steps down the target must be a data entry of 16 bytes, which opens with the RVA and
  // the length.
  if (!found || (target & 0x80000000u) || !img.has(base + target, 16)) return "";
  const std::uint32_t rva = img.u32(base + target), length = img.u32(base + target + 4);
  // Unlike the offsets inside the tree, this is an RVA and goes through the section map.
  const std::size_t off = img.at(rva);
  if (off == SIZE_MAX || !img.has(off, length)) return "";
  return std::string(reinterpret_cast<const char*>(data + off), length);
}
