#include "korva/recorder/session.h"

#include <gtest/gtest.h>

namespace korva::recorder {
namespace {

Session an_experiment() {
  Session session;
  session.setup.inputs = {3, 1};
  session.setup.rate = 250;
  session.setup.mode = "xy";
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

TEST(Session, ASavedExperimentOpensAsItWas) {
  const Session saved = an_experiment();
  const Session opened = parse_session(session_bytes(saved));
  EXPECT_EQ(opened.setup.inputs, saved.setup.inputs);
  EXPECT_EQ(opened.setup.rate, 250);
  EXPECT_EQ(opened.setup.mode, "xy");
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
  EXPECT_EQ(run.count(1, 0), 150);
  EXPECT_EQ(run.count(1, 1), 18);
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
  std::string good = session_bytes(an_experiment());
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
      {replaced("\"version\":1", "\"version\":2"), "newer recorder (version 2)"},
      {replaced("[200,150]", "[200,300]"), "whole number 0 to 255"},
      {replaced("[200,150]", "[200]"), "different lengths"},
      {replaced("[0,0.004]", "[0.004,0]"), "go back"},
      {replaced("\"rate\":250", "\"rate\":-1"), "the rate is negative"},
      {replaced("\"inputs\":[\"v\",\"light\"],\"mode\"", "\"inputs\":[\"volts\"],\"mode\""), "no input is named"},
      // Points whose line overflows: every value would be inf.
      {replaced("[[40,20],[90,60]]", "[[0,-1e308],[255,1e308]]"), "values too large"},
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

}  // namespace
}  // namespace korva::recorder
