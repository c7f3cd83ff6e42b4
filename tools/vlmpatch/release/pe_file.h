// What the release check reads of a Windows program: its PE header, section
// names, resources and import table, from the file's bytes alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PeImport {
  std::string dll;       // lower case, without ".dll"
  std::string function;  // "#N" for an import by ordinal
};

struct PeFile {
  bool valid = false;  // MZ and PE signatures found
  unsigned machine = 0;
  unsigned magic = 0;  // 0x10B PE32, 0x20B PE32+
  unsigned subsystem = 0;
  std::vector<std::string> sections;  // long names resolved
  std::vector<unsigned> resource_types;  // top level IDs
  std::vector<PeImport> imports;
  bool import_table = false;
};

PeFile read_pe(const unsigned char* data, std::size_t size);

// The data of the first resource of `type` (first name, first language),
// empty when there is none.
std::string pe_resource(const unsigned char* data, std::size_t size, unsigned type);
