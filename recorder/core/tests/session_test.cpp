#include "korva/recorder/session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>

#include <filesystem>
#include <fstream>
#include <span>
#include <cstdlib>

#include "korva/testing/environment.h"

namespace korva::recorder {
namespace {

Session an_experiment() {
  Session session;
  session.setup.inputs = {3, 1};
  session.setup.rate = 250;
  session.setup.mode = Mode::Xy;
  session.setup.quantities[3] = Quantity::of(Unit::Volts);
  session.setup.quantities[2] = Quantity::of(Unit::Ohms);
  session.setup.quantities[0] = Quantity::calibrated({.name = "Temperatur", .unit = "°C", .count_a = 40,
                                                 .value_a = 20, .count_b = 90, .value_b = 60});
  recorder::Run a("Entladung 1", {3, 1});
  const std::uint8_t s1[] = {200, 17}, s2[] = {150, 18};
  a.append(0, s1);
  a.append(0.004, s2);
  a.set_hidden(true);
  session.runs.push_back(a);
  session.runs.emplace_back("empty", std::vector<int>{7});
  return session;
}

// Everything a lesson set or made beside the samples: the staircase's and the
// capture's settings, when each run started, the fits shown (of which run,
// signal, axis and range), the calculated columns and the annotations.
Session a_lesson() {
  Session session = an_experiment();
  session.setup.sweep = {.output = kSignalCount - 1, .from = 10, .to = 240, .step = 3, .settle_s = 0.125};
  session.setup.trigger = {.input = 6, .level = 77, .rising = false, .before = 250, .count = 4000, .rate = 0,
                           .timeout_s = 0};
  session.runs[0].set_started("2027-01-05T08:30:12.345+01:00");
  session.runs[1].set_started("2027-01-05T07:31:00Z");
  session.analyses.fits = {{.fit = "exponential", .run = 0, .signal = 3, .against = {}, .range = std::pair(0.001, 0.004)},
                           {.fit = "line", .run = 1, .signal = 7, .against = 8, .range = {}}};
  session.analyses.columns = {{"I", "v / 1000", "A"}, {"P", "v * v / 1000", "W"}};
  session.analyses.annotations = {{.run = 1, .at = -0.5, .signal = "I", .text = "Schalter \"offen\"\n2. Versuch"}};
  return session;
}

TEST(Session, ASavedExperimentOpensAsItWas) {
  const Session saved = an_experiment();
  const Session opened = parse_session(session_bytes(saved));
  EXPECT_EQ(opened.setup.inputs, saved.setup.inputs);
  EXPECT_EQ(opened.setup.rate, 250);
  EXPECT_EQ(opened.setup.mode, Mode::Xy);
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    SCOPED_TRACE(signal_name(static_cast<int>(i)));
    EXPECT_EQ(opened.setup.quantities[i].unit, saved.setup.quantities[i].unit);
    EXPECT_EQ(opened.setup.quantities[i].symbol(), saved.setup.quantities[i].symbol());
    EXPECT_EQ(opened.setup.quantities[i].value(77), saved.setup.quantities[i].value(77));
  }
  ASSERT_EQ(opened.runs.size(), 2u);
  const recorder::Run& run = opened.runs[0];
  EXPECT_EQ(run.name(), "Entladung 1");
  EXPECT_TRUE(run.hidden());
  EXPECT_EQ(run.signal_ids(), (std::vector<int>{3, 1}));
  ASSERT_EQ(run.size(), 2u);
  EXPECT_EQ(run.time(1), 0.004);
  EXPECT_EQ(run.count(1, Column(0)), 150);
  EXPECT_EQ(run.count(1, Column(1)), 18);
  EXPECT_TRUE(opened.runs[1].empty());
}

// A run recorded at the bus's pace keeps its rate of 0 (not a number of samples a
// second), and opens as such.
TEST(Session, AnExperimentAtTheBussPaceOpensWithItsRate) {
  Session saved = an_experiment();
  saved.setup.rate = 0;
  const Session opened = parse_session(session_bytes(saved));
  EXPECT_EQ(opened.setup.rate, 0);
  EXPECT_EQ(opened.runs.size(), 2u);
}

TEST(Session, AFileThatIsNotASessionIsRefusedSayingWhy) {
  std::string good = session_bytes(a_lesson());
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  struct Row {
    std::string bytes;
    const char* says;
  };
  const Row rows[] = {
      {"t_s,v\n0.0,1\n", "not JSON"},
      {replaced("korvalab-recorder-session", "something-else"), "format"},
      {replaced("\"version\":2", "\"version\":3"), "newer recorder (version 3)"},
      {replaced("[200,150]", "[200,300]"), "whole number 0 to 255"},
      {replaced("[200,150]", "[200]"), "different lengths"},
      {replaced("[0,0.004]", "[0.004,0]"), "go back"},
      {replaced("\"rate\":250", "\"rate\":-1"), "the rate is negative"},
      {replaced("\"inputs\":[\"v\",\"light\"],\"mode\"", "\"inputs\":[\"volts\"],\"mode\""), "no input is named"},
      {replaced("\"inputs\":[\"v\",\"light\"],\"t\"", "\"inputs\":[\"v\",\"v\"],\"t\""), "is named twice"},
      {replaced("\"runs\":[", "\"runs\":{\"a\":["), "the runs are not a list"},
      {replaced("\"t\":[0,0.004]", "\"t\":\"now\""), "the times of a run are not a list"},
      {replaced("[0,0.004]", "[0,\"later\"]"), "a time is not a number"},
      {replaced("[200,150]", "[200,1e999]"), "a count is not a number"},
      {replaced("{\"format\"", "[{\"format\""), "not a JSON object"},
      {good.substr(0, good.size() / 2), "not JSON (the text ends too soon"},
      {std::string(100, '[') + good, "not a JSON object"},
      // Points whose line overflows: every value would be inf.
      {replaced("[[40,20],[90,60]]", "[[0,-1e308],[255,1e308]]"), "values too large"},
      {replaced("[[40,20],[90,60]]", "[[40,20],[]]"), "a count and a value"},
      {replaced("[[40,20],[90,60]]", "[[40],[90,60]]"), "a count and a value"},
      // What a lesson kept is judged as the samples are.
      {replaced("+01:00\"", "\""), "start is not a date and time with its UTC offset"},
      {replaced("2027-01-05T08:30:12.345", "2027-13-05T08:30:12.345"), "start is not a date and time"},
      {replaced("\"started\":\"2027-01-05T07:31:00Z\"", "\"started\":20270105"), "start is not a date"},
      {replaced("\"output\":\"out2\"", "\"output\":\"v\""), "the swept output \"v\" is not a signal"},
      {replaced("\"step\":3", "\"step\":0"), "the sweep's step is not a whole number 1 to 255"},
      {replaced("\"to\":240", "\"to\":240.5"), "the sweep's last count is not a whole number"},
      {replaced("\"settle\":0.125", "\"settle\":-1"), "the sweep's settling time is below 0"},
      {replaced("\"input\":\"ext3\"", "\"input\":\"out1\""), "the trigger's input \"out1\" is not a signal"},
      {replaced("\"edge\":\"falling\"", "\"edge\":\"both\""), "neither rising nor falling"},
      {replaced("\"samples\":4000", "\"samples\":1"), "the trigger's samples is not a whole number 2"},
      {replaced("\"sweep\":", "\"sweep\":\"fast\",\"x\":"), "the sweep is not an object"},
      {replaced("\"run\":1,\"signal\":\"ext4\"", "\"run\":2,\"signal\":\"ext4\""), "a fit names a run the session does not hold"},
      {replaced("\"from\":0.001", "\"from\":0.01"), "a fit's range ends before it starts"},
      {replaced("\"fit\":\"line\"", "\"fit\":\"\""), "does not say which fit"},
      {replaced("\"against\":\"t\"", "\"against\":\"time\""), "a fit's x signal \"time\" is not a signal"},
      {replaced("\"fits\":", "\"fits\":\"all\",\"x\":"), "the fits are not a list"},
      {replaced("{\"formula\":\"v / 1000\",\"name\":\"I\"", "{\"formula\":\"v / 1000\",\"name\":\"\""),
       "a calculated column has no name"},
      {replaced("{\"at\":-0.5,\"run\":1", "{\"at\":-0.5,\"run\":7"), "an annotation names a run"},
      {replaced("{\"at\":-0.5", "{\"at\":\"then\""), "an annotation's place is not a number"},
      {replaced("\"text\":\"Schalter", "\"text\":[\"Schalter\"],\"x\":\"Schalter"), "an annotation's text is not a text"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.says);
    try {
      parse_session(row.bytes);
      ADD_FAILURE() << "taken";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(row.says), std::string::npos) << e.what();
    }
  }
}

// A file as an earlier recorder wrote it (Qt's JSON, its names in sorted order:
// a run's counts before its inputs, the runs before the set-up and the version)
// opens as it was; a file of a newer recorder is told as such even where its
// runs, read first, are of another make.
TEST(Session, AFileOfSortedNamesOpensAndANewerOneIsToldAsSuch) {
  const std::string sorted =
      "{\"format\":\"korvalab-recorder-session\",\"runs\":[{\"counts\":{\"light\":[17,18],\"v\":[200,150]},"
      "\"hidden\":true,\"inputs\":[\"v\",\"light\"],\"name\":\"Entladung \\u00fc\\ud83d\\ude00\",\"t\":[0,0.004]}],"
      "\"setup\":{\"inputs\":[\"v\"],\"mode\":\"time\",\"rate\":250,\"units\":{}},\"version\":1}\n";
  const Session opened = parse_session(sorted);
  ASSERT_EQ(opened.runs.size(), 1u);
  const recorder::Run& run = opened.runs[0];
  EXPECT_EQ(run.name(), "Entladung \u00fc\U0001F600");
  EXPECT_TRUE(run.hidden());
  EXPECT_EQ(run.signal_ids(), (std::vector<int>{3, 1}));
  ASSERT_EQ(run.size(), 2u);
  EXPECT_EQ(run.time(1), 0.004);
  EXPECT_EQ(int{run.count(1, Column(0))}, 150);
  EXPECT_EQ(int{run.count(1, Column(1))}, 18);
  EXPECT_EQ(opened.setup.rate, 250);

  std::string newer = sorted;
  newer.replace(newer.find("[17,18]"), 7, "\"of another make\"");
  newer.replace(newer.find("\"version\":1"), 11, "\"version\":3");
  try {
    parse_session(newer);
    ADD_FAILURE() << "taken";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("newer recorder (version 3)"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("reads up to version 2"), std::string::npos) << e.what();
  }
}

TEST(Session, EverythingALessonMadeOpensAsItWas) {
  const Session saved = a_lesson();
  const std::string bytes = session_bytes(saved);
  EXPECT_NE(bytes.find("\"version\":2"), std::string::npos);
  const Session opened = parse_session(bytes);
  EXPECT_EQ(opened.setup.sweep, saved.setup.sweep);
  EXPECT_EQ(opened.setup.trigger, saved.setup.trigger);
  ASSERT_EQ(opened.runs.size(), 2u);
  EXPECT_EQ(opened.runs[0].started(), "2027-01-05T08:30:12.345+01:00");
  EXPECT_EQ(opened.runs[1].started(), "2027-01-05T07:31:00Z");
  EXPECT_EQ(opened.analyses.fits, saved.analyses.fits);
  EXPECT_EQ(opened.analyses.columns, saved.analyses.columns);
  EXPECT_EQ(opened.analyses.annotations, saved.analyses.annotations);
  EXPECT_EQ(session_bytes(opened), bytes);
}

// A session as the recorder of version 1 saved it (Qt's JSON for its set-up,
// names sorted there): it opens as it did, with the first settings of the sweep
// and the trigger, no starts and nothing a lesson made; saved again, it is a
// version-2 file that opens the same.
TEST(Session, AVersionOneFileOpensAsBefore) {
  const std::string version_1 =
      "{\"format\":\"korvalab-recorder-session\",\"version\":1,\"setup\":{\"inputs\":[\"v\",\"light\"],\"mode\":"
      "\"trigger\",\"rate\":100,\"units\":{\"temp\":{\"name\":\"Temperature\",\"points\":[[40,20],[90,60]],"
      "\"symbol\":\"\\u00b0C\",\"unit\":\"calibrated\"},\"v\":{\"unit\":\"volts\"}}},\"runs\":[{\"name\":\"Run 1\","
      "\"hidden\":false,\"inputs\":[\"v\",\"light\"],\"t\":[0,0.01,0.02],\"counts\":{\"v\":[128,129,131],"
      "\"light\":[200,201,199]}},{\"name\":\"Sweep 2\",\"hidden\":true,\"inputs\":[\"out1\",\"v\"],\"t\":[0,0.5],"
      "\"counts\":{\"out1\":[0,5],\"v\":[1,6]}}]}\n";
  for (const std::string& bytes : {version_1, session_bytes(parse_session(version_1))}) {
    SCOPED_TRACE(bytes.substr(0, 60));
    const Session opened = parse_session(bytes);
    EXPECT_EQ(opened.setup.inputs, (std::vector<int>{3, 1}));
    EXPECT_EQ(opened.setup.mode, Mode::Trigger);
    EXPECT_EQ(opened.setup.rate, 100);
    EXPECT_EQ(opened.setup.quantities[0].symbol(), "°C");
    EXPECT_EQ(opened.setup.quantities[3].unit, Unit::Volts);
    EXPECT_EQ(opened.setup.sweep, SweepSettings{});
    EXPECT_EQ(opened.setup.trigger, TriggerSettings{});
    ASSERT_EQ(opened.runs.size(), 2u);
    EXPECT_EQ(opened.runs[0].started(), "");
    EXPECT_EQ(opened.runs[1].name(), "Sweep 2");
    EXPECT_TRUE(opened.runs[1].hidden());
    EXPECT_EQ(opened.runs[1].signal_ids(), (std::vector<int>{8, 3}));
    EXPECT_EQ(int{opened.runs[1].count(1, Column(0))}, 5);
    EXPECT_EQ(opened.runs[0].time(2), 0.02);
    EXPECT_EQ(opened.analyses, Analyses{});
  }
  EXPECT_NE(session_bytes(parse_session(version_1)).find("\"version\":2"), std::string::npos);
}

// A run's start is a moment: the text the recorder makes for now is one, with
// its offset, and within a second of the clock.
TEST(RunStart, NowIsADateAndTimeWithItsOffset) {
  const std::string now = started_now();
  EXPECT_TRUE(is_start_text(now)) << now;
  const QDateTime read = QDateTime::fromString(QString::fromStdString(now), Qt::ISODateWithMs);
  EXPECT_LE(std::abs(read.msecsTo(QDateTime::currentDateTimeUtc())), 1000) << now;
  const std::pair<const char*, bool> rows[] = {
      {"2027-01-05T08:30:12.345+01:00", true}, {"2027-01-05T08:30:12-05:30", true}, {"2027-01-05T07:30:12Z", true},
      {"2027-01-05T08:30:12.345", false},      {"2027-01-05 08:30:12+01:00", false}, {"2027-02-30T08:30:12Z", false},
      {"", false},                             {"yesterday+01:00", false},
  };
  for (const auto& [text, is] : rows) EXPECT_EQ(is_start_text(text), is) << text;
}

// A moment in the computer's time zone, whichever side of UTC, before the epoch
// too: its date and time there, and that zone's offset.
TEST(RunStart, AMomentIsWrittenInTheZonesTimeWithItsOffset) {
  const char* zone = std::getenv("TZ");
  const std::string kept = zone != nullptr ? zone : "";
  const struct {
    const char* tz;  // POSIX: "CET-1" is an hour east of UTC
    std::int64_t ms;
    const char* text;
  } rows[] = {
      {"UTC0", 0, "1970-01-01T00:00:00.000+00:00"},
      {"CET-1", 1'800'000'000'123, "2027-01-15T09:00:00.123+01:00"},
      {"IST-5:30", -1, "1970-01-01T05:29:59.999+05:30"},
      {"EST5", 1'800'000'000'999, "2027-01-15T03:00:00.999-05:00"},
  };
  for (const auto& row : rows) {
    ::setenv("TZ", row.tz, 1);
    ::tzset();
    EXPECT_EQ(started_at(row.ms), row.text) << row.tz;
    EXPECT_TRUE(is_start_text(started_at(row.ms)));
  }
  zone != nullptr ? ::setenv("TZ", kept.c_str(), 1) : ::unsetenv("TZ");
  ::tzset();
}

// The edges of what a lesson keeps are taken: counts 0 and 255, a step of 255,
// no settling time, no samples before the trigger, the fewest samples, the bus's
// pace, never giving up, and a fit over a single instant.
TEST(Session, TheEdgesOfWhatALessonKeepsAreTaken) {
  const std::string good = session_bytes(a_lesson());
  struct Row {
    const char* from;
    const char* to;
  };
  const Row rows[] = {
      {"\"from\":10", "\"from\":0"},     {"\"to\":240", "\"to\":255"},
      {"\"step\":3", "\"step\":255"},    {"\"settle\":0.125", "\"settle\":0"},
      {"\"before\":250", "\"before\":0"}, {"\"samples\":4000", "\"samples\":2"},
      {"\"from\":0.001", "\"from\":0.004"}, {"\"output\":\"out2\"", "\"output\":\"out1\""},
      {"\"input\":\"ext3\"", "\"input\":\"temp\""}, {"\"input\":\"ext3\"", "\"input\":\"ext4\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.to);
    std::string text = good;
    const auto at = text.find(row.from);
    ASSERT_NE(at, std::string::npos) << row.from;
    text.replace(at, std::string(row.from).size(), row.to);
    try {
      const Session opened = parse_session(text);
      // Saved again, the edge is written as it was read.
      EXPECT_NE(session_bytes(opened).find(row.to), std::string::npos);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

// A session file is read only when it is a regular file no larger than a session
// may be; anything else is refused at once, saying what it is, and nothing is
// opened where opening could wait (a named pipe with no writer).
TEST(SessionFile, OnlyARegularFileOfASessionsSizeIsRead) {
  const auto folder = korva::testing::isolate() / "files";
  std::filesystem::create_directories(folder);
  const auto good = folder / "good.korvarec";
  {
    Session session;
    session.setup.inputs = {3};
    session.runs.emplace_back("Run 1", std::vector<int>{3});
    const std::uint8_t count = 7;
    session.runs[0].append(0, std::span(&count, 1));
    std::ofstream(good, std::ios::binary) << session_bytes(session);
  }
  ASSERT_EQ(::mkfifo((folder / "pipe.korvarec").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", folder / "zero.korvarec");
  std::filesystem::create_directory(folder / "folder.korvarec");
  {
    // Past the limit without a byte written: a file with a hole.
    const int fd = ::open((folder / "huge.korvarec").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kSessionMostBytes + 1)), 0);
    ::close(fd);
  }
  std::filesystem::create_symlink(good, folder / "link.korvarec");  // a link to a session is fine
  struct Row {
    const char* name;
    const char* says;  // empty: opens
  };
  const Row rows[] = {
      {"good.korvarec", ""},
      {"link.korvarec", ""},
      {"pipe.korvarec", "it is a named pipe, not a session file"},
      {"zero.korvarec", "it is a device, not a session file"},
      {"folder.korvarec", "it is a folder, not a session file"},
      {"huge.korvarec", "it is larger than the 2.0 GiB a recorder reads (2.0 GiB)"},
      {"missing.korvarec", "No such file or directory"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      const Session session = read_session_file(folder / row.name);
      EXPECT_STREQ(row.says, "") << "opened";
      ASSERT_EQ(session.runs.size(), 1u);
      EXPECT_EQ(int{session.runs[0].count(0, Column(0))}, 7);
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(row.says), "") << e.what();
      EXPECT_NE(std::string(e.what()).find(row.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace korva::recorder
