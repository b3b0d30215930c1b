// Reading the class's topic tree (class_rules.h): which PC a message on the
// broker came from and what it is. The teacher's page and any reader of the
// class take a topic apart here, so that a name outside the safe set, a topic
// of another shape or an id that is no number is refused the same everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korva::share {

struct ClassTopic {
  enum class Kind { Status, Live, Manifest, Chunk };
  Kind kind = Kind::Status;
  std::string class_name;
  std::string name;
  std::uint64_t run = 0;    // Manifest, Chunk
  std::size_t chunk = 0;    // Chunk
};

// korvalab/v1/CLASS/NAME/status, .../live, .../runs/ID, .../runs/ID/K, with
// CLASS and NAME of the safe set and ID, K decimal numbers without a sign or a
// leading zero (K below the most chunks a run may have); anything else nullopt.
std::optional<ClassTopic> parse_class_topic(std::string_view topic);

}  // namespace korva::share
