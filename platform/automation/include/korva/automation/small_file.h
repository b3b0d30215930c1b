// A small text file that the programs take on trust: a board setting, a registry
// record, a lab's ports file. Each is read only as what it claims to be, a short
// regular file: a named pipe cannot hold the reader up, a link to /dev/zero
// cannot fill its memory, and what the file holds reaches a terminal only as
// printable text.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace korva::automation {

enum class SmallFileLinks { Follow, Refuse };

struct SmallFile {
  enum class Trouble {
    None,        // `text` holds the whole file
    Missing,     // no file of that name
    CannotOpen,  // `error` says why (EACCES, ...)
    Link,        // a symbolic link, where none is taken
    NotRegular,  // `kind` says what it is instead ("a named pipe")
    TooLarge,    // more than the bytes asked for
  };
  Trouble trouble = Trouble::None;
  int error = 0;
  std::string kind;
  std::string text;
  unsigned mode = 0;  // the permission bits of the file read

  // The trouble in a clause about the file ("is a named pipe, not a file"); empty
  // for None.
  std::string problem() const;
};

// Reads `path` whole when it is a regular file of at most `max_bytes`, opened
// without blocking and, with SmallFileLinks::Refuse, without following a link.
SmallFile read_small_file(const std::filesystem::path& path, std::size_t max_bytes, SmallFileLinks links);

// `text` with every byte outside printable ASCII written as \xNN, for a message
// that quotes what a file holds.
std::string printable(std::string_view text);

}  // namespace korva::automation
