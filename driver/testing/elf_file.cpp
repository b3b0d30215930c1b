#include "korva/testing/elf_file.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace korva::testing {

namespace {

template <typename T>
T At(const std::string& bytes, std::size_t offset) {
  if (offset + sizeof(T) > bytes.size()) throw std::runtime_error("ELF file truncated");
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

std::string StringAt(const std::string& bytes, std::size_t table, std::size_t index) {
  const std::size_t start = table + index;
  if (start >= bytes.size()) throw std::runtime_error("ELF string out of range");
  return std::string(bytes.c_str() + start);
}

}  // namespace

ElfFile ElfFile::read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  ElfFile elf;
  elf.bytes_.assign(std::istreambuf_iterator<char>(in), {});
  const std::string& b = elf.bytes_;
  const auto header = At<Elf64_Ehdr>(b, 0);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) {
    throw std::runtime_error(path + " is not an ELF64 file");
  }
  std::vector<Elf64_Shdr> sections;
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    sections.push_back(At<Elf64_Shdr>(b, header.e_shoff + i * sizeof(Elf64_Shdr)));
  }
  const std::size_t names = sections.at(header.e_shstrndx).sh_offset;
  for (const Elf64_Shdr& s : sections) {
    elf.section_names.push_back(StringAt(b, names, s.sh_name));
    elf.section_ranges_.emplace_back(s.sh_offset, s.sh_type == SHT_NOBITS ? 0 : s.sh_size);
  }
  for (const Elf64_Shdr& s : sections) {
    if (s.sh_type == SHT_DYNAMIC) {
      const std::size_t strings = sections.at(s.sh_link).sh_offset;
      for (std::size_t off = s.sh_offset; off + sizeof(Elf64_Dyn) <= s.sh_offset + s.sh_size; off += sizeof(Elf64_Dyn)) {
        const auto entry = At<Elf64_Dyn>(b, off);
        if (entry.d_tag == DT_NULL) break;
        if (entry.d_tag == DT_NEEDED) elf.needed.push_back(StringAt(b, strings, entry.d_un.d_val));
        if (entry.d_tag == DT_SONAME) elf.soname = StringAt(b, strings, entry.d_un.d_val);
        if (entry.d_tag == DT_RUNPATH) elf.runpath = StringAt(b, strings, entry.d_un.d_val);
        if (entry.d_tag == DT_RPATH) elf.has_rpath = true;
      }
    }
    if (s.sh_type == SHT_DYNSYM) {
      const std::size_t strings = sections.at(s.sh_link).sh_offset;
      for (std::size_t off = s.sh_offset; off + sizeof(Elf64_Sym) <= s.sh_offset + s.sh_size; off += sizeof(Elf64_Sym)) {
        const auto symbol = At<Elf64_Sym>(b, off);
        const unsigned bind = ELF64_ST_BIND(symbol.st_info);
        if (symbol.st_shndx != SHN_UNDEF && (bind == STB_GLOBAL || bind == STB_WEAK)) {
          elf.defined_exports.insert(StringAt(b, strings, symbol.st_name));
        }
      }
    }
  }
  return elf;
}

std::string ElfFile::section(const std::string& name) const {
  for (std::size_t i = 0; i < section_names.size(); ++i) {
    if (section_names[i] == name) return bytes_.substr(section_ranges_[i].first, section_ranges_[i].second);
  }
  return {};
}

}  // namespace korva::testing
