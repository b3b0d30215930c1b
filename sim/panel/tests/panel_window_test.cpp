// The panel against a private virtual board: what the user does in the window
// reaches the board, and what others do to the board shows up at the next poll.
#include "panel_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "korva/testing/board_memory.h"
#include "korva/testing/environment.h"
#include "lab_board.h"
#include "trace_recorder.h"


namespace {

using korva::panel::PanelWindow;
using korva::sim::Board;
using korva::sim::Input;
using korva::sim::WaveKind;

using korva::panel::TraceRecorder;

// The PC's side of one bus write, as the line levels it sets one after the other
// ('d' SDA, 'c' SCL): start, each byte's bits, SDA released for the converter's
// acknowledge at the ninth clock, stop.
using LineStep = std::pair<char, int>;
std::vector<LineStep> write_transfer(std::initializer_list<std::uint8_t> bytes) {
  std::vector<LineStep> steps{{'d', 1}, {'c', 1}, {'d', 0}, {'c', 0}};
  for (std::uint8_t byte : bytes) {
    for (int bit = 7; bit >= 0; --bit) steps.insert(steps.end(), {{'d', (byte >> bit) & 1}, {'c', 1}, {'c', 0}});
    steps.insert(steps.end(), {{'d', 1}, {'c', 1}, {'c', 0}});
  }
  steps.insert(steps.end(), {{'d', 0}, {'c', 1}, {'d', 1}});
  return steps;
}

// Sets one line through the control register (bits 0 and 1, complemented onto
// SDA and SCL), as the driver does: read, change the bit, write back.
void set_line(Board& board, LineStep step) {
  const std::uint16_t control = board.port() + 2;
  const std::uint8_t mask = step.first == 'd' ? 0x01 : 0x02;
  const std::uint8_t now = board.port_in(control);
  board.port_out(control, step.second ? now & ~mask : now | mask);
}

// Chip 0's output to `value`: address 0x90, control byte 0x44 (output on), data.
void write_output(Board& board, std::uint8_t value) {
  for (const LineStep& step : write_transfer({0x90, 0x44, value})) set_line(board, step);
}

// What sigrok's I2C decoder reads from a VCD trace.
std::string decode_i2c(const std::string& vcd) {
  const std::string command = std::string(KORVA_SIGROK_CLI) + " -I vcd -i '" + vcd + "' -P i2c:scl=SCL:sda=SDA 2>&1";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

// Each test process gets a board, a home and a folder of its own.
class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    korva::testing::isolate();
    window_ = std::make_unique<PanelWindow>(Board::attach(888));
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }
  void TearDown() override { window_.reset(); }
  // The poll tick, as the window's timer gives it.
  void tick() { QMetaObject::invokeMethod(window_->poll_timer(), "timeout", Qt::DirectConnection); }

  std::unique_ptr<PanelWindow> window_;
};

struct SliderCase {
  Input input;
  Qt::Key key;  // pressed on the slider
  int count;
  const char* volts;
};

// The panel says when the lab programs open on another board than this one, and
// what is wrong with a setting that keeps them from starting.
TEST_F(PanelTest, ANoteSaysWhenTheLabProgramsOpenOnAnotherBoard) {
  if (std::filesystem::exists("/etc/korvalab/board")) GTEST_SKIP() << "this machine's /etc/korvalab/board chooses";
  const std::filesystem::path setting = korva::testing::isolate() / "machine-config/korvalab/board";
  std::filesystem::create_directories(setting.parent_path());
  struct Case {
    const char* setting;   // the lab's, or none
    const char* launcher;  // KORVALAB_BOARD, or none
    std::string note;      // the start of the note, "" for none
  } cases[] = {
      {nullptr, nullptr, ""},
      {"virtual", nullptr, ""},
      {"hardware", nullptr, "The lab programs open on hardware (set in " + setting.string() + "), not on this"},
      {"i2c /dev/i2c-1", nullptr, "The lab programs open on i2c /dev/i2c-1 (set in "},
      {"hardware", "virtual", ""},  // started by korvasim run --panel with its program
      {"Hardware", nullptr, "The lab programs cannot start: " + setting.string() + ": 'Hardware' is not a board"},
  };
  for (const Case& c : cases) {
    std::error_code ec;
    std::filesystem::remove(setting, ec);
    if (c.setting) std::ofstream(setting) << c.setting << "\n";
    if (c.launcher)
      setenv("KORVALAB_BOARD", c.launcher, 1);
    else
      unsetenv("KORVALAB_BOARD");
    const std::string note = korva::panel::lab_board_note();
    EXPECT_EQ(note.substr(0, c.note.size()), c.note) << (c.setting ? c.setting : "-") << ": " << note;
    EXPECT_EQ(note.empty(), c.note.empty()) << note;
    window_->set_lab_board_note(QString::fromStdString(note));
    EXPECT_EQ(window_->lab_board_label()->isVisibleTo(window_.get()), !note.empty());
  }
  unsetenv("KORVALAB_BOARD");
}

// Each input's row is labelled with its name, its place on the board in the
// label's tip, and the chip check boxes with the chips' addresses.
TEST_F(PanelTest, TheRowsAndChipsAreLabelledWithTheBoardsNamesAndPlaces) {
  const std::pair<const char*, const char*> rows[] = {
      {"Temp", "chip 0, input 0"}, {"Light", "chip 0, input 1"}, {"R", "chip 0, input 2"},
      {"V", "chip 0, input 3"},    {"Ext1", "chip 1, input 0"},  {"Ext2", "chip 1, input 1"},
      {"Ext3", "chip 1, input 2"}, {"Ext4", "chip 1, input 3"}};
  const auto labels = window_->findChildren<QLabel*>();
  for (int i = 0; i < 8; ++i) {
    const auto [name, place] = rows[i];
    SCOPED_TRACE(name);
    EXPECT_EQ(window_->input_row(i).slider->accessibleName(), QString::fromLatin1(name));
    const auto found = std::find_if(labels.begin(), labels.end(),
                                    [&](QLabel* l) { return l->text() == QString::fromLatin1(name); });
    ASSERT_NE(found, labels.end());
    EXPECT_EQ((*found)->toolTip(), QString::fromLatin1(place));
  }
  QStringList chips;
  for (QCheckBox* box : window_->findChildren<QCheckBox*>())
    if (box->text().startsWith(QStringLiteral("Chip "))) chips << box->text();
  EXPECT_EQ(chips, (QStringList{QStringLiteral("Chip 0 (0x90) present"), QStringLiteral("Chip 1 (0x92) present")}));
}

TEST_F(PanelTest, SliderKeysSetTheInputAndShowCountAndVolts) {
  const SliderCase cases[] = {
      {Input::Temp, Qt::Key_Home, 0, "0.00 V"},
      {Input::Light, Qt::Key_End, 255, "4.98 V"},
      {Input::Ext4, Qt::Key_End, 255, "4.98 V"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.input));
    const auto& row = window_->input_row(static_cast<int>(c.input));
    QTest::keyClick(row.slider, c.key);
    EXPECT_EQ(window_->board().input_setting(c.input), c.count);
    EXPECT_EQ(row.count->text(), QString::number(c.count));
    EXPECT_EQ(row.volts->text(), QString::fromLatin1(c.volts));
  }
  // Mid scale: 128 counts are 2.5 V.
  const auto& v = window_->input_row(static_cast<int>(Input::V));
  v.slider->setValue(128);
  EXPECT_EQ(window_->board().input_setting(Input::V), 128);
  EXPECT_EQ(v.volts->text(), QStringLiteral("2.50 V"));
}

TEST_F(PanelTest, WaveformChoiceReachesTheBoardAndSurvivesASliderMove) {
  struct Case {
    Input input;
    WaveKind kind;
    double period;
    int amplitude;
  };
  const Case cases[] = {
      {Input::Temp, WaveKind::Sine, 20.0, 30},
      {Input::Light, WaveKind::Ramp, 2.5, 100},
      {Input::Ext2, WaveKind::Noise, 1.0, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.input));
    const auto& row = window_->input_row(static_cast<int>(c.input));
    row.wave->setCurrentIndex(static_cast<int>(c.kind));
    row.period->setValue(c.period);
    row.amplitude->setValue(c.amplitude);
    auto wave = window_->board().waveform(c.input);
    EXPECT_EQ(wave.kind, c.kind);
    EXPECT_DOUBLE_EQ(wave.period_s, c.period);
    EXPECT_DOUBLE_EQ(wave.amplitude, c.amplitude);

    // A new centre keeps the input moving.
    QTest::keyClick(row.slider, Qt::Key_PageUp);
    wave = window_->board().waveform(c.input);
    EXPECT_EQ(wave.kind, c.kind);
    EXPECT_DOUBLE_EQ(wave.amplitude, c.amplitude);
    EXPECT_EQ(window_->board().input_setting(c.input), row.slider->value());
  }
  // Back to constant: period and amplitude no longer apply.
  const auto& temp = window_->input_row(0);
  temp.wave->setCurrentIndex(static_cast<int>(WaveKind::Constant));
  EXPECT_EQ(window_->board().waveform(Input::Temp).kind, WaveKind::Constant);
  EXPECT_FALSE(temp.amplitude->isEnabled());
}

TEST_F(PanelTest, WhatAnotherProgramDoesShowsAtTheNextPoll) {
  Board other = Board::attach(888);
  other.set_input(Input::Light, 200);
  other.set_waveform(Input::R, {WaveKind::Sine, 7.0, 12.0});
  other.set_absent(1, true);
  other.set_sda_held_low(true);

  const auto& light = window_->input_row(static_cast<int>(Input::Light));
  EXPECT_NE(light.slider->value(), 200);  // not before the tick
  tick();
  EXPECT_EQ(light.slider->value(), 200);
  EXPECT_EQ(light.count->text(), QStringLiteral("200"));
  EXPECT_EQ(light.volts->text(), QStringLiteral("3.91 V"));
  const auto& r = window_->input_row(static_cast<int>(Input::R));
  EXPECT_EQ(r.wave->currentText(), QStringLiteral("Sine"));
  EXPECT_DOUBLE_EQ(r.period->value(), 7.0);
  EXPECT_EQ(r.amplitude->value(), 12);
  EXPECT_TRUE(window_->presence_switch(0)->isChecked());
  EXPECT_FALSE(window_->presence_switch(1)->isChecked());
  EXPECT_TRUE(window_->sda_hold_switch()->isChecked());
  EXPECT_EQ(window_->lines_label()->text().left(5), QStringLiteral("SDA 0"));

  // Following the board writes nothing back to it.
  EXPECT_EQ(other.waveform(Input::R).kind, WaveKind::Sine);
  EXPECT_EQ(other.input_setting(Input::Light), 200);
}

TEST_F(PanelTest, APatchWireShowsOnItsInputAndHoldsItsControls) {
  Board other = Board::attach(888);
  other.wire(Input::V, {0, 0.25});
  other.wire(Input::Ext1, {1, 0.0});
  tick();
  const auto& v = window_->input_row(static_cast<int>(Input::V));
  EXPECT_EQ(v.wire->text(), QStringLiteral("from Out1, RC 0.25 s"));
  EXPECT_FALSE(v.slider->isEnabled()) << "a wired input reads its wire, not the slider";
  EXPECT_FALSE(v.wave->isEnabled());
  EXPECT_EQ(window_->input_row(static_cast<int>(Input::Ext1)).wire->text(), QStringLiteral("from Out2"));
  EXPECT_TRUE(window_->input_row(static_cast<int>(Input::Light)).wire->text().isEmpty());

  other.unwire(Input::V);
  tick();
  EXPECT_TRUE(v.wire->text().isEmpty());
  EXPECT_TRUE(v.slider->isEnabled());
}

TEST_F(PanelTest, PresenceSwitchesUnplugAndPlugEachConverter) {
  for (int chip = 0; chip < 2; ++chip) {
    SCOPED_TRACE(chip);
    QCheckBox* present = window_->presence_switch(chip);
    ASSERT_TRUE(present->isChecked());
    QTest::mouseClick(present, Qt::LeftButton);
    EXPECT_TRUE(window_->board().absent(chip));
    EXPECT_FALSE(window_->board().absent(1 - chip));
    QTest::mouseClick(present, Qt::LeftButton);
    EXPECT_FALSE(window_->board().absent(chip));
  }
}

TEST_F(PanelTest, OutputMetersAndTransactionsFollowTheBus) {
  Board program = Board::attach(888);
  tick();
  EXPECT_EQ(window_->output_meter(0).state->text(), QStringLiteral("off"));
  const auto before = window_->transactions_label()->text().toULongLong();

  write_output(program, 200);
  ASSERT_EQ(program.output(0), 200);  // the converter took the write
  tick();
  const auto& out1 = window_->output_meter(0);
  EXPECT_EQ(out1.bar->value(), 200);
  EXPECT_EQ(out1.count->text(), QStringLiteral("200"));
  EXPECT_EQ(out1.volts->text(), QStringLiteral("3.91 V"));
  EXPECT_EQ(out1.state->text(), QStringLiteral("on"));
  EXPECT_EQ(window_->output_meter(1).count->text(), QStringLiteral("0"));
  EXPECT_EQ(window_->transactions_label()->text().toULongLong(), before + 1);
}

TEST_F(PanelTest, ResetPutsTheBoardBackToPowerOn) {
  Board fresh_reference = Board::attach(888);
  const int default_temp = fresh_reference.input_setting(Input::Temp);
  window_->input_row(0).slider->setValue(default_temp ^ 1);
  QTest::mouseClick(window_->presence_switch(0), Qt::LeftButton);
  ASSERT_TRUE(window_->board().absent(0));

  QTest::mouseClick(window_->reset_button(), Qt::LeftButton);
  EXPECT_EQ(window_->board().input_setting(Input::Temp), default_temp);
  EXPECT_FALSE(window_->board().absent(0));
  EXPECT_EQ(window_->input_row(0).slider->value(), default_temp);
  EXPECT_TRUE(window_->presence_switch(0)->isChecked());
}

// A program stopped while it holds the board's lock: the panel shows who holds
// it instead of freezing or ending, and its reset makes the board anew.
TEST_F(PanelTest, ABoardHeldByAStoppedProgramIsToldAndResetMakesItAnew) {
  korva::testing::StoppedHolder holder(korva::testing::map_board(888));
  ASSERT_TRUE(holder.stopped());
  tick();
  const QLabel* status = window_->board_status();
  EXPECT_TRUE(status->isVisible());
  const QString says = QStringLiteral("is held by process %1 (sim_panel_test, stopped)").arg(holder.pid());
  EXPECT_TRUE(status->text().contains(says)) << status->text().toStdString();
  QTest::mouseClick(window_->reset_button(), Qt::LeftButton);
  EXPECT_FALSE(status->isVisible()) << status->text().toStdString();
  window_->input_row(1).slider->setValue(42);
  EXPECT_EQ(Board::attach(888).input_setting(Input::Light), 42) << "the panel drives the new board";
}

// Another program writes chip 0's output while the panel records; sigrok's
// decoder must read exactly that write from the file.
TEST_F(PanelTest, RecordedTraceDecodesAsTheBusWrite) {
  const QString vcd = QString::fromStdString((korva::testing::make_temp_folder("trace") / "write.vcd").string());
  QString error;
  ASSERT_TRUE(window_->start_recording(vcd, &error)) << error.toStdString();

  Board program = Board::attach(888);
  write_output(program, 0xC8);
  QMetaObject::invokeMethod(window_->trace_timer(), "timeout", Qt::DirectConnection);
  write_output(program, 0x11);  // after the poll: stopping takes it too
  QTest::mouseClick(window_->record_button(), Qt::LeftButton);

  const std::string decoded = decode_i2c(vcd.toStdString());
  std::vector<std::string> want;
  for (const char* data : {"C8", "11"}) {
    want.insert(want.end(), {"Start", "Address write: 48", "ACK", "Data write: 44", "ACK",
                             std::string("Data write: ") + data, "ACK", "Stop"});
  }
  std::vector<std::string> got;
  std::istringstream lines(decoded);
  for (std::string line; std::getline(lines, line);) {
    // Conditions, bytes and acknowledges; not the single bits or the R/W bit.
    if (line.rfind("i2c-1: ", 0) != 0) continue;
    const std::string what = line.substr(7);
    if (what != "0" && what != "1" && what != "Write") got.push_back(what);
  }
  EXPECT_EQ(got, want) << decoded;
  // Two accesses (read and write of the control register) per line change.
  const auto accesses = 2 * 2 * write_transfer({0x90, 0x44, 0}).size();
  EXPECT_TRUE(window_->trace_status()->text().contains(QStringLiteral("%1 port accesses").arg(accesses)))
      << window_->trace_status()->text().toStdString();
}

TEST_F(PanelTest, AccessesTheBoardNoLongerHoldsAreCountedAsLost) {
  Board& board = window_->board();
  TraceRecorder recorder(board);
  QString error;
  ASSERT_TRUE(recorder.start(QString::fromStdString((korva::testing::isolate() / "busy.vcd").string()), &error));
  const std::size_t extra = 100;
  for (std::size_t i = 0; i < Board::kLineLogSize + extra; ++i) board.port_in(board.port() + 1);
  recorder.poll();
  EXPECT_EQ(recorder.lost(), extra);
  EXPECT_EQ(recorder.accesses(), Board::kLineLogSize);
  board.port_in(board.port() + 1);
  recorder.poll();
  EXPECT_EQ(recorder.lost(), extra);
  EXPECT_EQ(recorder.accesses(), Board::kLineLogSize + 1);
}

TEST_F(PanelTest, RecordButtonTextAndAFileThatCannotBeWritten) {
  QString error;
  const QString bad = QString::fromStdString((korva::testing::isolate() / "no-such-folder" / "t.vcd").string());
  EXPECT_FALSE(window_->start_recording(bad, &error));
  EXPECT_TRUE(error.contains(bad)) << error.toStdString();
  EXPECT_FALSE(window_->recording());
  EXPECT_EQ(window_->record_button()->text(), QStringLiteral("Record trace"));

  const QString good = QString::fromStdString((korva::testing::make_temp_folder("ok") / "t.vcd").string());
  ASSERT_TRUE(window_->start_recording(good, &error));
  EXPECT_EQ(window_->record_button()->text(), QStringLiteral("Stop recording"));
  QTest::mouseClick(window_->record_button(), Qt::LeftButton);  // stops
  EXPECT_FALSE(window_->recording());
  EXPECT_EQ(window_->record_button()->text(), QStringLiteral("Record trace"));
}

// A disk that fills while the panel records (here a file-size limit just past the
// header): the recording stops at the next poll and says the trace is incomplete,
// instead of "Saved".
TEST_F(PanelTest, ATraceThatCannotBeWrittenStopsAndSaysSo) {
  const QString vcd = QString::fromStdString((korva::testing::make_temp_folder("full") / "t.vcd").string());
  QString error;
  ASSERT_TRUE(window_->start_recording(vcd, &error)) << error.toStdString();
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{1024, RLIM_INFINITY};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  Board program = Board::attach(888);
  for (int i = 0; i < 20; ++i) write_output(program, static_cast<std::uint8_t>(i));
  QMetaObject::invokeMethod(window_->trace_timer(), "timeout", Qt::DirectConnection);
  const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
  EXPECT_FALSE(window_->recording());
  EXPECT_EQ(window_->record_button()->text(), QStringLiteral("Record trace"));
  const QString status = window_->trace_status()->text();
  EXPECT_TRUE(status.startsWith(QStringLiteral("Could not write ") + vcd + " (File too large)")) << status.toStdString();
  EXPECT_TRUE(status.contains(QStringLiteral("the trace is incomplete"))) << status.toStdString();
}

}  // namespace
