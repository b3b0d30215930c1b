// The session file: an experiment's set-up and its runs in one file, to save and
// open again.
//
// The file is JSON (UTF-8), documented in docs/recorder.md:
//   {"format": "korvalab-recorder-session", "version": 1,
//    "setup": {"inputs": ["v", "light"], "rate": 100, "mode": "time",
//              "units": {"v": {"unit": "volts"},
//                        "temp": {"unit": "calibrated", "name": "Temperature",
//                                 "symbol": "°C", "points": [[40, 20], [90, 60]]}}},
//    "runs": [{"name": "Run 1", "hidden": false, "inputs": ["v", "light"],
//              "t": [0, 0.01, ...], "counts": {"v": [128, ...], "light": [200, ...]}}]}
// An input not named in "units" is shown in counts. A reader takes every version up
// to its own and refuses a newer one, saying so.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "korva/recorder/export.h"
#include "korva/recorder/run.h"

namespace korva::recorder {

inline constexpr int kSessionVersion = 1;

// What a run records: inputs against time, a sweep's inputs against the output it
// set, or a capture that waits for a trigger. Kept in a file by its name.
enum class Mode { Time, Xy, Trigger };
// "time", "xy", "trigger"; a name this recorder does not know is the time graph.
const char* mode_name(Mode mode);
Mode mode_from_name(std::string_view name);

struct Setup {
  std::vector<int> inputs;  // the inputs ticked for recording
  double rate = 10;         // samples a second; 0 for the bus's pace
  Mode mode = Mode::Time;
  Quantities quantities{};
};

struct Session {
  Setup setup;
  std::vector<Run> runs;
};

// The largest session file a recorder reads (and so saves): a run of two inputs
// takes about 30 bytes a sample in it, some 70 million samples.
inline constexpr std::uint64_t kSessionMostBytes = 2ull << 30;

// The session's text, handed to `out` a piece at a time (about 64 KiB each), as it
// is made: a long run is never all in memory twice.
using SessionSink = std::function<void(std::string_view)>;
void write_session(const Session& session, const SessionSink& out);
std::string session_bytes(const Session& session);

// Throws std::runtime_error saying what is wrong: not JSON, not a session, made by
// a newer recorder, a run whose columns do not match. The text is read as it
// comes and each run is made at its size, so reading takes little more memory
// than the samples themselves.
Session parse_session(const std::string& bytes);

// Reads the session file at `path`: only a regular file of at most
// kSessionMostBytes, read a piece at a time. A named pipe, a device (a link to
// /dev/zero), a folder is refused at once, never opened where that could wait, and
// a larger file is refused naming the limit; throws std::runtime_error.
Session read_session_file(const std::filesystem::path& path);

// The parts of a session file the journal writes too: the set-up, and a list of
// signals by name. The readers throw as parse_session() does.
QJsonObject setup_json(const Setup& setup);
Setup setup_from_json(const QJsonObject& object);
QJsonArray signals_json(const std::vector<int>& signal_ids);
std::vector<int> signals_from_json(const QJsonValue& value);

}  // namespace korva::recorder
