#include "korva/automation/library_search.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

namespace korva::automation {

std::filesystem::path find_on_search_path(void* handle, const char* file_name) {
  Dl_serinfo size{};
  if (handle == nullptr || dlinfo(handle, RTLD_DI_SERINFOSIZE, &size) != 0) return {};
  std::vector<char> buffer(size.dls_size);
  auto* list = reinterpret_cast<Dl_serinfo*>(buffer.data());
  *list = size;
  if (dlinfo(handle, RTLD_DI_SERINFO, list) != 0) return {};
  for (unsigned i = 0; i < list->dls_cnt; ++i) {
    const std::filesystem::path path = std::filesystem::path(list->dls_serpath[i].dls_name) / file_name;
    if (access(path.c_str(), F_OK) == 0) return path;
  }
  return {};
}

}  // namespace korva::automation
