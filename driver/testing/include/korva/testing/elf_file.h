// Test support: a 64-bit ELF shared library as the dynamic loader sees it: its dynamic
// entries, its exported symbols and its named sections.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace korva::testing {

struct ElfFile {
  std::string soname;
  std::vector<std::string> needed;
  std::string runpath;
  bool has_rpath = false;
  std::set<std::string> defined_exports;  // global or weak, defined, in .dynsym
  std::vector<std::string> section_names;

  // The bytes of a named section, empty if there is none.
  std::string section(const std::string& name) const;

  // Throws std::runtime_error when the file cannot be read or is no ELF64 file.
  static ElfFile read(const std::string& path);

 private:
  std::string bytes_;
  std::vector<std::pair<std::size_t, std::size_t>> section_ranges_;  // offset, size
};

}  // namespace korva::testing
