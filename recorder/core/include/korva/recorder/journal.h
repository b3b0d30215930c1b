// The journal of the run being recorded.
//
// Every sample goes to a file in the user's own state folder as it is taken, and
// the file is on the disk at least once a second, so that a crash or a power cut
// loses at most the last second of a run. A run that ends normally removes its
// journal; one left behind by a recorder that is gone is offered back at the next
// start. A live recorder holds a lock on its journal, so that a second recorder
// never offers back a run still being recorded.
//
// The file is written and put on the disk by a thread of the journal's own: the
// caller (the window's thread) only hands samples over, and never waits for the
// disk, except in flush(), which waits until all it was given is on it, and at
// the journal's end, which waits for the thread.
//
// The file is text: the line "korvalab-recorder-journal 1", one line of JSON with
// the run's name, inputs, start (when known) and the set-up, then one line per sample, "t,count,...".
// A last line cut short by the crash is left out when the run is read back.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <span>
#include <mutex>
#include <string>
#include <thread>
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
  // write in it, or the file cannot be made. A journal that `replaces` another
  // (a run taken back after a crash) removes that one once it holds the run on
  // the disk itself, and keeps it locked until then, so that the run is in one of
  // them on the disk at every moment and no other recorder offers it.
  Journal(const std::filesystem::path& folder, const Setup& setup, const Run& run,
          const std::filesystem::path& replaces = {});
  // Waits for the thread: unless finished or given up, it first writes and syncs
  // every sample given (a run left for a recovery comes back whole).
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Adds one sample; the journal's thread puts it on the disk within half a
  // second, however slowly samples come. A write that failed on that thread is
  // thrown here (std::runtime_error), at the next call after it.
  void append(double t, std::span<const std::uint8_t> counts);
  // Adds the samples of `run` (the journal's run) from sample `first` on.
  void append_from(const Run& run, std::size_t first);
  // Waits until every sample given is written and on the disk; throws what
  // failed.
  void flush();
  // Asks the journal's thread to write and sync what it was given now, without
  // waiting for it (the end of a run); throws what failed before.
  void flush_soon();
  // Throws a write that failed on the journal's thread, if one did: the
  // journal's thread keeps the disk in step itself.
  void flush_if_due();
  // The run ended and is kept elsewhere: the journal's file is removed at once
  // and nothing more is written. Does not wait for the thread, which ends after
  // the write it has in hand, however long the disk takes: ended() tells when
  // it has, and the journal's end waits for it.
  void finish();
  // The thread is gone (finished, given up after a failure), so the journal's
  // end does not wait.
  bool ended() const;

  const std::filesystem::path& path() const { return path_; }

 private:
  void work();
  void throw_failure() const;  // with mutex_ held
  void remove_replaced();      // with mutex_ held

  std::filesystem::path path_;
  int fd_ = -1;
  std::filesystem::path replaced_;  // the journal taken over, until this one holds the run
  int replaced_fd_ = -1;            // open and locked meanwhile

  mutable std::mutex mutex_;  // guards what follows, up to the thread
  std::condition_variable wake_, done_;
  std::string header_;               // the first lines, until written
  std::vector<double> times_;        // samples handed over, not yet written
  std::vector<std::uint8_t> counts_;
  std::size_t width_ = 0;
  std::uint64_t given_ = 0, synced_ = 0;  // samples handed over; on the disk
  bool flush_asked_ = false;
  bool ending_ = false;    // the thread ends now, writing nothing more
  bool closing_ = false;   // the thread ends once all it was given is on the disk
  bool finished_ = false;  // the file is removed
  bool ended_ = false;     // the thread is gone
  std::string failure_;  // a write or sync that failed: the journal is given up
  std::thread thread_;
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
