// The session file: an experiment's set-up, its runs and what a lesson made of
// them, in one file, to save and open again.
//
// The file is JSON (UTF-8), documented in docs/recorder.md:
//   {"format": "korvalab-recorder-session", "version": 2,
//    "setup": {"inputs": ["v", "light"], "rate": 100, "mode": "time",
//              "units": {"v": {"unit": "volts"},
//                        "temp": {"unit": "calibrated", "name": "Temperature",
//                                 "symbol": "°C", "points": [[40, 20], [90, 60]]}},
//              "sweep": {"output": "out1", "from": 0, "to": 255, "step": 5, "settle": 0.05},
//              "trigger": {"input": "v", "level": 128, "edge": "rising", "before": 100,
//                          "samples": 1000, "rate": 1000, "give_up": 10}},
//    "runs": [{"name": "Run 1", "hidden": false, "started": "2027-01-05T08:30:12.345+01:00",
//              "inputs": ["v", "light"],
//              "t": [0, 0.01, ...], "counts": {"v": [128, ...], "light": [200, ...]}}],
//    "fits": [{"fit": "exponential", "run": 0, "signal": "v", "against": "t",
//              "from": 0.5, "to": 2.5}],
//    "columns": [{"name": "I", "formula": "v / 1000", "unit": "A"}],
//    "annotations": [{"run": 0, "at": 1.5, "signal": "v", "text": "switch opened"}]}
// An input not named in "units" is shown in counts; a member left out (a
// version-1 file has no sweep, trigger, fits, columns, annotations nor starts)
// takes its default. A reader takes every version up to its own and refuses a
// newer one, saying so.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <cstdint>
#include <optional>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "korva/recorder/export.h"
#include "korva/recorder/lesson.h"
#include "korva/recorder/run.h"

namespace korva::recorder {

inline constexpr int kSessionVersion = 2;

// What a run records: inputs against time, a sweep's inputs against the output it
// set, or a capture that waits for a trigger. Kept in a file by its name.
enum class Mode { Time, Xy, Trigger };
// "time", "xy", "trigger"; a name this recorder does not know is the time graph.
const char* mode_name(Mode mode);
Mode mode_from_name(std::string_view name);

// An XY graph's staircase: output `output` (kSignalCount - 2 for out1, - 1 for
// out2) set from `from` to `to` in steps of `step` counts, each held `settle_s`
// seconds before the inputs are read.
struct SweepSettings {
  int output = kSignalCount - 2;
  int from = 0, to = 255, step = 5;
  double settle_s = 0.05;
  friend bool operator==(const SweepSettings&, const SweepSettings&) = default;
};

// A triggered capture: `count` samples at `rate` a second (0 for the bus's
// pace), `before` of them taken before input `input` crossed `level` counts on
// a rising (or falling) edge; given up after `timeout_s` seconds (0: never).
struct TriggerSettings {
  int input = 3;  // v
  int level = 128;
  bool rising = true;
  int before = 100;
  int count = 1000;
  double rate = 1000;
  double timeout_s = 10;
  friend bool operator==(const TriggerSettings&, const TriggerSettings&) = default;
};

struct Setup {
  std::vector<int> inputs;  // the inputs ticked for recording
  double rate = 10;         // samples a second; 0 for the bus's pace
  Mode mode = Mode::Time;
  Quantities quantities{};
  SweepSettings sweep{};
  TriggerSettings trigger{};
};

// A fit shown on the graph: which fit ("line", "exponential", or another the
// analysis offers), of which run (its index) and signal, against time
// (`against` empty) or on an XY graph against signal `against`, over the range
// [from, to] of the x axis, or the whole run. Its numbers are not kept: they
// are worked out again from the samples when the session is opened.
struct ShownFit {
  std::string fit;
  std::size_t run = 0;
  int signal = 0;
  std::optional<int> against;
  std::optional<std::pair<double, double>> range;
  friend bool operator==(const ShownFit&, const ShownFit&) = default;
};

// What a lesson made of the runs, kept with them.
struct Analyses {
  std::vector<ShownFit> fits;
  std::vector<CalculatedColumn> columns;
  std::vector<Annotation> annotations;
  friend bool operator==(const Analyses&, const Analyses&) = default;
  // Run `index` is gone: what was of it goes, what was of a later run follows
  // it down one place.
  void run_removed(std::size_t index);
};

struct Session {
  Setup setup;
  std::vector<Run> runs;
  Analyses analyses;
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
// The fits, columns and annotations as the session's "fits", "columns" and
// "annotations" members; the reader takes them for a session of `runs` runs.
QJsonObject analyses_json(const Analyses& analyses);
Analyses analyses_from_json(const QJsonObject& object, std::size_t runs);
std::vector<int> signals_from_json(const QJsonValue& value);

}  // namespace korva::recorder
