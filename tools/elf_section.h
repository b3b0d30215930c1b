// One named section of an ELF64 file, read from the file (a section that is not
// loaded, or of a library that is not, has no other way to it).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korva::tools {

// The bytes of section `name` of `file`; nullopt when the file cannot be read,
// is no ELF64 file or has no such section.
std::optional<std::string> read_elf_section(const std::filesystem::path& file, std::string_view name);

}  // namespace korva::tools
