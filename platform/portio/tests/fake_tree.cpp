#include "fake_tree.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace korva::portiotest {

namespace fs = std::filesystem;

FakeTree::FakeTree() {
  std::string pattern = (fs::temp_directory_path() / "korva-parport-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder under /tmp");
  root_ = pattern;
  fs::permissions(root_, fs::perms(0755));
  fs::create_directory(root_ / "proc");
  fs::create_directory(root_ / "dev");
}

FakeTree::~FakeTree() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void FakeTree::add_entry(const std::string& entry, const std::string& base_addr) {
  fs::create_directories(root_ / "proc" / entry);
  std::ofstream(root_ / "proc" / entry / "base-addr") << base_addr;
}

std::string FakeTree::add_node(const std::string& name, fs::perms perms) {
  const fs::path node = root_ / "dev" / name;
  std::ofstream{node};
  fs::permissions(node, perms);
  return node.string();
}

}  // namespace korva::portiotest
