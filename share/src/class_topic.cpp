/*
 * Takes a topic apart in two steps, first cutting it at its slashes and then matching the number
 * of parts and the third part to a kind, with nullopt for whatever does not fit.
 */
#include "class_topic.h"

#include <charconv>
#include <vector>

#include "class_rules.h"

namespace korva::share {

namespace {

// 19 digits reach at most 9999999999999999999, which fits in 64 bits, so no overflow can occur.
// "0" is a number but "007" is not, so each id has one spelling, the one run_topic writes.
std::optional<std::uint64_t> number(std::string_view text) {
  if (text.empty() || text.size() > 19 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<ClassTopic> parse_class_topic(std::string_view topic) {
  // The size is compared before the index is used; the '/' keeps out "korvalab/v10/...".
  if (!topic.starts_with(kTopicRoot) || topic.size() == kTopicRoot.size() || topic[kTopicRoot.size()] != '/')
    return std::nullopt;
  std::vector<std::string_view> parts;
  std::string_view rest = topic.substr(kTopicRoot.size() + 1);
  while (true) {
    const auto slash = rest.find('/');
    parts.push_back(rest.substr(0, slash));
    // Stops at a sixth part, enough to refuse the topic however many slashes follow.
    if (slash == std::string_view::npos || parts.size() > 5) break;
    rest = rest.substr(slash + 1);
  }
  if (parts.size() < 3 || parts.size() > 5) return std::nullopt;
  if (!name_problem(parts[0]).empty() || !name_problem(parts[1]).empty()) return std::nullopt;
  ClassTopic t;
  t.class_name = parts[0];
  t.name = parts[1];
  if (parts.size() == 3 && parts[2] == "status") {
    t.kind = ClassTopic::Kind::Status;
  } else if (parts.size() == 3 && parts[2] == "live") {
    t.kind = ClassTopic::Kind::Live;
  } else if (parts.size() >= 4 && parts[2] == "runs") {
    const auto run = number(parts[3]);
    if (!run) return std::nullopt;
    t.run = *run;
    t.kind = ClassTopic::Kind::Manifest;
    if (parts.size() == 5) {
      const auto chunk = number(parts[4]);
      // chunk_count(kMaxRunBytes) is 256, so K runs from 0 to 255.
      if (!chunk || *chunk >= chunk_count(kMaxRunBytes)) return std::nullopt;
      t.chunk = static_cast<std::size_t>(*chunk);
      t.kind = ClassTopic::Kind::Chunk;
    }
  } else {
    return std::nullopt;
  }
  return t;
}

}  // namespace korva::share
