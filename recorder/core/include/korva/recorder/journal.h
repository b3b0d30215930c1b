// The journal of the run being recorded.
//
// Every sample goes to a file in the user's own state folder as it is taken, and
// the file is on the disk at least once a second, so that a crash or a power cut
// loses at most the last second of a run. A run that ends normally removes its
// journal; one left behind by a recorder that is gone is offered back at the next
// start. A live recorder holds a lock on its journal, so that a second recorder
// never offers back a run still being recorded.
//
// The file is text: the line "korvalab-recorder-journal 1", one line of JSON with
// the run's name, inputs and the set-up, then one line per sample, "t,count,...".
// A last line cut short by the crash is left out when the run is read back.
#pragma once

#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "korva/recorder/run.h"
#include "korva/recorder/session.h"

namespace korva::recorder {

// $XDG_STATE_HOME/korvalab/recorder, or ~/.local/state/korvalab/recorder.
std::filesystem::path journal_folder();

class Journal {
 public:
  // Starts the journal of `run` (its name and inputs; it may already hold samples,
  // which are written first) in `folder`, made for this user alone when missing.
  // Throws std::runtime_error when the folder is not this user's own or others may
  // write in it, or the file cannot be made.
  Journal(const std::filesystem::path& folder, const Setup& setup, const Run& run);
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Adds one sample; it reaches the disk within a second when flush_if_due() is
  // called on a timer (or more samples follow), or at the next flush().
  void append(double t, std::span<const std::uint8_t> counts);
  // Adds the samples of `run` (the journal's run) from sample `first` on.
  void append_from(const Run& run, std::size_t first);
  // Writes what is waiting and puts it on the disk.
  void flush();
  // flush() when samples are waiting and the last flush was half a second ago or
  // more: called a few times a second, it puts every sample on the disk within a
  // second of its coming, however slowly samples come (one every 5 s at 0.2 a
  // second would otherwise wait for the next).
  void flush_if_due();
  // The run ended and is kept elsewhere: the journal is removed.
  void finish();

  const std::filesystem::path& path() const { return path_; }

 private:
  void write_waiting();

  std::filesystem::path path_;
  int fd_ = -1;
  std::string waiting_;
  std::chrono::steady_clock::time_point last_sync_;
};

struct Recovered {
  std::filesystem::path file;
  Setup setup;
  Run run;
};

// The journals in `folder` that no live recorder holds, read back (a journal that
// cannot be read is left out, and left where it is).
std::vector<Recovered> abandoned_journals(const std::filesystem::path& folder);

// Removes a journal once its run has been taken back or declined.
void discard_journal(const std::filesystem::path& file);

}  // namespace korva::recorder
