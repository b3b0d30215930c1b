#include "korva/automation/library_search.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace korva::automation {

namespace fs = std::filesystem;

namespace {

bool read_at(int fd, void* to, std::size_t size, std::uint64_t offset) {
  auto* p = static_cast<char*>(to);
  while (size > 0) {
    const ssize_t n = pread(fd, p, size, static_cast<off_t>(offset));
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

// The file offset of virtual address `vaddr`, through the loadable segments.
bool file_offset(const std::vector<Elf64_Phdr>& segments, std::uint64_t vaddr, std::uint64_t& offset) {
  for (const Elf64_Phdr& ph : segments) {
    if (ph.p_type == PT_LOAD && vaddr >= ph.p_vaddr && vaddr - ph.p_vaddr < ph.p_filesz) {
      offset = ph.p_offset + (vaddr - ph.p_vaddr);
      return true;
    }
  }
  return false;
}

// Splits a colon-separated list of folders, expanding $ORIGIN and ${ORIGIN}.
void add_folders(std::vector<fs::path>& out, const std::string& list, const fs::path& origin) {
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find(':', start), list.size());
    std::string dir = list.substr(start, end - start);
    for (const char* token : {"${ORIGIN}", "$ORIGIN"}) {
      for (std::size_t at; (at = dir.find(token)) != std::string::npos;)
        dir.replace(at, std::string_view(token).size(), origin.string());
    }
    // An empty or relative entry would name the current folder, whatever it is.
    if (!dir.empty() && dir.front() == '/') out.emplace_back(dir);
    start = end + 1;
  }
}

}  // namespace

bool read_dynamic_links(int fd, DynamicLinks& links) {
  struct stat st {};
  Elf64_Ehdr eh{};
  if (fstat(fd, &st) != 0 || !read_at(fd, &eh, sizeof eh, 0)) return false;
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
      eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum == 0 || eh.e_phnum > 256 || eh.e_phoff > size)
    return false;
  std::vector<Elf64_Phdr> segments(eh.e_phnum);
  if (!read_at(fd, segments.data(), segments.size() * sizeof(Elf64_Phdr), eh.e_phoff)) return false;
  const Elf64_Phdr* dynamic = nullptr;
  for (const Elf64_Phdr& ph : segments)
    if (ph.p_type == PT_DYNAMIC) dynamic = &ph;
  if (dynamic == nullptr) return true;  // linked statically: needs nothing
  if (dynamic->p_filesz > (1u << 20) || dynamic->p_offset > size || dynamic->p_filesz > size - dynamic->p_offset)
    return false;
  std::vector<Elf64_Dyn> entries(dynamic->p_filesz / sizeof(Elf64_Dyn));
  if (!read_at(fd, entries.data(), entries.size() * sizeof(Elf64_Dyn), dynamic->p_offset)) return false;
  std::uint64_t strtab = 0, strsz = 0;
  for (const Elf64_Dyn& d : entries) {
    if (d.d_tag == DT_STRTAB) strtab = d.d_un.d_ptr;
    if (d.d_tag == DT_STRSZ) strsz = d.d_un.d_val;
  }
  std::uint64_t strings_at = 0;
  if (strsz == 0 || strsz > (1u << 24) || !file_offset(segments, strtab, strings_at) || strings_at > size ||
      strsz > size - strings_at)
    return false;
  std::string strings(strsz, '\0');
  if (!read_at(fd, strings.data(), strings.size(), strings_at)) return false;
  const auto text = [&strings](std::uint64_t at) {
    return at < strings.size() ? std::string(strings.c_str() + at) : std::string();
  };
  for (const Elf64_Dyn& d : entries) {
    if (d.d_tag == DT_NULL) break;
    if (d.d_tag == DT_NEEDED) links.needed.push_back(text(d.d_un.d_val));
    if (d.d_tag == DT_RUNPATH) links.runpath = text(d.d_un.d_val);
    if (d.d_tag == DT_RPATH) links.rpath = text(d.d_un.d_val);
  }
  return true;
}

std::vector<fs::path> search_folders(const fs::path& loader, const DynamicLinks& links) {
  std::vector<fs::path> folders;
  const fs::path origin = loader.parent_path();
  if (links.runpath.empty()) add_folders(folders, links.rpath, origin);
  if (const char* env = std::getenv("LD_LIBRARY_PATH"); env != nullptr && getauxval(AT_SECURE) == 0)
    add_folders(folders, env, origin);
  add_folders(folders, links.runpath, origin);
  return folders;
}

fs::path find_needed_library(const fs::path& loader, const char* file_name) {
  DynamicLinks links;
  const int fd = open(loader.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) {
    read_dynamic_links(fd, links);
    close(fd);
  }
  for (const fs::path& folder : search_folders(loader, links)) {
    const fs::path path = folder / file_name;
    if (access(path.c_str(), F_OK) == 0) return path;
  }
  return {};
}

fs::path loaded_file_of(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    // start-end perms offset dev inode path
    std::istringstream fields(line);
    std::uintptr_t start = 0, end = 0;
    char dash = 0;
    std::string perms, offset, dev, inode;
    if (!(fields >> std::hex >> start >> dash >> end >> perms >> offset >> dev >> inode)) continue;
    if (at < start || at >= end) continue;
    const std::size_t slash = line.find('/');
    if (slash == std::string::npos) return {};
    std::string path = line.substr(slash);
    constexpr std::string_view deleted = " (deleted)";
    if (path.ends_with(deleted)) path.resize(path.size() - deleted.size());
    return path;
  }
  return {};
}

}  // namespace korva::automation
