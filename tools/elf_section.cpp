#include "elf_section.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace korva::tools {

namespace {

// The object of type T at `offset`, or nullopt past the end of `bytes`.
template <typename T>
std::optional<T> at(const std::string& bytes, std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return std::nullopt;
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

}  // namespace

std::optional<std::string> read_elf_section(const std::filesystem::path& file, std::string_view name) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const auto header = at<Elf64_Ehdr>(bytes, 0);
  if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64)
    return std::nullopt;
  const auto section = [&](std::size_t i) { return at<Elf64_Shdr>(bytes, header->e_shoff + i * sizeof(Elf64_Shdr)); };
  const auto names = section(header->e_shstrndx);
  if (!names) return std::nullopt;
  for (std::size_t i = 0; i < header->e_shnum; ++i) {
    const auto s = section(i);
    if (!s) return std::nullopt;
    const std::size_t name_at = names->sh_offset + s->sh_name;
    if (name_at >= bytes.size() || bytes.compare(name_at, name.size() + 1, std::string(name) + '\0') != 0) continue;
    if (s->sh_type == SHT_NOBITS || s->sh_offset > bytes.size() || bytes.size() - s->sh_offset < s->sh_size)
      return std::nullopt;
    return bytes.substr(s->sh_offset, s->sh_size);
  }
  return std::nullopt;
}

}  // namespace korva::tools
