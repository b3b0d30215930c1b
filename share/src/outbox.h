// The runs a PC has still to deliver to the class's broker: a folder of the
// user's own, $XDG_STATE_HOME/korvalab/outbox (~/.local/state/korvalab/outbox),
// one file ID.csv a run. A run is written under a hidden name and renamed into
// place, so a sharer never reads half a run; it is removed once the broker has
// acknowledged every part of it.
//
// The folder is made with mode 0700 and used only when it is a real folder (not
// a link) owned by the user, which no other user can write or read; every file
// in it is opened relative to it, never followed through a link, and read only
// when it is a regular file of the user's, at most kMaxRunBytes long.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korva::share {

// What an open file holds, at most `cap` bytes of it.
std::string read_at_most(int fd, std::size_t cap);

// $XDG_STATE_HOME/korvalab/outbox, or $HOME/.local/state/korvalab/outbox.
std::filesystem::path default_outbox();

class Outbox {
 public:
  // Makes the folder (and its parents, 0700) or checks the one there;
  // std::runtime_error says what is wrong.
  explicit Outbox(std::filesystem::path folder);
  ~Outbox();
  Outbox(const Outbox&) = delete;
  Outbox& operator=(const Outbox&) = delete;

  const std::filesystem::path& folder() const { return folder_; }

  // The outbox's lock, held by the sharer that delivers its runs (an advisory
  // lock on the folder, let go when the process ends): false when another
  // process holds it.
  bool try_lock();

  // Puts a run's CSV in the outbox under a new id, and returns the id.
  std::uint64_t add(std::string_view csv);
  // The runs waiting, oldest first.
  std::vector<std::uint64_t> ids() const;
  // A run's CSV; nothing when it is gone or is not a file the outbox may read.
  std::optional<std::string> read(std::uint64_t id) const;
  void remove(std::uint64_t id);

 private:
  std::filesystem::path folder_;
  int fd_ = -1;
};

}  // namespace korva::share
