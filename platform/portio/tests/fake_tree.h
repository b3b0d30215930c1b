// A private folder standing in for /proc/sys/dev/parport and /dev: parportN
// entries with their base-addr files, and device nodes that are plain files.
#pragma once

#include <filesystem>
#include <string>

namespace korva::portiotest {

class FakeTree {
 public:
  FakeTree();  // a fresh folder with proc/ and dev/ inside, readable by everyone
  ~FakeTree();
  FakeTree(const FakeTree&) = delete;
  FakeTree& operator=(const FakeTree&) = delete;

  std::string proc() const { return (root_ / "proc").string(); }
  std::string dev() const { return (root_ / "dev").string(); }

  // proc/<entry>/base-addr with the given text ("888\t1912\n").
  void add_entry(const std::string& entry, const std::string& base_addr);
  // dev/<name> as a regular file with the given permission bits.
  std::string add_node(const std::string& name, std::filesystem::perms perms = std::filesystem::perms(0644));

 private:
  std::filesystem::path root_;
};

}  // namespace korva::portiotest
