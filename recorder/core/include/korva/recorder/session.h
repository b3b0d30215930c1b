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
#include <string>
#include <vector>

#include "korva/recorder/export.h"
#include "korva/recorder/run.h"

namespace korva::recorder {

inline constexpr int kSessionVersion = 1;

struct Setup {
  std::vector<int> inputs;  // the inputs ticked for recording
  double rate = 10;         // samples a second; 0 for the bus's pace
  std::string mode = "time";
  Quantities quantities{};
};

struct Session {
  Setup setup;
  std::vector<Run> runs;
};

std::string session_bytes(const Session& session);

// Throws std::runtime_error saying what is wrong: not JSON, not a session, made by
// a newer recorder, a run whose columns do not match.
Session parse_session(const std::string& bytes);

// The parts of a session file the journal writes too: the set-up, and a list of
// signals by name. The readers throw as parse_session() does.
QJsonObject setup_json(const Setup& setup);
Setup setup_from_json(const QJsonObject& object);
QJsonArray signals_json(const std::vector<int>& signal_ids);
std::vector<int> signals_from_json(const QJsonValue& value);

}  // namespace korva::recorder
