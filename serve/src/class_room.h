// The class as the teacher's page sees it: every PC heard from on the broker,
// whether it is online, its newest live values and its finished runs. Messages
// come in as the broker gave them (a topic and its bytes); one that is not of
// the class's topic tree, too large, or not the message its topic says is
// dropped and counted, never taken half.
//
// Everything here is memory bounded: at most kMaxPcs PCs, kLiveKept live
// samples and kRunsKept finished runs each, kMaxPending runs being assembled
// per PC, each at most share::kMaxRunBytes.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korva::serve {

inline constexpr std::size_t kMaxPcs = 512;
inline constexpr std::size_t kLiveKept = 300;  // 30 s at 10 a second
inline constexpr std::size_t kRunsKept = 8;
inline constexpr std::size_t kMaxPending = 4;
inline constexpr qsizetype kMaxLiveBytes = 2048;
inline constexpr qsizetype kMaxManifestBytes = 512;
inline constexpr qsizetype kMaxStatusBytes = 16;

struct LiveSample {
  double time = 0.0;  // the conversion, seconds since 1970 (the PC's clock)
  std::array<std::uint8_t, 8> counts{};
};

// A finished run, read from its CSV: the columns' names (after t_s), the times
// and the values row by row.
struct ClassRun {
  std::uint64_t id = 0;
  std::vector<std::string> columns;
  std::vector<double> t;
  std::vector<double> values;  // t.size() x columns.size()
};

struct ClassPc {
  std::optional<bool> online;  // unknown until its status is heard
  std::deque<LiveSample> live;
  std::uint64_t live_seen = 0;  // live messages taken, ever
  std::vector<ClassRun> runs;   // oldest first
  struct Pending {
    std::optional<std::size_t> bytes;
    std::vector<std::optional<QByteArray>> chunks;  // sized once the manifest is in
    std::map<std::size_t, QByteArray> early;        // chunks before the manifest
  };
  std::map<std::uint64_t, Pending> pending;
};

class ClassRoom {
 public:
  // `class_name` the class this page shows: messages of another are dropped.
  explicit ClassRoom(std::string class_name) : class_name_(std::move(class_name)) {}

  // What changed, for the page: the PC's name (empty when nothing or the
  // message was dropped).
  std::string take(const QByteArray& topic, const QByteArray& payload);

  const std::map<std::string, ClassPc>& pcs() const { return pcs_; }
  std::uint64_t dropped() const { return dropped_; }
  const std::string& class_name() const { return class_name_; }
  // Why the last message was dropped (for the server's log).
  const QString& last_problem() const { return last_problem_; }

 private:
  std::string drop(const QString& why);
  std::string finish(ClassPc& pc, const std::string& name, std::uint64_t id);

  std::string class_name_;
  std::map<std::string, ClassPc> pcs_;
  std::uint64_t dropped_ = 0;
  QString last_problem_;
};

// A run's CSV (share::run_problem's form) read into a ClassRun; nullopt when
// it is not one.
std::optional<ClassRun> read_run_csv(std::uint64_t id, const QByteArray& csv);

// The runs of the class as one .xlsx workbook: a summary sheet (a row per run:
// the group, its run, when, how many samples over how long, each column's mean)
// and a sheet per group with its runs side by side.
std::string class_workbook(const ClassRoom& room);

}  // namespace korva::serve
