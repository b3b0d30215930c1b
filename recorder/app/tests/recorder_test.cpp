// The recorder's window with its real widgets, on the virtual board.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMouseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsPolygonItem>
#include <QImage>
#include <QInputDialog>
#include <QLegendMarker>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QLineEdit>
#include <QLineSeries>
#include <QValueAxis>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTranslator>
#include <chrono>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <thread>

#include "acquisition.h"
#include "korva/sim/board.h"
#include "korva/testing/environment.h"
#include "korva/testing/held_syncs.h"
#include "options.h"
#include "run_table.h"
#include "window.h"

namespace korva::recorder {
namespace {

using sim::Board;
using SimInput = sim::Input;
namespace fs = std::filesystem;

// The output of a command, and its exit status.
std::pair<int, std::string> run_command(const std::string& command) {
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {-1, {}};
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Types `name` into a file dialog's name field, as a user does. (selectFile()
// leaves the field alone while it has the keyboard's focus, which the dialog
// gives it a moment after it shows: Save then only opened the folder again, and
// a test waiting inside the dialog waited for ever.)
void type_file_name(QFileDialog* dialog, const QString& name) {
  auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(field, nullptr) << "the file dialog has no name field";
  field->setText(name);
}

// Answers the window's question on closing with Save and its file dialog with
// `file`, every 10 ms while it lives; `asked` counts the questions, and
// `on_question` runs as each one comes.
struct SaveAtClosing {
  explicit SaveAtClosing(const fs::path& file, std::function<void()> on_question = {}) {
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [this, file, on_question] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        ++asked;
        if (on_question) on_question();
        if (QAbstractButton* save = box->button(QMessageBox::Save)) {
          save->click();
        } else {
          ADD_FAILURE() << "asked: " << box->text().toStdString();
          box->reject();
        }
      } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        type_file_name(dialog, QString::fromStdString(file.string()));
        QMetaObject::invokeMethod(dialog, "accept");
      }
    });
    timer.start();
  }
  QTimer timer;
  int asked = 0;
};

class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path& own = korva::testing::isolate();
    // The user's calibrations and the journals, in this test's own world.
    ::setenv("XDG_CONFIG_HOME", (own / "config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (own / "state").c_str(), 1);
    board_ = std::make_unique<Board>(Board::attach(888));
    window_ = std::make_unique<RecorderWindow>();
    window_->show();
  }

  Board& board() { return *board_; }
  RecorderWindow& window() { return *window_; }
  template <class W>
  W* find(const char* name) {
    W* widget = window_->findChild<W*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  void tick_only(std::initializer_list<const char*> names) {
    for (QCheckBox* box : window_->findChildren<QCheckBox*>(QRegularExpression("^tick_"))) box->setChecked(false);
    for (const char* name : names) find<QCheckBox>((std::string("tick_") + name).c_str())->setChecked(true);
  }
  // Clicks Record and waits for the recording to end.
  void record(int timeout_ms = 20000) {
    QSignalSpy finished(window_.get(), &RecorderWindow::recording_finished);
    QTest::mouseClick(find<QPushButton>("record"), Qt::LeftButton);
    ASSERT_TRUE(finished.count() > 0 || finished.wait(timeout_ms)) << "the recording did not end";
    ASSERT_EQ(finished.front().front().toString(), QString()) << "the recording ended with an error";
  }
  // A time run of v, a ramp of 100 counts a second, at `rate` for `seconds`.
  void record_ramp(double rate, double seconds) {
    board().set_waveform(SimInput::V, {sim::WaveKind::Ramp, 1.0, 100.0});
    tick_only({"v"});
    find<QDoubleSpinBox>("rate")->setValue(rate);
    find<QDoubleSpinBox>("seconds")->setValue(seconds);
    record();
  }
  // A sweep of out1 wired straight to v, in steps of 15 counts: 0, 15, ..., 255.
  void record_sweep_into_v() {
    board().wire(SimInput::V, {.chip = 0, .rc_s = 0});
    window().set_mode(RecorderWindow::Mode::Xy);
    tick_only({"v"});
    find<QSpinBox>("sweep_step")->setValue(15);
    find<QDoubleSpinBox>("sweep_settle")->setValue(0.001);
    record();
  }
  void combo(const char* name, int index) { find<QComboBox>(name)->setCurrentIndex(index); }
  // Reads the inputs as the window's timer does, and waits until it shows them.
  void poll() {
    QSignalSpy shown(window_.get(), &RecorderWindow::inputs_shown);
    window_->poll_inputs();
    ASSERT_TRUE(shown.count() > 0 || shown.wait(10000)) << "the inputs were not read";
  }

  std::unique_ptr<Board> board_;
  std::unique_ptr<RecorderWindow> window_;
};

TEST_F(RecorderTest, ATimeRunRecordsTheTickedInputsForItsLength) {
  board().set_input(SimInput::V, 100);
  board().set_input(SimInput::Light, 200);
  tick_only({"v", "light"});
  find<QDoubleSpinBox>("rate")->setValue(200);
  find<QDoubleSpinBox>("seconds")->setValue(0.5);
  record();
  ASSERT_EQ(window().runs().size(), 1u);
  const recorder::Run& run = window().runs()[0];
  EXPECT_EQ(run.signal_ids(), (std::vector<int>{3, 1}));
  ASSERT_GE(run.size(), 20u);
  // The last point of the grid, 0.495 s after the first; times count from the
  // first sample, which a sanitizer on a busy machine may take some ms late, and
  // a late sample keeps its own time. The run's length is its grid's: at most
  // the 100 points of 0.5 s and the last, however late they came.
  EXPECT_GE(run.time(run.size() - 1), 0.47);
  EXPECT_LE(run.size(), 101u);
  for (std::size_t s = 0; s < run.size(); ++s) {
    SCOPED_TRACE(s);
    ASSERT_EQ(int{run.count(s, Column(0))}, 100);
    ASSERT_EQ(int{run.count(s, Column(1))}, 200);
  }
}

TEST_F(RecorderTest, LiveValuesShowEachInputInItsUnit) {
  board().set_input(SimInput::Light, 200);
  board().set_input(SimInput::R, 128);
  poll();
  EXPECT_EQ(find<QLabel>("live_light")->text(), "200");
  window().set_unit(1, Quantity::of(Unit::Volts));
  window().set_unit(2, Quantity::of(Unit::Ohms));
  poll();
  EXPECT_EQ(find<QLabel>("live_light")->text(), "3.906 V");
  EXPECT_EQ(find<QLabel>("live_r")->text(), "1000 Ohm");
  // Kept for the next start: a new window shows the same units.
  RecorderWindow again;
  EXPECT_EQ(again.setup().quantities[2].unit, Unit::Ohms);
}

// An RC low-pass from out1 to the voltage input, out1 stepped at the start, the
// capture triggered as the capacitor charges: the fit finds the time constant.
// A unit chosen while the mode and the rate are being set up changes the unit
// only: the mode and the rate chosen stay as they are, not the set-up last read.
TEST_F(RecorderTest, ChoosingAUnitKeepsTheModeAndTheRateBeingSetUp) {
  find<QDoubleSpinBox>("rate")->setValue(250);
  combo("mode", static_cast<int>(Mode::Trigger));
  QComboBox* unit = find<QComboBox>("unit_light");
  unit->setCurrentIndex(unit->findData(static_cast<int>(Unit::Volts)));
  emit unit->activated(unit->currentIndex());
  EXPECT_EQ(window().setup().quantities[1].unit, Unit::Volts);
  EXPECT_EQ(find<QComboBox>("mode")->currentIndex(), static_cast<int>(Mode::Trigger));
  EXPECT_EQ(find<QDoubleSpinBox>("rate")->value(), 250);
}

TEST_F(RecorderTest, ATriggeredCaptureOfAnRcStepFitsItsTimeConstant) {
  const double tau = 0.05;
  board().set_input(SimInput::V, 0);  // the capacitor starts empty
  board().wire(SimInput::V, {.chip = 0, .rc_s = tau});
  window().set_mode(RecorderWindow::Mode::Trigger);
  tick_only({"v"});
  find<QCheckBox>("step")->setChecked(true);
  find<QSpinBox>("step_value")->setValue(255);
  // The trigger is armed once the samples before it are there (5 ms, longer on
  // a busy machine or under a sanitizer, where the capture misses points): the
  // capacitor passes 200 counts 77 ms after the step, well after that.
  find<QSpinBox>("trigger_level")->setValue(200);
  find<QSpinBox>("trigger_pre")->setValue(10);
  find<QSpinBox>("trigger_count")->setValue(600);
  find<QDoubleSpinBox>("trigger_rate")->setValue(2000);
  record();
  ASSERT_EQ(window().runs().size(), 1u);
  const recorder::Run& run = window().runs()[0];
  ASSERT_GT(run.size(), 500u);
  EXPECT_LT(run.time(0), 0) << "the samples before the trigger";
  const auto trigger = run.range(0, 1).first;
  EXPECT_GE(int{run.count(trigger, Column(0))}, 200);
  EXPECT_LT(int{run.count(trigger - 1, Column(0))}, 200);
  window().set_analysed_signal(3);
  window().graph().select(0, run.time(run.size() - 1));
  window().analyse_exponential();
  ASSERT_TRUE(window().fitted_exponential()) << window().analysis_text().toStdString();
  EXPECT_NEAR(window().fitted_exponential()->tau, tau, 0.05 * tau);
}

// A triggered capture's start is its trigger's moment by the wall clock (the time
// 0 of its samples, which its exports' dates count from), not the moment it was
// armed: here the input crosses the level a second after Record.
TEST_F(RecorderTest, ATriggeredRunStartsAtItsTrigger) {
  board().set_input(SimInput::V, 0);
  window().set_mode(RecorderWindow::Mode::Trigger);
  tick_only({"v"});
  find<QSpinBox>("trigger_level")->setValue(200);
  find<QSpinBox>("trigger_pre")->setValue(10);
  find<QSpinBox>("trigger_count")->setValue(100);
  find<QDoubleSpinBox>("trigger_rate")->setValue(1000);
  QSignalSpy finished(window_.get(), &RecorderWindow::recording_finished);
  QTest::mouseClick(find<QPushButton>("record"), Qt::LeftButton);
  QTest::qWait(1000);
  const QDateTime before = QDateTime::currentDateTimeUtc();
  board().set_input(SimInput::V, 255);
  const QDateTime after = QDateTime::currentDateTimeUtc();
  ASSERT_TRUE(finished.count() > 0 || finished.wait(20000)) << "the capture did not end";
  ASSERT_EQ(window().runs().size(), 1u);
  const QDateTime started =
      QDateTime::fromString(QString::fromStdString(window().runs()[0].started()), Qt::ISODateWithMs);
  ASSERT_TRUE(started.isValid()) << window().runs()[0].started();
  // The trigger sample is taken within a millisecond of the crossing; the block
  // that tells of it comes within a few (a sanitizer's pace allowed for).
  EXPECT_GE(started, before.addMSecs(-300)) << "the run's start is when it was armed";
  EXPECT_LE(started, after.addMSecs(300));
}

// What the summary says of a recording, as the acquisition counts it for the
// window: the grid points every block missed (two holds of the bus by another
// thread, each followed by blocks that missed none before the window takes
// them), and a converter that did not answer in some block, even when the
// blocks after it, taken at the same frame, answer.
TEST_F(RecorderTest, TheAcquisitionCountsEveryBlocksMissedPointsAndASilentConverter) {
  using namespace std::chrono_literals;
  board().set_input(SimInput::V, 100);
  capture::Settings s;
  s.inputs = {3};  // v
  s.rate = 1000;
  s.block = 10;
  s.duration_s = 60;  // ended by stop()
  Acquisition acquisition(s);
  QSignalSpy finished(&acquisition, &Acquisition::finished);
  recorder::Run run("r", {3});
  acquisition.start();
  // Takes the blocks as the window does at each frame until `more` samples came.
  const auto take_more = [&](std::size_t more) {
    const std::size_t until = run.size() + more;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (run.size() < until && std::chrono::steady_clock::now() < deadline) {
      acquisition.take_into(run);
      std::this_thread::sleep_for(5ms);
    }
    EXPECT_GE(run.size(), until) << "the capture did not go on";
  };
  take_more(50);
  EXPECT_FALSE(acquisition.no_answer());
  for (int hold = 0; hold < 2; ++hold) {
    board().take_bus();
    std::this_thread::sleep_for(80ms);
    board().give_bus();
    std::this_thread::sleep_for(100ms);
    take_more(50);
  }
  board().set_absent(0, true);
  std::this_thread::sleep_for(300ms);
  board().set_absent(0, false);
  std::this_thread::sleep_for(300ms);
  const std::size_t before = run.size();
  acquisition.take_into(run);
  bool silent = false;
  for (std::size_t i = before; i < run.size(); ++i) silent = silent || run.count(i, Column(0)) == 255;
  ASSERT_TRUE(silent) << "no sample while the converter was away";
  ASSERT_EQ(run.count(run.size() - 1, Column(0)), 100) << "no block answered after it";
  take_more(50);
  acquisition.stop();
  ASSERT_TRUE(finished.count() > 0 || finished.wait(10000)) << "the capture did not end";
  acquisition.take_into(run);

  // Every grid point from the first sample to the last was taken or missed. A
  // sample's time is when it was taken, a little after its point: the first's
  // and the last's lateness may make the time's count of points a few more.
  const auto points = static_cast<std::uint64_t>(std::llround(run.time(run.size() - 1) * s.rate)) + 1;
  ASSERT_GE(points, run.size() + 100) << "the holds of the bus missed no points";
  EXPECT_GE(acquisition.missed() + run.size() + 3, points);
  EXPECT_TRUE(acquisition.no_answer());
}

TEST_F(RecorderTest, ASweepOfOut1WiredToTheVoltageInputReadsBackWhatItSet) {
  record_sweep_into_v();
  ASSERT_EQ(window().runs().size(), 1u);
  const recorder::Run& run = window().runs()[0];
  EXPECT_EQ(run.signal_ids(), (std::vector<int>{8, 3}));
  ASSERT_EQ(run.size(), 18u);  // 0, 15, ..., 255
  for (std::size_t s = 0; s < run.size(); ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(int{run.count(s, Column(0))}, static_cast<int>(15 * s));
    EXPECT_NEAR(run.count(s, Column(1)), run.count(s, Column(0)), 1);
    // Each step at the time of its own reading, after the step before it (with
    // no settle time they all said 0 s).
    if (s > 0) EXPECT_GT(run.time(s), run.time(s - 1));
  }
  window().set_analysed_signal(3);
  window().analyse_line();
  ASSERT_TRUE(window().fitted_line());
  EXPECT_NEAR(window().fitted_line()->slope, 1.0, 0.01);
}

// After a sweep or a recording that starts with a step, the output's slider and
// volts show what the board's output was left at (they said 0 V), and showing
// it writes nothing: the board keeps the value until the slider is moved.
TEST_F(RecorderTest, TheOutputsShowWhatASweepOrAStepLeftThemAt) {
  board().wire(SimInput::V, {.chip = 0, .rc_s = 0});
  window().set_mode(RecorderWindow::Mode::Xy);
  tick_only({"v"});
  find<QSpinBox>("sweep_to")->setValue(200);
  find<QSpinBox>("sweep_step")->setValue(50);
  find<QDoubleSpinBox>("sweep_settle")->setValue(0.001);
  record();
  ASSERT_EQ(window().runs().size(), 1u);
  EXPECT_EQ(find<QSlider>("slider_out1")->value(), 200);
  EXPECT_NEAR(find<QDoubleSpinBox>("volts_out1")->value(), 200 / kCountsPerVolt, 0.001);
  EXPECT_EQ(find<QSlider>("slider_out2")->value(), 0);

  window().set_mode(RecorderWindow::Mode::Time);
  tick_only({"v"});
  find<QCheckBox>("step")->setChecked(true);
  find<QComboBox>("step_output")->setCurrentIndex(1);
  find<QSpinBox>("step_value")->setValue(77);
  find<QDoubleSpinBox>("seconds")->setValue(0.05);
  QSignalSpy writes(&window(), &RecorderWindow::output_written);
  record();
  ASSERT_EQ(window().runs().size(), 2u);
  EXPECT_EQ(find<QSlider>("slider_out2")->value(), 77);
  EXPECT_EQ(find<QSlider>("slider_out1")->value(), 200);
  QTest::qWait(150);  // longer than a slider's settle: a write would be done
  EXPECT_EQ(writes.count(), 0) << "what the outputs show is not written again";
  EXPECT_EQ(board().output(0), 200);
  EXPECT_EQ(board().output(1), 77);
}

// The longest pause of the window's event loop while `work` runs and until
// `done` says it ended (or 20 s pass), by the beats of a 5 ms timer.
double longest_stall_ms(const std::function<void()>& work, const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0, longest = 0;
  QTimer beat;
  beat.setTimerType(Qt::PreciseTimer);
  QObject::connect(&beat, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
  });
  beat.start(5);
  QTest::qWait(20);
  last = clock.nsecsElapsed();
  longest = 0;
  work();
  QTest::qWaitFor(done, 20000);
  return static_cast<double>(longest) / 1e6;
}

// A program that takes the bus and is stopped (as a debugger stops it), holding
// it until it is killed: its PID, or -1.
pid_t stopped_holder(Board& board) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t holder = ::fork();
  if (holder == 0) {
    board.take_bus();
    const char held = 'h';
    if (::write(ready[1], &held, 1) != 1) ::_exit(1);
    ::raise(SIGSTOP);
    ::_exit(0);
  }
  char held = 0;
  const bool taken = holder > 0 && ::read(ready[0], &held, 1) == 1;
  ::close(ready[0]);
  ::close(ready[1]);
  int status = 0;
  if (taken && ::waitpid(holder, &status, WUNTRACED) == holder && WIFSTOPPED(status)) return holder;
  if (holder > 0) {
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
  }
  return -1;
}

// Another program holds the bus and is stopped (as a debugger stops it): a
// reading of the inputs, an output write and a sweep each wait for the bus on a
// session's thread, and the window's event loop goes on until the bus comes
// free and each has ended. A window that waited for the bus itself would pause
// for the whole hold limit of 2 s; a busy machine or a sanitizer build pauses
// it now and then for a few hundred milliseconds with no bus in it, so the test
// takes a pause of a second or more as the fault. Its figure on a quiet machine
// (14 to 22 ms, against the target of 50 ms) is what the test prints.
TEST_F(RecorderTest, TheWindowGoesOnWhileAStoppedProgramHoldsTheBus) {
  const pid_t holder = stopped_holder(board());
  ASSERT_GT(holder, 0) << "no program took the bus and stopped";

  QSignalSpy shown(&window(), &RecorderWindow::inputs_shown);
  QSignalSpy written(&window(), &RecorderWindow::output_written);
  QSignalSpy swept(&window(), &RecorderWindow::recording_finished);
  const double stall = longest_stall_ms(
      [&] {
        window().poll_inputs();
        QTest::qWait(300);
        find<QSlider>("slider_out1")->setValue(100);  // written 40 ms after the last move
        QTest::qWait(300);
        window().set_mode(RecorderWindow::Mode::Xy);
        tick_only({"v"});
        find<QDoubleSpinBox>("sweep_settle")->setValue(0.001);
        QTest::mouseClick(find<QPushButton>("record"), Qt::LeftButton);
        QTest::qWait(300);
        ::kill(holder, SIGKILL);  // the bus comes free: its lock's owner is gone
      },
      [&] { return shown.count() > 0 && written.count() > 0 && swept.count() > 0; });
  ::waitpid(holder, nullptr, 0);  // not in the watched loop: the end of a process takes a while
  std::printf("the window's longest pause: %.1f ms\n", stall);
  EXPECT_LT(stall, 1000.0) << "the window paused " << stall << " ms: it waited for the bus";
  EXPECT_GT(shown.count(), 0) << "the reading never ended";
  EXPECT_GT(written.count(), 0) << "the write never ended";
  EXPECT_GT(swept.count(), 0) << "the sweep never ended";
}

// A slider moved again while its output's last write still waits for the bus
// (another program holds it) is written once that write has ended: the board
// is left at what the slider shows, not at the value before.
TEST_F(RecorderTest, AnOutputMovedWhileItsWriteWaitsIsWrittenAfterIt) {
  const pid_t holder = stopped_holder(board());
  ASSERT_GT(holder, 0) << "no program took the bus and stopped";
  QSignalSpy written(&window(), &RecorderWindow::output_written);
  find<QSlider>("slider_out1")->setValue(50);
  QTest::qWait(200);  // past the slider's settle: its write waits for the bus
  find<QSlider>("slider_out1")->setValue(150);
  QTest::qWait(200);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return written.count() >= 2; }, 10000)) << written.count() << " written";
  EXPECT_EQ(board().output(0), 150);
}

// The disk holds every sync of the journals and of the session file (a stalled
// USB stick): a run recorded and ended, a run deleted, a save begun, and the
// window closed while the save is held each leave the window's event loop
// turning; the window closes once the file is saved. A window that waited for a
// journal's thread or for the save would pause until the disk let go, 3 s after
// the start; as above, a pause of a second or more is the fault.
TEST_F(RecorderTest, TheWindowGoesOnWhileTheDiskHoldsItsWrites) {
  const fs::path state = std::getenv("XDG_STATE_HOME");
  const fs::path file = state / "lab.korvarec";
  korva::testing::HeldSyncs held(state);
  std::thread letting_go([&] {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    held.release();
  });
  tick_only({"v"});
  find<QDoubleSpinBox>("rate")->setValue(200);
  find<QDoubleSpinBox>("seconds")->setValue(0.4);
  QSignalSpy finished(window_.get(), &RecorderWindow::recording_finished);
  QSignalSpy saved(window_.get(), &RecorderWindow::session_saved);
  qint64 closing_ms = -1;
  const double stall = longest_stall_ms(
      [&] {
        board().set_input(SimInput::V, 100);
        QTest::mouseClick(find<QPushButton>("record"), Qt::LeftButton);
        QTest::qWaitFor([&] { return finished.count() == 1; }, 5000);
        find<QListWidget>("runs")->setCurrentRow(0);
        QTest::mouseClick(find<QPushButton>("delete_run"), Qt::LeftButton);
        board().set_input(SimInput::V, 150);
        QTest::mouseClick(find<QPushButton>("record"), Qt::LeftButton);
        QTest::qWaitFor([&] { return finished.count() == 2; }, 5000);
        window().save_session(QString::fromStdString(file.string()));
        QElapsedTimer closing;
        closing.start();
        window().close();
        closing_ms = closing.elapsed();
      },
      [&] { return saved.count() > 0 && !window().isVisible(); });
  letting_go.join();
  std::printf("the window's longest pause: %.1f ms; close took %lld ms\n", stall,
              static_cast<long long>(closing_ms));
  EXPECT_GT(held.held(), 0) << "the disk held no sync: the test held nothing";
  EXPECT_LT(stall, 1000.0) << "the window paused " << stall << " ms: it waited for the disk";
  EXPECT_LT(closing_ms, 1000) << "closing waited for the save";
  ASSERT_EQ(finished.count(), 2);
  ASSERT_EQ(saved.count(), 1);
  EXPECT_EQ(saved.front().front().toString(), QString());
  EXPECT_FALSE(window().isVisible()) << "the window closes once its save is written";
  ASSERT_EQ(window().runs().size(), 1u) << "the first run deleted";
  ASSERT_FALSE(window().runs()[0].empty());
  EXPECT_EQ(int{window().runs()[0].count(0, Column(0))}, 150) << "the second run kept";
  EXPECT_TRUE(abandoned_journals(journal_folder()).empty()) << "a run deleted or saved leaves no journal";
  RecorderWindow opened;
  ASSERT_TRUE(opened.open_session(QString::fromStdString(file.string())));
  ASSERT_EQ(opened.runs().size(), 1u);
  EXPECT_EQ(opened.runs()[0].size(), window().runs()[0].size());
}

// Closed while its reading of the inputs waits for a bus that a stopped program
// holds, the window stays open and live until the reading has ended (the bus's
// hold limit of 2 s), then closes; its end then waits for nothing. A window that
// closed at once left its end to wait for the reading's thread, as long as the
// bus was held.
TEST_F(RecorderTest, ClosedWhileAReadingWaitsForTheBusItClosesOnceItHasEnded) {
  const pid_t holder = stopped_holder(board());
  ASSERT_GT(holder, 0) << "no program took the bus and stopped";
  window().poll_inputs();
  QTest::qWait(100);
  QElapsedTimer clock;
  clock.start();
  window().close();
  const qint64 closing_ms = clock.elapsed();
  const bool open_after_close = window().isVisible();
  const double stall = longest_stall_ms([] {}, [&] { return !window().isVisible(); });
  // Longer than the live values' period: a closed window reads the inputs no more
  // (a reading it started after its close held its end for the bus's 2 s).
  QTest::qWait(700);
  clock.restart();
  window_.reset();
  const qint64 ending_ms = clock.elapsed();
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  std::printf("close took %lld ms, the window's longest pause %.1f ms, its end %lld ms\n",
              static_cast<long long>(closing_ms), stall, static_cast<long long>(ending_ms));
  EXPECT_TRUE(open_after_close) << "the window closed with its reading still waiting for the bus";
  EXPECT_LT(closing_ms, 1000);
  EXPECT_LT(stall, 1000.0) << "the window paused " << stall << " ms: it waited for the bus";
  EXPECT_LT(ending_ms, 1000) << "the window's end waited for the reading's thread";
}

// Stop in the middle of a sweep's settle time (a minute a step) ends it at
// once, keeping the steps read, and the window was live all along.
TEST_F(RecorderTest, StopEndsASweepInItsSettleTime) {
  board().wire(SimInput::V, {.chip = 0, .rc_s = 0});
  window().set_mode(RecorderWindow::Mode::Xy);
  tick_only({"v"});
  find<QDoubleSpinBox>("sweep_settle")->setValue(60);
  QSignalSpy finished(&window(), &RecorderWindow::recording_finished);
  QTest::mouseClick(find<QPushButton>("record"), Qt::LeftButton);
  ASSERT_TRUE(window().recording()) << "the sweep is a recording the window goes on beside";
  QTest::qWait(200);
  QElapsedTimer stopping;
  stopping.start();
  QTest::mouseClick(find<QPushButton>("record"), Qt::LeftButton);  // now Stop
  ASSERT_TRUE(finished.count() > 0 || finished.wait(5000)) << "Stop did not end the sweep";
  const qint64 ms = stopping.elapsed();
  std::printf("a sweep ended %lld ms after Stop\n", static_cast<long long>(ms));
  EXPECT_LT(ms, 1000) << "the sweep waited for its settle time";
  EXPECT_EQ(finished.front().front().toString(), QString());
  EXPECT_FALSE(window().recording());
  ASSERT_EQ(window().runs().size(), 1u);
  EXPECT_EQ(window().runs()[0].signal_ids(), (std::vector<int>{8, 3}));
  EXPECT_EQ(window().runs()[0].size(), 0u) << "stopped in its first step's settle time";
}

TEST_F(RecorderTest, EveryExportReadsBack) {
  board().set_input(SimInput::V, 128);
  board().set_input(SimInput::Light, 51);
  tick_only({"v", "light"});
  window().set_unit(3, Quantity::of(Unit::Volts));
  find<QDoubleSpinBox>("rate")->setValue(50);
  find<QDoubleSpinBox>("seconds")->setValue(0.2);
  record();
  const fs::path folder = korva::testing::make_temp_folder("export");
  for (const char* name : {"run.csv", "runs.xlsx", "graph.png", "graph.svg"}) {
    SCOPED_TRACE(name);
    EXPECT_NO_THROW(window().export_to(QString::fromStdString((folder / name).string())));
  }
  const std::string script = (folder / "read.py").string();
  std::ofstream(script) << "import csv, openpyxl, sys\n"
                           "rows = list(csv.reader(open(sys.argv[1], newline='')))\n"
                           "print(rows[0], len(rows) - 1, rows[1][1:])\n"
                           "sheet = openpyxl.load_workbook(sys.argv[2]).active\n"
                           "cells = [c.value for c in next(sheet.iter_rows(min_row=2, max_row=2))]\n"
                           "print(type(cells[0]).__name__, [isinstance(v, (int, float)) for v in cells[1:]], cells[2:])\n";
  const auto [status, out] = run_command(std::string(KORVA_PYTHON) + " " + script + " " + (folder / "run.csv").string() +
                                         " " + (folder / "runs.xlsx").string());
  ASSERT_EQ(status, 0) << out;
  const std::size_t rows = window().runs()[0].size();
  EXPECT_EQ(out, "['t_s', 'v', 'light', 'v_V'] " + std::to_string(rows) +
                     " ['128', '51', '2.5']\n"
                     "datetime [True, True, True, True] [128, 51, 2.5]\n");
  // The run's start, in every export: the decimal-comma table's first column, the
  // picture's creation time, the drawing's description.
  const std::string& started = window().runs()[0].started();
  ASSERT_TRUE(is_start_text(started)) << started;
  EXPECT_NO_THROW(window().export_to(QString::fromStdString((folder / "comma.csv").string()),
                                     FileActions::Table::DecimalComma));
  std::ifstream comma(folder / "comma.csv");
  std::string header, first;
  std::getline(comma, header);
  std::getline(comma, first);
  EXPECT_EQ(header, "time;t_s;v;light;v_V");
  EXPECT_EQ(first.substr(0, 23), started.substr(0, 23)) << first;  // the date and time, to the millisecond
  EXPECT_EQ(first.substr(23), ";\"0,000000\";128;51;\"2,5\"");
  const QImage png(QString::fromStdString((folder / "graph.png").string()));
  EXPECT_EQ(png.size(), window().graph().size() * window().graph().devicePixelRatio());
  EXPECT_EQ(png.text("Creation Time").toStdString(), started);
  EXPECT_EQ(png.text("Description").toStdString(), "Run 1 started " + started);
  const QSvgRenderer svg(QString::fromStdString((folder / "graph.svg").string()));
  ASSERT_TRUE(svg.isValid());
  EXPECT_EQ(svg.viewBox().size(), window().graph().size());
  std::ifstream drawing(folder / "graph.svg");
  const std::string svg_text((std::istreambuf_iterator<char>(drawing)), std::istreambuf_iterator<char>());
  EXPECT_NE(svg_text.find("<desc>Run 1 started " + started + "</desc>"), std::string::npos);
  EXPECT_THROW(window().export_to(QString::fromStdString((folder / "run.txt").string())), std::runtime_error);

  // The table and the graph on the clipboard, as the File menu's two copies put them.
  QMenu* file = window().menuBar()->actions().front()->menu();
  for (QAction* action : file->actions()) {
    if (action->text() == "Copy &graph") action->trigger();
  }
  EXPECT_FALSE(QApplication::clipboard()->image().isNull());
  QApplication::clipboard()->clear();
  for (QAction* action : file->actions()) {
    if (action->text() == "Copy &table") action->trigger();
  }
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("t_s\tv\tlight\tv_V\n0.000000\t128\t51\t2.5\n"))
      << QApplication::clipboard()->text().left(80).toStdString();
}

// A drag across the graph selects the range the analysis takes.
TEST_F(RecorderTest, ADragAcrossTheGraphSelectsTheRangeAnalysed) {
  board().set_waveform(SimInput::V, {sim::WaveKind::Ramp, 1.0, 100.0});
  tick_only({"v"});
  find<QDoubleSpinBox>("rate")->setValue(100);
  find<QDoubleSpinBox>("seconds")->setValue(1);
  record();
  QTest::qWait(100);  // a frame draws the run
  Graph& graph = window().graph();
  const QRectF area = graph.chart()->plotArea();
  const QPoint from(static_cast<int>(area.left() + area.width() * 0.25), static_cast<int>(area.center().y()));
  const QPoint to(static_cast<int>(area.left() + area.width() * 0.5), static_cast<int>(area.center().y()));
  QTest::mousePress(graph.viewport(), Qt::LeftButton, {}, from);
  QMouseEvent move(QEvent::MouseMove, QPointF(to), graph.viewport()->mapToGlobal(QPointF(to)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(graph.viewport(), &move);
  QTest::mouseRelease(graph.viewport(), Qt::LeftButton, {}, to);
  const auto range = graph.selection();
  ASSERT_TRUE(range);
  const double length = window().runs()[0].time(window().runs()[0].size() - 1);
  EXPECT_NEAR(range->first, 0.25 * length, 0.05);
  EXPECT_NEAR(range->second, 0.5 * length, 0.05);
  window().set_analysed_signal(3);
  window().analyse_statistics();
  const auto [first, last] = window().runs()[0].range(range->first, range->second);
  EXPECT_GT(last - first, 10u);
  EXPECT_TRUE(window().analysis_text().contains(QString(": n = %1,").arg(last - first)))
      << window().analysis_text().toStdString();
}

TEST_F(RecorderTest, ASavedSessionOpensWithItsRunsAndSetUp) {
  board().set_input(SimInput::Temp, 77);
  tick_only({"temp"});
  window().set_unit(0, Quantity::calibrated({.name = "Temperature", .unit = "\u00b0C", .count_a = 40,
                                             .value_a = 20, .count_b = 90, .value_b = 60}));
  find<QDoubleSpinBox>("seconds")->setValue(0.3);
  record();
  const QString path = QString::fromStdString((korva::testing::make_temp_folder("s") / "lab.korvarec").string());
  QSignalSpy saved(window_.get(), &RecorderWindow::session_saved);
  window().save_session(path);
  ASSERT_TRUE(saved.wait(20000));
  EXPECT_EQ(saved.front().front().toString(), QString());
  EXPECT_TRUE(window().windowTitle().contains("lab.korvarec"));
  EXPECT_TRUE(abandoned_journals(journal_folder()).empty()) << "a saved run needs no journal";
  RecorderWindow opened;
  opened.open_session(path);
  ASSERT_EQ(opened.runs().size(), 1u);
  EXPECT_EQ(opened.runs()[0].size(), window().runs()[0].size());
  EXPECT_EQ(int{opened.runs()[0].count(0, Column(0))}, 77);
  EXPECT_EQ(opened.setup().quantities[0].symbol(), "\u00b0C");
}

// Closed while recording, the window stops the recording and waits for its end
// without pausing, then asks whether to save: saved, the file holds the whole run
// (its samples up to the end, not those of the moment Close was clicked), no
// journal is left, and the window closes. The window stays open until then.
TEST_F(RecorderTest, ClosedWhileRecordingItSavesTheWholeRunThenCloses) {
  board().set_input(SimInput::V, 77);
  tick_only({"v"});
  find<QDoubleSpinBox>("rate")->setValue(200);
  QSignalSpy finished(window_.get(), &RecorderWindow::recording_finished);
  QTest::mouseClick(find<QPushButton>("record"), Qt::LeftButton);
  ASSERT_TRUE(window().recording());
  QTest::qWait(300);
  const fs::path file = korva::testing::make_temp_folder("closed") / "lab.korvarec";
  int ended_when_asked = -1;
  SaveAtClosing answer(file, [&] {
    if (ended_when_asked < 0) ended_when_asked = static_cast<int>(finished.count());
  });
  window().close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window().isVisible(); }, 20000)) << "the window did not close";
  EXPECT_EQ(answer.asked, 1) << "asked once whether to save";
  EXPECT_EQ(ended_when_asked, 1) << "asked once the recording had ended";
  ASSERT_EQ(window().runs().size(), 1u);
  EXPECT_GE(window().runs()[0].size(), 20u);
  EXPECT_FALSE(window().experiment().dirty());
  EXPECT_TRUE(abandoned_journals(journal_folder()).empty()) << "a saved run needs no journal";
  RecorderWindow opened;
  ASSERT_TRUE(opened.open_session(QString::fromStdString(file.string())));
  ASSERT_EQ(opened.runs().size(), 1u);
  EXPECT_EQ(opened.runs()[0].size(), window().runs()[0].size()) << "the run is saved to its end";
}

// The question at closing: Cancel keeps the window and its runs, unsaved;
// Discard closes it, leaving no journal to offer the runs back.
TEST_F(RecorderTest, TheQuestionAtClosingKeepsTheWindowAtCancel) {
  board().set_input(SimInput::V, 77);
  tick_only({"v"});
  find<QDoubleSpinBox>("rate")->setValue(50);
  find<QDoubleSpinBox>("seconds")->setValue(0.1);
  record();
  for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Discard}) {
    SCOPED_TRACE(answer == QMessageBox::Cancel ? "Cancel" : "Discard");
    int asked = 0;
    QTimer clicker;
    clicker.setInterval(10);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        ++asked;
        if (QAbstractButton* button = box->button(answer)) {
          button->click();
        } else {
          ADD_FAILURE() << "asked: " << box->text().toStdString();
          box->reject();
        }
      }
    });
    clicker.start();
    window().close();
    QTest::qWait(100);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(window().runs().size(), 1u);
    if (answer == QMessageBox::Cancel) {
      EXPECT_TRUE(window().isVisible()) << "the window closed";
      EXPECT_TRUE(window().experiment().dirty());
      EXPECT_TRUE(window().experiment().journalled(0));
    } else {
      EXPECT_FALSE(window().isVisible()) << "the window stayed";
      EXPECT_TRUE(abandoned_journals(journal_folder()).empty());
    }
  }
}

// Save at the question on closing, a name typed without its extension: the
// session is saved as NAME.korvarec, opens again with its run, and the window
// closes.
TEST_F(RecorderTest, SavedAtTheQuestionOnClosingANameWithoutItsExtensionGetsIt) {
  board().set_input(SimInput::V, 77);
  tick_only({"v"});
  find<QDoubleSpinBox>("rate")->setValue(50);
  find<QDoubleSpinBox>("seconds")->setValue(0.1);
  record();
  const fs::path folder = korva::testing::make_temp_folder("typed");
  const SaveAtClosing answer(folder / "lab");
  window().close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window().isVisible(); }, 10000)) << "the window did not close";
  EXPECT_FALSE(fs::exists(folder / "lab"));
  RecorderWindow opened;
  ASSERT_TRUE(opened.open_session(QString::fromStdString((folder / "lab.korvarec").string())));
  EXPECT_EQ(opened.runs().size(), 1u);
}

// A session keeps what the lesson set and showed: the sweep's and the trigger's
// settings come back into their widgets, and the fits shown are drawn again on
// their run, signal and range, their numbers worked out anew from the samples
// (an RC charge of time constant 0.5 s fitted from 0.5 s to 2.5 s). A change of
// a setting and a fit cleared by a change of mode are what the next save keeps.
TEST_F(RecorderTest, ASessionKeepsTheFitsAndTheSweepAndTriggerSettings) {
  Session lesson;
  lesson.setup.inputs = {3};
  lesson.setup.sweep = {.output = kSignalCount - 1, .from = 20, .to = 200, .step = 4, .settle_s = 0.25};
  lesson.setup.trigger = {.input = 1, .level = 60, .rising = false, .before = 40, .count = 500, .rate = 250,
                          .timeout_s = 3};
  lesson.runs.emplace_back("RC", std::vector<int>{3});
  recorder::Run& rc = lesson.runs.back();
  for (int k = 0; k <= 300; ++k) {
    const double t = k * 0.01;
    const auto count = static_cast<std::uint8_t>(std::lround(250 - 240 * std::exp(-t / 0.5)));
    rc.append(t, std::span(&count, 1));
  }
  lesson.analyses.fits = {{.fit = "exponential", .run = 0, .signal = 3, .against = {}, .range = std::pair(0.5, 2.5)},
                          {.fit = "line", .run = 0, .signal = 3, .against = {}, .range = std::pair(2.0, 3.0)}};
  const fs::path folder = korva::testing::make_temp_folder("lesson");
  std::ofstream(folder / "rc.korvarec", std::ios::binary) << session_bytes(lesson);
  ASSERT_TRUE(window().open_session(QString::fromStdString((folder / "rc.korvarec").string())));

  EXPECT_EQ(find<QComboBox>("sweep_output")->currentIndex(), 1);
  EXPECT_EQ(find<QSpinBox>("sweep_from")->value(), 20);
  EXPECT_EQ(find<QSpinBox>("sweep_to")->value(), 200);
  EXPECT_EQ(find<QSpinBox>("sweep_step")->value(), 4);
  EXPECT_EQ(find<QDoubleSpinBox>("sweep_settle")->value(), 0.25);
  EXPECT_EQ(find<QComboBox>("trigger_input")->currentIndex(), 1);
  EXPECT_EQ(find<QSpinBox>("trigger_level")->value(), 60);
  EXPECT_EQ(find<QComboBox>("trigger_edge")->currentIndex(), 1);
  EXPECT_EQ(find<QSpinBox>("trigger_pre")->value(), 40);
  EXPECT_EQ(find<QSpinBox>("trigger_count")->value(), 500);
  EXPECT_EQ(find<QDoubleSpinBox>("trigger_rate")->value(), 250);
  EXPECT_EQ(find<QDoubleSpinBox>("trigger_timeout")->value(), 3);

  ASSERT_TRUE(window().fitted_exponential().has_value()) << window().analysis_text().toStdString();
  EXPECT_NEAR(window().fitted_exponential()->tau, 0.5, 0.01);
  EXPECT_NEAR(window().fitted_exponential()->asymptote, 250, 1);
  EXPECT_DOUBLE_EQ(window().fitted_exponential()->x0, 0.5) << "fitted over its range, not the whole run";
  ASSERT_TRUE(window().fitted_line().has_value());
  EXPECT_LT(window().fitted_line()->slope, 20) << "the flat end of the charge, from 2 s";
  EXPECT_TRUE(window().analysis_text().startsWith("RC: ")) << window().analysis_text().toStdString();

  const auto save_and_read = [&](const char* name) {
    QSignalSpy saved(window_.get(), &RecorderWindow::session_saved);
    window().save_session(QString::fromStdString((folder / name).string()));
    EXPECT_TRUE(saved.wait(20000));
    return read_session_file(folder / name);
  };
  find<QSpinBox>("trigger_level")->setValue(99);
  const Session again = save_and_read("again.korvarec");
  EXPECT_EQ(again.analyses.fits, lesson.analyses.fits);
  SweepSettings sweep = lesson.setup.sweep;
  EXPECT_EQ(again.setup.sweep, sweep);
  TriggerSettings trigger = lesson.setup.trigger;
  trigger.level = 99;
  EXPECT_EQ(again.setup.trigger, trigger);

  window().set_mode(Mode::Xy);  // the time graph's fits go
  EXPECT_TRUE(save_and_read("xy.korvarec").analyses.fits.empty());
}

// Export asks where with a name made from the run and its start, in safe
// characters; a bare name typed is given the chosen filter's extension, and the
// decimal-comma table is written for it.
TEST_F(RecorderTest, TheExportDialogSuggestsANameAndAddsTheExtension) {
  board().set_input(SimInput::V, 128);
  tick_only({"v"});
  find<QDoubleSpinBox>("rate")->setValue(50);
  find<QDoubleSpinBox>("seconds")->setValue(0.1);
  record();
  const fs::path folder = korva::testing::make_temp_folder("dialog");
  QString suggested;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr) << "no dialog asked where";
    ASSERT_FALSE(dialog->selectedFiles().isEmpty());
    suggested = QFileInfo(dialog->selectedFiles().front()).fileName();
    dialog->setDirectory(QString::fromStdString(folder.string()));
    type_file_name(dialog, "lesson");  // without an extension
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept(), as the Save button does
  });
  // An error told in a box is taken down, and what it said kept.
  QString told;
  QTimer boxes;
  QObject::connect(&boxes, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      told = box->text();
      box->accept();
    }
  });
  boxes.start(10);
  QAction* action = window_->findChild<QAction*>("export_csv_comma");
  ASSERT_NE(action, nullptr);
  action->trigger();
  EXPECT_EQ(told.toStdString(), "");
  EXPECT_EQ(suggested.toStdString(), suggested_file_name(window().runs()[0], "csv"));
  EXPECT_TRUE(suggested.startsWith("Run_1_20")) << suggested.toStdString();
  ASSERT_TRUE(fs::exists(folder / "lesson.csv")) << "no lesson.csv";
  EXPECT_FALSE(fs::exists(folder / "lesson"));
  std::ifstream table(folder / "lesson.csv");
  std::string header;
  std::getline(table, header);
  EXPECT_EQ(header, "time;t_s;v");
}

// A long run's save is written on a thread of its own: the window goes on
// handling its events (its frames, the user's clicks) until the file is there,
// and a second save meanwhile is refused, not run over the first.
TEST_F(RecorderTest, SavingALongRunLeavesTheWindowLive) {
  Session session;
  session.setup.inputs = {3, 1};
  session.runs.emplace_back("Long", std::vector<int>{3, 1});
  recorder::Run& run = session.runs.back();
  const std::size_t samples = 3'000'000;
  run.reserve(samples);
  for (std::size_t s = 0; s < samples; ++s) {
    const std::uint8_t row[] = {static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(s >> 8)};
    run.append(static_cast<double>(s) / 1000, row);
  }
  const fs::path folder = korva::testing::make_temp_folder("long");
  std::ofstream(folder / "long.korvarec", std::ios::binary) << session_bytes(session);
  session = {};
  ASSERT_TRUE(window().open_session(QString::fromStdString((folder / "long.korvarec").string())));
  QSignalSpy saved(window_.get(), &RecorderWindow::session_saved);
  window().save_session(QString::fromStdString((folder / "again.korvarec").string()));
  ASSERT_TRUE(window().saving());
  // Events handled while the file is written: a timer's ticks, and a second save.
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(1);
  QString refused;
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&refused] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        refused = box->text();
        box->accept();
      }
    });
    window().save_session(QString::fromStdString((folder / "third.korvarec").string()));
  });
  ASSERT_TRUE(saved.wait(60000)) << "the save did not end";
  EXPECT_EQ(saved.front().front().toString(), QString());
  EXPECT_GT(ticks, 0) << "the window was held while the file was written";
  EXPECT_EQ(refused, "A session is being saved: save again once it is.");
  EXPECT_FALSE(fs::exists(folder / "third.korvarec"));
  const Session again = read_session_file(folder / "again.korvarec");
  ASSERT_EQ(again.runs.size(), 1u);
  ASSERT_EQ(again.runs[0].size(), samples);
  EXPECT_EQ(int{again.runs[0].count(samples - 1, Column(1))}, static_cast<int>(((samples - 1) >> 8) & 0xFF));
  EXPECT_TRUE(window().windowTitle().contains("again.korvarec"));
}

// The recorder as a program on the virtual board, offscreen, with these arguments.
pid_t start_recorder(std::vector<const char*> args) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("LD_LIBRARY_PATH", KORVA_VIRTUAL_IO_DIR, 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    args.insert(args.begin(), "recorder");
    args.push_back(nullptr);
    ::execv(KORVA_RECORDER, const_cast<char* const*>(args.data()));
    ::_exit(127);
  }
  return child;
}

// The lines of the journals in the journal folder: two for a run's head, then one
// a sample.
std::size_t journal_lines() {
  std::size_t lines = 0;
  std::error_code e;
  for (const auto& entry : fs::directory_iterator(journal_folder(), e)) {
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) ++lines;
  }
  return lines;
}

// Kills the recorder `child`, then takes back its run as the next start offers it.
std::vector<recorder::Run> kill_and_take_back(pid_t child) {
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the recorder ended on its own, status " << WEXITSTATUS(status);
  RecorderWindow next;
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box != nullptr) box->button(QMessageBox::Yes)->click();
  });
  next.take_back_abandoned_runs();
  std::vector<recorder::Run> runs;
  for (const recorder::Run* run : next.experiment().runs()) runs.push_back(*run);
  return runs;
}

// The recorder as a program: killed in the middle of a run, its next start
// offers the run back.
TEST_F(RecorderTest, TheJournalGivesTheRunBackAfterTheProgramIsKilled) {
  board().set_input(SimInput::V, 42);
  const pid_t child = start_recorder({"--inputs", "v", "--rate", "100", "--seconds", "600", "--quit"});
  ASSERT_GE(child, 0);
  // Until the journal holds a second of samples, at most 30 s.
  std::size_t lines = 0;
  for (int i = 0; i < 300 && lines < 102; ++i) {
    QTest::qWait(100);
    lines = journal_lines();
  }
  const std::vector<recorder::Run> runs = kill_and_take_back(child);
  ASSERT_GE(lines, 102u) << "no journal of a second's samples";
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_GE(runs[0].size(), 100u);
  EXPECT_EQ(int{runs[0].count(0, Column(0))}, 42);
}

// A slow run (one sample every 5 s) killed before its second sample: the first is
// on the disk within a second of its coming, not only when the next one comes.
TEST_F(RecorderTest, ASlowRunsFirstSampleIsJournalledBeforeTheNextComes) {
  board().set_input(SimInput::V, 43);
  const pid_t child = start_recorder({"--inputs", "v", "--rate", "0.2", "--seconds", "600", "--quit"});
  ASSERT_GE(child, 0);
  // From the journal's making (the run's start, and its first sample) until its
  // first sample is there, for at most 4.3 s, when the second is still 0.7 s away.
  for (int i = 0; i < 300 && journal_lines() < 2; ++i) QTest::qWait(20);
  ASSERT_GE(journal_lines(), 2u) << "no journal";
  QElapsedTimer since;
  since.start();
  while (journal_lines() < 3 && since.elapsed() < 4300) QTest::qWait(20);
  const std::vector<recorder::Run> runs = kill_and_take_back(child);
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_EQ(runs[0].size(), 1u) << "the first sample was not journalled";
  EXPECT_EQ(int{runs[0].count(0, Column(0))}, 43);
}

// How the recorder program ended: its status (-1 when it was still running at
// the time limit and was killed), and what it wrote.
struct Ended {
  int status = -1;
  std::string out, err;
};

// The recorder program run on this test's board as a command line runs it,
// offscreen (or, not `offscreen`, as on a terminal with no display at all);
// `meanwhile` is called with its pid while it runs.
Ended run_recorder(const std::vector<std::string>& args, const std::function<void(pid_t)>& meanwhile = {},
                   std::chrono::seconds limit = std::chrono::seconds(30), bool offscreen = true) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view v(*e);
    if (!v.starts_with("LD_LIBRARY_PATH=") && !v.starts_with("QT_QPA_PLATFORM=") && !v.starts_with("DISPLAY=") &&
        !v.starts_with("WAYLAND_DISPLAY=")) {
      env.emplace_back(v);
    }
  }
  env.emplace_back("LD_LIBRARY_PATH=" KORVA_VIRTUAL_IO_DIR);
  if (offscreen) env.emplace_back("QT_QPA_PLATFORM=offscreen");
  std::vector<std::string> words{KORVA_RECORDER};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (std::string& w : words) argv.push_back(w.data());
  for (std::string& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  if (meanwhile) meanwhile(child);
  Ended ended;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[2] = {&ended.out, &ended.err};
  bool killed = false;
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(child, SIGKILL);
      killed = true;
      break;
    }
    if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[k]->append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(fds[k].fd);
        fds[k].fd = -1;
      }
    }
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) ::close(fd.fd);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!killed && WIFEXITED(status)) ended.status = WEXITSTATUS(status);
  return ended;
}

// A command line whose capture the capture library refuses (two chips' inputs at
// the bus's pace) says why and ends with status 1, instead of leaving a window
// open that no one asked for.
TEST_F(RecorderTest, AQuitRunWhoseCaptureIsRefusedEndsWithStatus1) {
  const Ended ended = run_recorder({"--inputs", "v,ext1", "--rate", "max", "--seconds", "1", "--quit"}, {},
                                   std::chrono::seconds(20));
  EXPECT_EQ(ended.status, 1) << "(-1: still open after 20 s)\n" << ended.err;
  EXPECT_NE(ended.err.find("recorder: "), std::string::npos) << ended.err;
  EXPECT_EQ(journal_lines(), 0u) << "a refused capture leaves no journal";
}

// A command line's run that falls behind its grid (here stopped for half a
// second) says how many points it missed on standard error, as korvactl capture
// does, and still ends well.
TEST_F(RecorderTest, AQuitRunTellsTheGridPointsItMissedOnStandardError) {
  const Ended ended =
      run_recorder({"--inputs", "v", "--rate", "100", "--seconds", "3", "--quit"}, [](pid_t recorder) {
        // Stopped once the capture runs: its journal holds a fifth of a second.
        for (int i = 0; i < 400 && journal_lines() < 22; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::kill(recorder, SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ::kill(recorder, SIGCONT);
      });
  ASSERT_EQ(ended.status, 0) << ended.err;
  // "recorder: grid points missed: N (the capture could not keep up at 100 samples a second)"
  const std::string said = "recorder: grid points missed: ";
  const std::size_t at = ended.err.find(said);
  ASSERT_NE(at, std::string::npos) << ended.err;
  std::size_t digits = 0;
  const unsigned long missed = std::stoul(ended.err.substr(at + said.size()), &digits);
  const std::string why = " (the capture could not keep up at 100 samples a second)\n";
  EXPECT_EQ(ended.err.substr(at + said.size() + digits, why.size()), why) << ended.err;
  EXPECT_GE(missed, 40u) << "half a second at 100 a second, missed";
}

TEST(RecorderCommandLine, HelpNamesTheCommandThatOpensTheRecorder) {
  const auto result = read_command_line({"recorder", "--help"});
  const auto* help = std::get_if<Refusal>(&result);
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->answer);
  EXPECT_TRUE(help->message.startsWith("Usage: korvalab recorder [options] [SESSION]\n"))
      << help->message.toStdString();
  EXPECT_TRUE(help->message.contains("--inputs")) << help->message.toStdString();
}

TEST_F(RecorderTest, TheCommandLineRecordsExportsAndQuits) {
  const fs::path csv = korva::testing::make_temp_folder("cli") / "run.csv";
  const auto [status, out] =
      run_command(std::string(KORVA_LAUNCHER) + " --virtual --no-panel recorder --inputs v,light --rate 100 "
                  "--seconds 2 --export " + csv.string() + " --quit");
  ASSERT_EQ(status, 0) << out;
  std::ifstream in(csv);
  std::string header;
  std::getline(in, header);
  EXPECT_EQ(header, "t_s,v,light");
  std::size_t rows = 0;
  for (std::string line; std::getline(in, line);) ++rows;
  EXPECT_GE(rows, 150u);
  EXPECT_LE(rows, 202u);

  // With --decimal-comma, the table for a spreadsheet that writes 2,5.
  const fs::path comma = csv.parent_path() / "comma.csv";
  const auto [comma_status, comma_out] =
      run_command(std::string(KORVA_LAUNCHER) + " --virtual --no-panel recorder --inputs v,light --rate 100 "
                  "--seconds 0.2 --export " + comma.string() + " --decimal-comma --quit");
  ASSERT_EQ(comma_status, 0) << comma_out;
  std::ifstream comma_in(comma);
  std::getline(comma_in, header);
  EXPECT_EQ(header, "time;t_s;v;light");
  std::string first;
  std::getline(comma_in, first);
  EXPECT_NE(first.find(";\"0,000000\";"), std::string::npos) << first;
}

// The help and the version are answered on a terminal with no display, as the
// command line's own answers, not a window's.
TEST(RecorderCommandLine, HelpAndVersionNeedNoDisplay) {
  korva::testing::isolate();
  const std::pair<const char*, const char*> rows[] = {{"--help", "korvalab recorder ["}, {"--version", "recorder 1."}};
  for (const auto& [option, says] : rows) {
    SCOPED_TRACE(option);
    const Ended ended = run_recorder({option}, {}, std::chrono::seconds(20), false);
    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_NE(ended.out.find(says), std::string::npos) << ended.out;
  }
}

// A session that cannot be opened, named with --quit: the reason on standard
// error and status 1 at once, never a box no one can click, a wait in open() for a
// pipe's writer, or a read without end.
TEST_F(RecorderTest, TheCommandLineToldOfABadSessionEndsWithStatus1) {
  const fs::path folder = korva::testing::make_temp_folder("bad");
  ASSERT_EQ(::mkfifo((folder / "pipe.korvarec").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", folder / "zero.korvarec");
  std::ofstream(folder / "text.korvarec") << "t_s,v\n0.0,1\n";
  struct Row {
    const char* name;
    const char* says;
  };
  const Row rows[] = {
      {"pipe.korvarec", "it is a named pipe, not a session file"},
      {"zero.korvarec", "it is a device, not a session file"},
      {"text.korvarec", "not a recorder session: not JSON"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The time limit only ends a recorder that waits, so that this test fails
    // instead of waiting with it.
    const auto [status, out] = run_command(std::string("QT_QPA_PLATFORM=offscreen LD_LIBRARY_PATH=") +
                                           KORVA_VIRTUAL_IO_DIR + " timeout 30 " + KORVA_RECORDER +
                                           " --inputs v --seconds 1 --quit " + (folder / row.name).string());
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find(std::string("recorder: ") + (folder / row.name).string() + " cannot be opened: " + row.says),
              std::string::npos)
        << out;
  }
  // In the window, the same is told in a box.
  QString told;
  QTimer::singleShot(0, [&told] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      told = box->text();
      box->accept();
    }
  });
  EXPECT_FALSE(window().open_session(QString::fromStdString((folder / "pipe.korvarec").string())));
  EXPECT_TRUE(told.endsWith("cannot be opened: it is a named pipe, not a session file")) << told.toStdString();
}

// A session of many runs opens with its run list whole and the graph drawing the
// latest runs' traces (a chart of thousands of lines took minutes to make), and
// says that it does.
TEST_F(RecorderTest, ASessionOfManyRunsDrawsTheLatestRunsTraces) {
  Session session;
  session.setup.inputs = {3, 1};
  for (int r = 1; r <= 300; ++r) {
    session.runs.emplace_back("Run " + std::to_string(r), std::vector<int>{3, 1});
    const std::uint8_t a[] = {100, 200}, b[] = {101, 199};
    session.runs.back().append(0, a);
    session.runs.back().append(0.1, b);
  }
  const fs::path file = korva::testing::make_temp_folder("many") / "many.korvarec";
  std::ofstream(file, std::ios::binary) << session_bytes(session);
  ASSERT_TRUE(window().open_session(QString::fromStdString(file.string())));
  QTest::qWait(100);  // a frame draws the runs
  EXPECT_EQ(find<QListWidget>("runs")->count(), 300);
  const auto drawn = window().graph().chart()->series();
  ASSERT_EQ(drawn.size(), 256);  // 128 runs of two inputs
  EXPECT_EQ(drawn.front()->name(), "Run 173: v (counts)");
  EXPECT_EQ(drawn.back()->name(), "Run 300: light (counts)");
  EXPECT_EQ(window().statusBar()->currentMessage(),
            "The graph shows the last 256 of 600 traces: untick runs to choose which.");
}

TEST(RecorderCommandLine, RefusesWhatItCannotDo) {
  struct Row {
    QStringList args;
    const char* says;
  };
  const Row rows[] = {
      {{"--inputs", "v,volts"}, "no input is named \"volts\""},
      {{"--inputs", "out1"}, "no input is named \"out1\""},
      {{"--rate", "0"}, "--rate"},
      {{"--rate", "fast"}, "--rate"},
      {{"--seconds", "-1"}, "--seconds"},
      {{"--quit"}, "--quit needs --seconds"},
      {{"a.korvarec", "b.korvarec"}, "one session file"},
      {{"--colour"}, "colour"},
      {{"--export", "run.txt"}, "exports .csv, .xlsx, .png and .svg"},
      {{"--decimal-comma"}, "--decimal-comma is for a table: --export FILE.csv"},
      {{"--export", "runs.xlsx", "--decimal-comma"}, "--decimal-comma is for a table"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args.join(' ').toStdString());
    const auto result = read_command_line(QStringList{"recorder"} + row.args);
    const auto* refusal = std::get_if<Refusal>(&result);
    ASSERT_NE(refusal, nullptr);
    EXPECT_TRUE(refusal->message.contains(row.says)) << refusal->message.toStdString();
    EXPECT_FALSE(refusal->answer);
  }
  const auto ok = read_command_line({"recorder", "--inputs", "light,v", "--rate", "max", "--seconds", "2",
                                     "--export", "x.xlsx", "--quit", "lab.korvarec"});
  const auto* request = std::get_if<Request>(&ok);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->inputs, (std::vector<int>{1, 3}));
  EXPECT_EQ(request->rate, 0.0);
  EXPECT_EQ(request->export_file, "x.xlsx");
  EXPECT_EQ(request->session_file, "lab.korvarec");
  EXPECT_FALSE(request->decimal_comma);
  const auto comma = read_command_line({"recorder", "--export", "run.CSV", "--decimal-comma"});
  ASSERT_NE(std::get_if<Request>(&comma), nullptr);
  EXPECT_TRUE(std::get<Request>(comma).decimal_comma);
}

// What the window says when the voltage input's calibration is given without a
// unit: the calibration dialog is filled in and accepted, the refusal read from
// its message box, and the dialog then cancelled.
QString calibration_refusal(RecorderWindow& window) {
  QString told;
  QTimer clicker;
  clicker.setInterval(10);
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      told = box->text();
      box->accept();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      const auto fields = dialog->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);  // what, and its unit
      if (!told.isEmpty() || fields.size() != 2) {
        dialog->reject();
        return;
      }
      fields[1]->clear();
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept(), as the Save button does
    }
  });
  clicker.start();
  QComboBox* unit = window.findChild<QComboBox*>("unit_v");
  unit->setCurrentIndex(unit->count() - 1);  // "calibrated...", chosen
  emit unit->activated(unit->currentIndex());
  return told;
}

// Each translation loads and the window speaks it.
TEST(RecorderLanguages, EachTranslationGivesTheMenusInItsLanguage) {
  korva::testing::isolate();
  struct Row {
    const char* language;
    const char* file_menu;
    const char* record;
    const char* help_title;
    const char* no_unit;  // the core's sentence, in the core's own context
    const char* formula;  // a formula's refusal, the core's sentence and the place
  };
  const Row rows[] = {
      {"de", "&Datei", "&Aufnehmen", "Das Zeitdiagramm", "Eine Kalibrierung braucht eine Einheit.",
       "Hier wird ein Rechenzeichen (+ - * / ^) erwartet. (bei Zeichen 2)"},
      {"fr", "&Fichier", "&Enregistrer", "Le graphique en fonction du temps", "Un étalonnage a besoin d’une unité.",
       "Un opérateur (+ - * / ^) est attendu ici. (au caractère 2)"},
      {"es", "&Archivo", "&Grabar", "El gráfico en el tiempo", "Una calibración necesita una unidad.",
       "Aquí se espera un operador (+ - * / ^). (en el carácter 2)"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    QTranslator translator;
    ASSERT_TRUE(translator.load(QLocale(row.language), "recorder", "_", ":/i18n"));
    QApplication::installTranslator(&translator);
    QLocale::setDefault(QLocale(row.language));
    {
      RecorderWindow window;
      EXPECT_EQ(window.menuBar()->actions().at(0)->text(), QString::fromUtf8(row.file_menu));
      EXPECT_EQ(window.findChild<QPushButton*>("record")->text(), QString::fromUtf8(row.record));
      window.menuBar()->actions().back()->menu()->actions().front()->trigger();  // the time graph's help
      const auto browsers = window.findChildren<QTextBrowser*>("help");
      ASSERT_EQ(browsers.size(), 1);
      EXPECT_TRUE(browsers.front()->toPlainText().startsWith(QString::fromUtf8(row.help_title)))
          << browsers.front()->toPlainText().left(80).toStdString();
      // The page names the switch and the menus as the window shows them.
      const QString page = browsers.front()->toPlainText();
      for (QString shown : {window.findChild<QCheckBox*>("share")->text(),
                            window.findChild<QMenu*>("remove_column")->title(),
                            window.findChild<QMenu*>("remove_annotation")->title()}) {
        EXPECT_TRUE(page.contains(shown.remove('&'))) << shown.toStdString();
      }
      EXPECT_EQ(calibration_refusal(window).toStdString(), row.no_unit);
      EXPECT_EQ(window.add_column({"h", "2v", "m"}).toStdString(), row.formula);
    }
    QLocale::setDefault(QLocale::c());
    QApplication::removeTranslator(&translator);
  }
}

TEST_F(RecorderTest, TheProjectorModeAndTheHelpPages) {
  window().set_projector(true);
  EXPECT_GE(window().graph().chart()->axes().front()->labelsFont().pointSizeF(), 20);
  EXPECT_GE(window().font().pointSizeF(), 16);
  window().set_projector(false);
  EXPECT_LT(window().graph().chart()->axes().front()->labelsFont().pointSizeF(), 12);
  // One key switches it: F8.
  window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  QTest::keyClick(&window(), Qt::Key_F8);
  EXPECT_TRUE(window().projector());
  QTest::keyClick(&window(), Qt::Key_F8);
  EXPECT_FALSE(window().projector());
  QMenu* help = window().menuBar()->actions().back()->menu();
  for (QAction* page : help->actions()) {
    if (page->text().isEmpty()) continue;
    SCOPED_TRACE(page->text().toStdString());
    page->trigger();
    QTest::qWait(50);
    const auto browsers = window().findChildren<QTextBrowser*>("help");
    ASSERT_FALSE(browsers.isEmpty());
    EXPECT_GT(browsers.back()->toPlainText().size(), 200);
  }
}

// The graph's series, in the order of its traces.
std::vector<QLineSeries*> series_of(Graph& graph) {
  std::vector<QLineSeries*> all;
  for (QAbstractSeries* series : graph.chart()->series()) all.push_back(qobject_cast<QLineSeries*>(series));
  return all;
}

// Two runs of the same input overlaid are two colours, the same in the run list,
// and a fit is drawn in a colour of its own that the samples show through.
TEST_F(RecorderTest, EachRunHasAColourOfItsOwnAndAFitDoesNotHideTheData) {
  record_ramp(200, 0.5);
  record();
  QTest::qWait(100);  // a frame draws the runs
  auto series = series_of(window().graph());
  ASSERT_EQ(series.size(), 2u);
  const QColor first = series[0]->pen().color(), second = series[1]->pen().color();
  EXPECT_NE(first, second);
  // Told apart in grey too.
  EXPECT_GT(std::abs(qGray(first.rgb()) - qGray(second.rgb())), 30);
  const auto* list = find<QListWidget>("runs");
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->foreground().color(), first);
  EXPECT_EQ(list->item(1)->foreground().color(), second);
  // Both colours are on the screen.
  const QImage shot = window().graph().grab().toImage();
  const auto has = [&](QColor color) {
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        if (shot.pixelColor(x, y) == color) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(has(first));
  EXPECT_TRUE(has(second));
  window().set_analysed_signal(3);
  window().analyse_line();
  QTest::qWait(100);
  series = series_of(window().graph());
  ASSERT_EQ(series.size(), 3u);
  const QPen fit = series[2]->pen();
  EXPECT_NE(fit.color().rgb(), QColor(Qt::black).rgb());
  EXPECT_NE(fit.color().rgb(), first.rgb());
  EXPECT_LT(fit.color().alpha(), 255);  // the samples show through
  EXPECT_EQ(fit.style(), Qt::SolidLine);
}

// The selected range is a shaded band with its bounds, above the plot's
// background: its pixels are tinted where those beside it are not.
TEST_F(RecorderTest, TheSelectionIsDrawnAsABandWithItsBounds) {
  board().set_input(SimInput::V, 10);
  tick_only({"v"});
  find<QDoubleSpinBox>("rate")->setValue(100);
  find<QDoubleSpinBox>("seconds")->setValue(2);
  record();
  QTest::qWait(100);
  Graph& graph = window().graph();
  graph.select(0.5, 1.0);
  QApplication::processEvents();
  const QImage shot = graph.grab().toImage();
  const QRectF area = graph.chart()->plotArea();
  // Between two grid lines, well above the flat trace.
  const int y = static_cast<int>(area.top() + area.height() * 0.3);
  const int inside = static_cast<int>(graph.position_of(0.6, 0, 0).x());
  const int outside = static_cast<int>(graph.position_of(1.6, 0, 0).x());
  const QColor in = shot.pixelColor(inside, y), out = shot.pixelColor(outside, y);
  EXPECT_NE(in, out) << "the band is not drawn";
  EXPECT_GT(in.blue() - in.red(), 20) << in.name().toStdString();
  // Its bounds: a line at each, labelled with its value.
  const int edge = static_cast<int>(std::lround(graph.position_of(1.0, 0, 0).x()));
  bool line = false;
  for (int x = edge - 1; x <= edge + 1; ++x) line = line || shot.pixelColor(x, y).blue() < in.blue() - 40;
  EXPECT_TRUE(line) << "no line at the upper bound";
  EXPECT_EQ(window().statusBar()->currentMessage(), "Selected 0.50 to 1.00");
}

// Every axis has ticks of 1, 2 or 5 times a power of ten over whole steps; a
// second unit gets an axis of its own on the right; the labels and readings
// are written with the window's locale's decimal separator.
TEST_F(RecorderTest, TheAxesHaveNiceTicksAndAnAxisPerUnit) {
  board().set_waveform(SimInput::V, {sim::WaveKind::Ramp, 1.0, 250.0});
  board().set_input(SimInput::Light, 200);
  tick_only({"v", "light"});
  window().set_unit(3, Quantity::of(Unit::Volts));
  find<QDoubleSpinBox>("rate")->setValue(100);
  find<QDoubleSpinBox>("seconds")->setValue(2);
  record();
  QTest::qWait(100);
  Graph& graph = window().graph();
  const QValueAxis* x = qobject_cast<QValueAxis*>(graph.chart()->axes(Qt::Horizontal).front());
  EXPECT_EQ(x->min(), 0);
  EXPECT_EQ(x->max(), 2);
  EXPECT_EQ(x->tickType(), QValueAxis::TicksDynamic);
  EXPECT_EQ(x->tickInterval(), 0.5);
  EXPECT_EQ(x->tickAnchor(), 0);
  EXPECT_EQ(x->titleText(), "time (s)");
  // light in counts and v in volts: an axis each, the second on the right.
  ASSERT_TRUE(graph.y_axis(1)->isVisible());
  const int volts_axis = graph.y_axis(0)->titleText() == "V" ? 0 : 1;
  const QValueAxis* volts = graph.y_axis(volts_axis);
  const QValueAxis* counts = graph.y_axis(1 - volts_axis);
  EXPECT_EQ(volts->titleText(), "V");
  EXPECT_EQ(counts->titleText(), "counts");
  EXPECT_EQ(volts->min(), 0);
  EXPECT_EQ(volts->max(), 5);
  EXPECT_EQ(volts->tickInterval(), 1);
  // The light's counts about 200: whole steps of 1, 2 or 5 times a power of ten.
  EXPECT_LE(counts->min(), 195);
  EXPECT_GE(counts->max(), 205);
  const double step = counts->tickInterval();
  const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
  EXPECT_TRUE(mantissa == 1 || mantissa == 2 || mantissa == 5) << step;
  EXPECT_EQ(std::fmod(counts->min(), step), 0);
  EXPECT_EQ(std::fmod(counts->max(), step), 0);
  const QValueAxis* right = graph.y_axis(1);
  const QValueAxis* left = graph.y_axis(0);
  // The run's two inputs: shades of the run's colour, told apart also in grey.
  const auto drawn = series_of(graph);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_GT(std::abs(qGray(drawn[0]->pen().color().rgb()) - qGray(drawn[1]->pen().color().rgb())), 30);
  for (QLineSeries* series : drawn) {
    const bool in_volts = series->name().contains("(V)");
    ASSERT_EQ(series->attachedAxes().size(), 2);
    EXPECT_EQ(series->attachedAxes().contains(graph.y_axis(volts_axis)), in_volts)
        << series->name().toStdString();
  }
  // One unit again: one axis.
  window().set_unit(3, Quantity::of(Unit::Counts));
  QTest::qWait(100);
  EXPECT_FALSE(right->isVisible());
  EXPECT_EQ(left->min(), 0);
  EXPECT_EQ(left->max(), 300);
  EXPECT_EQ(left->tickInterval(), 50);
}

// Ticks and readings in German have a decimal comma, the y axis's title is German.
TEST_F(RecorderTest, TheGraphWritesNumbersInTheWindowsLanguage) {
  QTranslator translator;
  ASSERT_TRUE(translator.load(QLocale("de"), "recorder", "_", ":/i18n"));
  QApplication::installTranslator(&translator);
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  {
    RecorderWindow german;
    german.show();
    german.set_mode(RecorderWindow::Mode::Xy);
    QTest::qWait(100);
    const Graph& graph = german.graph();
    EXPECT_EQ(graph.chart()->locale().decimalPoint(), ",");
    EXPECT_TRUE(graph.chart()->localizeNumbers());
    EXPECT_EQ(graph.x_reading(0.25), "0,25");
    EXPECT_EQ(graph.y_axis(0)->titleText(), QString::fromUtf8("v (Zählwerte)"));
    EXPECT_EQ(graph.chart()->axes(Qt::Horizontal).front()->titleText(), QString::fromUtf8("out1 (Zählwerte)"));
  }
  QLocale::setDefault(QLocale::c());
  QApplication::removeTranslator(&translator);
}

// The readout under the graph gives the sample nearest the mouse, of the trace
// nearest it, not the mouse's place; a sparse run shows its samples as points.
TEST_F(RecorderTest, TheReadoutSnapsToTheNearestSample) {
  board().set_input(SimInput::V, 77);
  tick_only({"v"});
  find<QDoubleSpinBox>("rate")->setValue(10);
  find<QDoubleSpinBox>("seconds")->setValue(1);
  record();
  QTest::qWait(100);
  Graph& graph = window().graph();
  const auto series = series_of(graph);
  ASSERT_EQ(series.size(), 1u);
  EXPECT_TRUE(series[0]->pointsVisible());
  const recorder::Run& run = window().runs()[0];
  ASSERT_GE(run.size(), 5u);
  const double t3 = run.time(3), t4 = run.time(4);
  // A third of the way from sample 3 to sample 4, well above the trace.
  const QPointF mouse = graph.position_of(t3 + (t4 - t3) / 3, 80, 0);
  QMouseEvent move(QEvent::MouseMove, mouse, graph.viewport()->mapToGlobal(mouse), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(graph.viewport(), &move);
  EXPECT_EQ(find<QLabel>("readout")->text(),
            QString("Run 1: v (counts): t = %1 s, value = 77.0").arg(graph.x_reading(t3)))
      << find<QLabel>("readout")->text().toStdString();
  EXPECT_EQ(graph.x_reading(t3), QString::number(t3, 'f', 2));
}

// Runs of hand-worked samples, opened as a session: a ball's fall in counts,
// v = 10 + 20 t^2 at t = 0, 0.5, ..., 3 s (10 15 30 55 90 135 190), after a
// warm-up of half that (5 + 10 t^2, rounded down).
// Waits until `done` holds: the window's next frame draws what changed (ten
// seconds at most, for a loaded machine).
bool drawn(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }

// The graph's line named `name`, or null.
QLineSeries* series_named(Graph& graph, const QString& name) {
  for (QLineSeries* s : series_of(graph)) {
    if (s->name() == name) return s;
  }
  return nullptr;
}

struct Lesson {
  fs::path file;
  explicit Lesson(const char* folder) : file(korva::testing::make_temp_folder(folder) / "lesson.korvarec") {
    Session session;
    session.setup.inputs = {3};
    for (const double scale : {0.5, 1.0}) {
      session.runs.emplace_back(scale == 1 ? "Fall" : "Warm-up", std::vector<int>{3});
      for (int i = 0; i <= 6; ++i) {
        const double t = i * 0.5;
        const std::uint8_t count = static_cast<std::uint8_t>(scale * (10 + 20 * t * t));
        session.runs.back().append(t, std::span(&count, 1));
      }
    }
    std::ofstream(file, std::ios::binary) << session_bytes(session);
  }
};

// A click on the graph at a point in the axes' units.
void click_at(Graph& graph, double x, double y) {
  const QPoint at = graph.position_of(x, y, 0).toPoint();
  QTest::mouseClick(graph.viewport(), Qt::LeftButton, {}, at);
}

// The lesson's tools on the fall, each against its hand-worked value: the
// quadratic 20 t^2 + 10, the slope 2 * 20 * 2 = 80 counts/s at t = 2 s drawn as a
// tangent, the trapezoids' area 0.5 * (12.5 + 22.5 + 42.5 + 72.5 + 112.5 +
// 162.5) = 212.5 counts x s over the whole run and 57.5 over 1 to 2 s, shaded.
TEST_F(RecorderTest, TheLessonsToolsGiveHandWorkedValues) {
  const Lesson lesson("tools");
  ASSERT_TRUE(window().open_session(QString::fromStdString(lesson.file.string())));
  ASSERT_TRUE(drawn([&] { return series_named(window().graph(), "Fall: v (counts)") != nullptr; }));
  window().set_analysed_signal(3);
  QTest::mouseClick(find<QPushButton>("fit_quadratic"), Qt::LeftButton);
  const auto& quadratic = window().analysis().fitted_quadratic();
  ASSERT_TRUE(quadratic);
  EXPECT_NEAR(quadratic->a, 20, 1e-9);
  EXPECT_NEAR(quadratic->b, 0, 1e-9);
  EXPECT_NEAR(quadratic->c, 10, 1e-9);
  EXPECT_TRUE(window().analysis_text().startsWith("Fall: v, the whole run: y = a x\u00b2 + b x + c with a = 20"))
      << window().analysis_text().toStdString() << ": the newest run is analysed";

  Graph& graph = window().graph();
  QTest::mouseClick(find<QPushButton>("slope"), Qt::LeftButton);
  EXPECT_TRUE(graph.picking());
  ASSERT_TRUE(drawn([&] { return series_named(graph, "quadratic fit") != nullptr; })) << "the axes as they are drawn";
  click_at(graph, 2.04, 91);
  const auto& tangent = window().analysis().tangent();
  ASSERT_TRUE(tangent) << window().analysis_text().toStdString();
  EXPECT_NEAR(tangent->x, 2, 1e-12);
  EXPECT_NEAR(tangent->slope, 80, 1e-9);
  EXPECT_NEAR(tangent->y, 90, 1e-9);
  EXPECT_TRUE(window().analysis_text().contains("slope at t = 2 s: 80 counts/s")) << window().analysis_text().toStdString();
  EXPECT_FALSE(graph.selection()) << "the click picked a point, it selected no range";
  ASSERT_TRUE(drawn([&] { return series_named(graph, "tangent") != nullptr; }));
  const QList<QPointF> line = series_named(graph, "tangent")->points();
  ASSERT_EQ(line.size(), 2);
  EXPECT_NEAR((line[1].y() - line[0].y()) / (line[1].x() - line[0].x()), 80, 1e-9);

  QTest::mouseClick(find<QPushButton>("area"), Qt::LeftButton);
  ASSERT_TRUE(window().analysis().area_found());
  EXPECT_NEAR(*window().analysis().area_found(), 212.5, 1e-9);
  graph.select(1, 2);
  QTest::mouseClick(find<QPushButton>("area"), Qt::LeftButton);
  EXPECT_NEAR(*window().analysis().area_found(), 57.5, 1e-9);
  EXPECT_TRUE(window().analysis_text().contains("area from 1 to 2: 57.5 counts \u00d7 s")) << window().analysis_text().toStdString();
  const auto shade = [&]() -> QGraphicsItem* {
    for (QGraphicsItem* item : graph.scene()->items()) {
      if (dynamic_cast<QGraphicsPolygonItem*>(item) != nullptr && item->isVisible()) return item;
    }
    return nullptr;
  };
  ASSERT_TRUE(drawn([&] {
    return shade() != nullptr && std::abs(shade()->boundingRect().right() - graph.position_of(2, 0, 0).x()) <= 2;
  })) << "the area is shaded";
  const QRectF box = shade()->boundingRect();
  EXPECT_NEAR(box.left(), graph.position_of(1, 0, 0).x(), 2);
  EXPECT_NEAR(box.right(), graph.position_of(2, 0, 0).x(), 2);
}

// A light flickering on the virtual board at 2 Hz, 80 counts either side of 128:
// the sine fit finds its frequency and amplitude.
TEST_F(RecorderTest, ASineFitFindsALightsFlicker) {
  board().set_input(SimInput::Light, 128);
  board().set_waveform(SimInput::Light, {sim::WaveKind::Sine, 0.5, 80});
  tick_only({"light"});
  find<QDoubleSpinBox>("rate")->setValue(100);
  find<QDoubleSpinBox>("seconds")->setValue(2);
  record();
  window().set_analysed_signal(1);
  QTest::mouseClick(find<QPushButton>("fit_sine"), Qt::LeftButton);
  const auto& sine = window().analysis().fitted_sine();
  ASSERT_TRUE(sine) << window().analysis_text().toStdString();
  EXPECT_NEAR(sine->frequency, 2, 0.02);
  EXPECT_NEAR(sine->amplitude, 80, 3);
  EXPECT_NEAR(sine->offset, 128, 3);
  EXPECT_GT(sine->r2, 0.99);
  // The text gives the frequency found (1.9998 Hz, say, from one start of the
  // flicker; 2.0003 Hz from another).
  const QRegularExpressionMatch said =
      QRegularExpression("frequency ([0-9.]+) Hz").match(window().analysis_text());
  ASSERT_TRUE(said.hasMatch()) << window().analysis_text().toStdString();
  EXPECT_NEAR(said.captured(1).toDouble(), 2, 0.02) << window().analysis_text().toStdString();
}

// A calculated column from the dialog: a formula that does not read is said with
// its place and the dialog stays; one that reads is a trace of its own on an
// axis of its unit, its values worked by hand, with a gap where it is undefined.
TEST_F(RecorderTest, ACalculatedColumnIsATraceOfItsOwnWithGaps) {
  const Lesson lesson("column");
  ASSERT_TRUE(window().open_session(QString::fromStdString(lesson.file.string())));
  window().findChild<QAction*>("calculated_column")->trigger();
  auto* dialog = window().findChild<ColumnDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  dialog->findChild<QLineEdit*>("column_name")->setText("h");
  dialog->findChild<QLineEdit*>("column_formula")->setText("2v");
  dialog->findChild<QLineEdit*>("column_unit")->setText("m");
  dialog->accept();
  EXPECT_TRUE(dialog->isVisible()) << "kept to mend";
  EXPECT_EQ(dialog->message().text(), "An operator (+ - * / ^) is expected here. (at character 2)");
  // 1 / sqrt(v - 30) is undefined up to v = 30 (t = 1 s): its trace starts at 1.5 s.
  dialog->findChild<QLineEdit*>("column_formula")->setText("(v - 10) / 20 + 1 / sqrt(v - 30) * 0");
  dialog->accept();
  EXPECT_TRUE(drawn([&] { return window().findChild<ColumnDialog*>() == nullptr; })) << "closed once the formula reads";
  ASSERT_TRUE(drawn([&] { return series_named(window().graph(), "Fall: h (m)") != nullptr; }));
  ASSERT_EQ(window().experiment().analyses().columns.size(), 1u);
  EXPECT_EQ(window().experiment().analyses().columns[0].formula, "(v - 10) / 20 + 1 / sqrt(v - 30) * 0");
  const auto series = series_of(window().graph());
  const auto column = std::find_if(series.begin(), series.end(), [](QLineSeries* s) { return s->name() == "Fall: h (m)"; });
  ASSERT_NE(column, series.end());
  const QList<QPointF> points = (*column)->points();
  ASSERT_EQ(points.size(), 4);  // t = 1.5 to 3 s: t^2
  for (const QPointF& p : points) EXPECT_NEAR(p.y(), p.x() * p.x(), 1e-9) << p.x();
  EXPECT_EQ(window().graph().y_axis(1)->titleText(), "m") << "an axis of its unit";
  // A column of its own in the data table: empty where undefined, (55 - 10) / 20 at 1.5 s.
  const RunTable* table = find<RunTableView>("table")->table();
  ASSERT_EQ(table->columnCount(), 3);
  EXPECT_EQ(table->title(2), "h (m)");
  EXPECT_EQ(table->text(0, 2), "");
  EXPECT_EQ(table->text(3, 2), "2.25");
  EXPECT_EQ(table->text(6, 2), "9");
  EXPECT_TRUE(window().graph().y_axis(1)->isVisible());

  // The formula mended under the same name: 1 / (v - 90) has a gap at t = 2 s.
  EXPECT_EQ(window().add_column({"h", "1 / (v - 90)", "1/count"}), QString());
  ASSERT_TRUE(drawn([&] { return series_named(window().graph(), "Fall: h (1/count)") != nullptr; }));
  int pieces = 0, in_legend = 0;
  const auto count = [&] {
    pieces = 0, in_legend = 0;
    for (QLineSeries* s : series_of(window().graph())) {
      if (s->name() != "Fall: h (1/count)") continue;
      ++pieces;
      for (QLegendMarker* marker : window().graph().chart()->legend()->markers(s)) in_legend += marker->isVisible();
    }
    return pieces == 2 && in_legend == 1;
  };
  // The legend shows its markers once it is laid out.
  EXPECT_TRUE(drawn(count)) << pieces << " pieces, " << in_legend << " in the legend: one entry for a trace in pieces";
  EXPECT_EQ(window().add_column({"h", "sqrt v", ""}),
            "A function needs its argument in parentheses, as in sqrt(v). (at character 6)");
  EXPECT_EQ(window().add_column({"", "v", ""}), "The column needs a name.");
  EXPECT_EQ(window().experiment().analyses().columns.size(), 1u);
}

// An annotation pinned to the sample clicked, drawn with its text; a deletion and
// a renaming of runs taken back by Edit > Undo (Ctrl+Z), the deleted run with its
// annotation.
TEST_F(RecorderTest, AnAnnotationIsPinnedToThePointAndUndoGivesRunsBack) {
  const Lesson lesson("note");
  ASSERT_TRUE(window().open_session(QString::fromStdString(lesson.file.string())));
  ASSERT_TRUE(drawn([&] { return series_named(window().graph(), "Fall: v (counts)") != nullptr; }));
  window().findChild<QAction*>("annotate")->trigger();
  Graph& graph = window().graph();
  click_at(graph, 1.45, 57);
  auto* dialog = window().findChild<QInputDialog*>("annotation");
  ASSERT_NE(dialog, nullptr);
  dialog->setTextValue("falling faster");
  dialog->accept();
  ASSERT_TRUE(drawn([&] { return window().graph().notes().size() == 1; }));
  const auto& notes = window().experiment().analyses().annotations;
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].run, 1u) << "the run of the trace nearest the click";
  EXPECT_DOUBLE_EQ(notes[0].at, 1.5);
  EXPECT_EQ(notes[0].signal, "v");
  EXPECT_EQ(notes[0].text, "falling faster");
  ASSERT_EQ(graph.notes().size(), 1u);
  EXPECT_DOUBLE_EQ(graph.notes()[0].y, 55);
  EXPECT_EQ(graph.notes()[0].text, "falling faster");

  QAction* undo = window().undo_action();
  EXPECT_FALSE(undo->isEnabled());
  auto* runs = find<QListWidget>("runs");
  runs->item(0)->setText("RC");
  runs->setCurrentRow(1);
  for (QPushButton* button : window().findChildren<QPushButton*>()) {
    if (button->text() == "&Delete run") QTest::mouseClick(button, Qt::LeftButton);
  }
  ASSERT_EQ(window().runs().size(), 1u);
  EXPECT_TRUE(window().experiment().analyses().annotations.empty());
  EXPECT_EQ(undo->text(), "&Undo deleting \u201cFall\u201d");
  window().activateWindow();
  QApplication::setActiveWindow(&window());
  QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(window().runs().size(), 2u);
  EXPECT_EQ(window().runs()[1].name(), "Fall");
  EXPECT_EQ(window().experiment().analyses().annotations.size(), 1u);
  EXPECT_EQ(undo->text(), "&Undo renaming \u201cWarm-up\u201d");
  undo->trigger();
  EXPECT_EQ(window().runs()[0].name(), "Warm-up");
  EXPECT_EQ(runs->item(0)->text(), "Warm-up");
  EXPECT_FALSE(undo->isEnabled());
}

// A calculated column and an annotation removed again from the Analysis menu:
// the column's trace, its table column and the note on it go; the rest stays.
TEST_F(RecorderTest, AColumnAndAnAnnotationCanBeRemovedAgain) {
  const Lesson lesson("removed");
  ASSERT_TRUE(window().open_session(QString::fromStdString(lesson.file.string())));
  ASSERT_EQ(window().add_column({"h", "(v - 10) / 20", "m"}), QString());
  ASSERT_EQ(window().add_column({"d", "2 * v", "counts"}), QString());
  window().add_annotation({1, 2.0, "h", "two metres"});
  window().add_annotation({1, 1.5, "v", "falling"});
  window().add_annotation({1, 3.0, "v", "landed"});
  ASSERT_TRUE(drawn([&] { return window().graph().notes().size() == 3 && series_named(window().graph(), "Fall: h (m)"); }));
  const auto pick = [&](const char* menu, const QString& text) {
    auto* m = window().findChild<QMenu*>(menu);
    EXPECT_NE(m, nullptr);
    if (m == nullptr) return;
    emit m->aboutToShow();
    QAction* found = nullptr;
    for (QAction* a : m->actions()) {
      if (a->text() == text) found = a;
    }
    ASSERT_NE(found, nullptr) << text.toStdString();
    found->trigger();
  };
  pick("remove_annotation", "falling (Fall, v)");
  const auto& notes = window().experiment().analyses().annotations;
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].text, "two metres");
  EXPECT_EQ(notes[1].text, "landed");
  EXPECT_TRUE(drawn([&] { return window().graph().notes().size() == 2; }));
  EXPECT_TRUE(window().experiment().dirty());

  pick("remove_column", "h");
  const auto& columns = window().experiment().analyses().columns;
  ASSERT_EQ(columns.size(), 1u);
  EXPECT_EQ(columns[0].name, "d");
  ASSERT_EQ(notes.size(), 1u) << "the note on the removed column goes with it";
  EXPECT_EQ(notes[0].text, "landed");
  EXPECT_TRUE(drawn([&] {
    return series_named(window().graph(), "Fall: h (m)") == nullptr && window().graph().notes().size() == 1;
  }));
  EXPECT_NE(series_named(window().graph(), "Fall: d (counts)"), nullptr);
  const RunTable* table = find<RunTableView>("table")->table();
  ASSERT_EQ(table->columnCount(), 3);
  EXPECT_EQ(table->title(2), "d (counts)");

  pick("remove_column", "d");
  pick("remove_annotation", "landed (Fall, v)");
  EXPECT_TRUE(window().experiment().analyses().columns.empty());
  EXPECT_TRUE(window().experiment().analyses().annotations.empty());
  auto* empty = window().findChild<QMenu*>("remove_column");
  emit empty->aboutToShow();
  EXPECT_FALSE(empty->isEnabled()) << "nothing to remove";
}
// Point markers: a run of 2,000 samples shows none, until View > Point markers.
TEST_F(RecorderTest, PointMarkersCanBeShownOnADenseRun) {
  board().set_input(SimInput::V, 77);
  tick_only({"v"});
  find<QDoubleSpinBox>("rate")->setValue(1000);
  find<QDoubleSpinBox>("seconds")->setValue(2);
  record();
  ASSERT_TRUE(drawn([&] { return series_of(window().graph()).size() == 1; }));
  const auto marked = [&] { return series_of(window().graph()).at(0)->pointsVisible(); };
  EXPECT_FALSE(marked());
  QAction* markers = window().findChild<QAction*>("markers");
  markers->setChecked(true);
  EXPECT_TRUE(drawn(marked));
  markers->setChecked(false);
  EXPECT_TRUE(drawn([&] { return !marked(); }));
}

// A lesson saved and opened again: the quadratic fit is drawn again with its
// numbers worked out anew, the calculated column is a trace again, the
// annotation is pinned where it was.
TEST_F(RecorderTest, ALessonsToolsAreKeptInItsSession) {
  const Lesson lesson("kept");
  ASSERT_TRUE(window().open_session(QString::fromStdString(lesson.file.string())));
  window().set_analysed_signal(3);
  QTest::mouseClick(find<QPushButton>("fit_quadratic"), Qt::LeftButton);
  ASSERT_EQ(window().add_column({"h", "(v - 10) / 20", "m"}), QString());
  window().add_annotation({1, 2.0, "h", "two metres"});
  const QString path = QString::fromStdString((korva::testing::make_temp_folder("kept-file") / "again.korvarec").string());
  QSignalSpy saved(window_.get(), &RecorderWindow::session_saved);
  window().save_session(path);
  ASSERT_TRUE(saved.wait(20000));
  ASSERT_EQ(saved.front().front().toString(), QString());

  RecorderWindow opened;
  opened.show();
  ASSERT_TRUE(opened.open_session(path));
  ASSERT_TRUE(drawn([&] { return opened.graph().notes().size() == 1 && series_named(opened.graph(), "Fall: h (m)"); }));
  ASSERT_TRUE(opened.analysis().fitted_quadratic());
  EXPECT_NEAR(opened.analysis().fitted_quadratic()->a, 20, 1e-9);
  ASSERT_EQ(opened.experiment().analyses().columns.size(), 1u);
  const auto series = series_of(opened.graph());
  EXPECT_TRUE(std::any_of(series.begin(), series.end(), [](QLineSeries* s) { return s->name() == "Fall: h (m)"; }));
  EXPECT_TRUE(std::any_of(series.begin(), series.end(), [](QLineSeries* s) { return s->name() == "quadratic fit"; }));
  ASSERT_EQ(opened.graph().notes().size(), 1u);
  EXPECT_DOUBLE_EQ(opened.graph().notes()[0].y, 4) << "h at 2 s: (90 - 10) / 20";
  EXPECT_EQ(opened.graph().notes()[0].axis, 1) << "on the axis of the column's unit";
}

// After two time runs and a sweep, the analysis takes the sweep, the newest run,
// which the run list shows as its current row; a run clicked in the list is the
// one analysed then. The text names the run and the range it took.
// At the window's default size a fit's result is shown whole: every line of its
// text in view, as wide as the analysis itself (it shared one row with the
// buttons, which left it no width at all).
TEST_F(RecorderTest, AnAnalysisResultIsInViewWholeAtTheDefaultSize) {
  board().wire(SimInput::V, {.chip = 0, .rc_s = 0});
  tick_only({"v"});
  record_sweep_into_v();
  window().set_analysed_signal(3);
  window().analyse_line();
  auto* results = find<QLabel>("results");
  ASSERT_TRUE(QTest::qWaitFor([&] { return results->text().contains("slope"); }, 5000));
  QTest::qWait(50);  // laid out
  if (const char* picture = std::getenv("KORVA_TEST_PICTURE")) window().grab().save(picture);
  EXPECT_TRUE(results->isVisible());
  EXPECT_GE(results->width(), results->parentWidget()->width() / 2) << "the result has " << results->width() << " px";
  EXPECT_GE(results->height(), results->heightForWidth(results->width())) << "lines of the result are cut";
  const QRect shown(results->mapTo(&window(), QPoint(0, 0)), results->size());
  EXPECT_TRUE(window().rect().contains(shown)) << "the result lies outside the window";
}

TEST_F(RecorderTest, TheAnalysisTakesTheNewestRunOrTheOneClicked) {
  board().wire(SimInput::V, {.chip = 0, .rc_s = 0});
  tick_only({"v"});
  find<QDoubleSpinBox>("rate")->setValue(50);
  find<QDoubleSpinBox>("seconds")->setValue(0.2);
  record();
  record();
  record_sweep_into_v();
  ASSERT_EQ(window().runs().size(), 3u);
  auto* list = find<QListWidget>("runs");
  EXPECT_EQ(list->currentRow(), 2) << "the sweep just taken is the current run";
  window().set_analysed_signal(3);
  window().analyse_line();
  ASSERT_TRUE(window().fitted_line()) << window().analysis_text().toStdString();
  EXPECT_NEAR(window().fitted_line()->slope, 1.0, 0.01);
  EXPECT_TRUE(window().analysis_text().startsWith("Sweep 3: v, the whole run: slope 1"))
      << window().analysis_text().toStdString();
  // A range of out1 selected: the text gives it in out1's unit.
  window().graph().select(60, 120);
  window().analyse_statistics();
  EXPECT_TRUE(window().analysis_text().startsWith("Sweep 3: v, out1 from 60 to 120 counts: n = 5,"))
      << window().analysis_text().toStdString();
  // Run 1 clicked, the time graph: its samples, over the range of time selected.
  window().set_mode(RecorderWindow::Mode::Time);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  EXPECT_EQ(list->currentRow(), 0);
  window().graph().select(0.05, 0.15);
  window().analyse_statistics();
  const auto [first, last] = window().runs()[0].range(0.05, 0.15);
  EXPECT_TRUE(window().analysis_text().startsWith(QString("Run 1: v, t from 0.05 to 0.15 s: n = %1,").arg(last - first)))
      << window().analysis_text().toStdString();
  // A new recording is current again.
  record();
  EXPECT_EQ(list->currentRow(), 3);
}

// The data table beside the graph shows the current run and follows the graph's
// selection both ways; Ctrl+C in it copies the rows selected.
TEST_F(RecorderTest, TheTableShowsTheCurrentRunAndFollowsTheSelection) {
  record_ramp(100, 1);
  record();
  const RunTable& table = window().table();
  RunTableView& view = window().table_view();
  EXPECT_EQ(table.run_index(), std::optional<std::size_t>(1)) << "the newest run";
  const recorder::Run& run = window().runs()[1];
  ASSERT_EQ(table.rowCount(), static_cast<int>(run.size()));
  EXPECT_EQ(table.title(1), "v (counts)");
  EXPECT_EQ(table.text(run.size() - 1, 1), QString::number(run.count(run.size() - 1, Column(0))));
  // The graph's range: its rows selected and scrolled to.
  window().graph().select(0.6, 0.8);
  const auto [first, end] = run.range(0.6, 0.8);
  const QModelIndexList rows = view.selectionModel()->selectedRows();
  ASSERT_EQ(rows.size(), static_cast<qsizetype>(end - first));
  EXPECT_EQ(rows.front().row(), static_cast<int>(first));
  EXPECT_EQ(view.rowAt(0), static_cast<int>(first));
  // Rows chosen in the table, a click and a shift-click: the graph's range.
  view.scrollToTop();
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(table.index(3, 0)).center());
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, view.visualRect(table.index(6, 0)).center());
  auto range = window().graph().selection();
  ASSERT_TRUE(range);
  EXPECT_DOUBLE_EQ(range->first, run.time(3));
  EXPECT_DOUBLE_EQ(range->second, run.time(6));
  EXPECT_EQ(view.selectionModel()->selectedRows().size(), 4) << "the table keeps the rows chosen";
  // Ctrl+C in the table: those rows with their header.
  view.setFocus();
  QApplication::clipboard()->clear();
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  const QStringList lines = QApplication::clipboard()->text().split('\n');
  ASSERT_EQ(lines.size(), 6) << QApplication::clipboard()->text().toStdString();
  EXPECT_EQ(lines[0], "time (s)\tv (counts)");
  EXPECT_EQ(lines[1], table.text(3, 0) + "\t" + table.text(3, 1));
  // A unit changed: the table's column in it.
  window().set_unit(3, Quantity::of(Unit::Volts));
  EXPECT_EQ(table.title(1), "v (V)");
  EXPECT_EQ(table.text(3, 1), QString::number(run.count(3, Column(0)) / 51.2, 'f', 2));
  // Run 1 clicked in the run list: the table shows it.
  auto* list = find<QListWidget>("runs");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  EXPECT_EQ(table.run_index(), std::optional<std::size_t>(0));
  EXPECT_EQ(table.rowCount(), static_cast<int>(window().runs()[0].size()));
}

// A sweep's rows are those whose output lies in the range selected on the XY graph.
TEST_F(RecorderTest, TheTableSelectsASweepsRowsByTheXyGraphsAxis) {
  record_sweep_into_v();
  const RunTable& table = window().table();
  ASSERT_EQ(table.rowCount(), 18);
  EXPECT_EQ(table.title(1), "out1 (counts)");
  window().graph().select(60, 120);  // out1 = 60, 75, 90, 105, 120
  const QModelIndexList rows = window().table_view().selectionModel()->selectedRows();
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(rows.front().row(), 4);
  EXPECT_EQ(rows.back().row(), 8);
}

// At the window's first size the run list and its button are in view, whole; in
// projector mode the left column widens to its larger widgets: no unit box or
// live value is cut.
TEST_F(RecorderTest, TheRunsAreInViewAndTheProjectorWidensTheLeftColumn) {
  QApplication::processEvents();
  const auto whole = [](QWidget* widget) {
    return widget->isVisible() && widget->visibleRegion().boundingRect() == widget->rect();
  };
  auto* list = find<QListWidget>("runs");
  EXPECT_TRUE(whole(list)) << "the run list at the window's first size";
  for (QPushButton* button : window().findChildren<QPushButton*>()) {
    if (button->text() == "&Delete run") EXPECT_TRUE(whole(button)) << "Delete run";
  }
  for (const bool projector : {false, true}) {
    window().set_projector(projector);
    QApplication::processEvents();
    for (const char* input : {"temp", "light", "r", "v", "ext1"}) {
      for (const std::string name : {std::string("unit_") + input, std::string("live_") + input}) {
        QWidget* widget = find<QWidget>(name.c_str());
        EXPECT_GE(widget->width(), widget->sizeHint().width()) << name << (projector ? " in projector mode" : "");
        EXPECT_TRUE(whole(widget)) << name << (projector ? " in projector mode" : "");
      }
    }
  }
}

// On the XY graph a calculated column is drawn against the graph's x: a sweep of
// out1 wired to v, and 1000 * v / 470 (the current in mA through 470 ohms) at each
// step, on an axis of its own.
TEST_F(RecorderTest, ACalculatedColumnOnTheXyGraphIsAgainstItsX) {
  board().wire(SimInput::V, {.chip = 0, .rc_s = 0});
  window().set_mode(RecorderWindow::Mode::Xy);
  tick_only({"v"});
  window().set_unit(3, Quantity::of(Unit::Volts));
  find<QSpinBox>("sweep_step")->setValue(15);
  find<QDoubleSpinBox>("sweep_settle")->setValue(0.001);
  record();
  ASSERT_EQ(window().add_column({"I", "1000 * v / 470", "mA"}), QString());
  const recorder::Run& run = window().runs()[0];
  ASSERT_TRUE(drawn([&] { return series_named(window().graph(), QString::fromStdString(run.name()) + ": I (mA)"); }));
  const auto series = series_of(window().graph());
  const auto column = std::find_if(series.begin(), series.end(), [&](QLineSeries* s) {
    return s->name() == QString::fromStdString(run.name()) + ": I (mA)";
  });
  ASSERT_NE(column, series.end());
  const QList<QPointF> points = (*column)->points();
  ASSERT_EQ(points.size(), static_cast<qsizetype>(run.size()));
  for (qsizetype i = 0; i < points.size(); ++i) {
    SCOPED_TRACE(i);
    const auto s = static_cast<std::size_t>(i);
    EXPECT_DOUBLE_EQ(points[i].x(), run.count(s, Column(0)));  // out1 in counts
    EXPECT_NEAR(points[i].y(), 1000 * volts(run.count(s, Column(1))) / 470, 1e-9);
  }
  EXPECT_EQ(window().graph().y_axis(1)->titleText(), "mA");
  // A note at out1 = 150 (the sweep's eleventh step) is pinned to v there, on v's axis.
  window().add_annotation({0, 150, "v", "half way"});
  ASSERT_TRUE(drawn([&] { return window().graph().notes().size() == 1; }));
  EXPECT_DOUBLE_EQ(window().graph().notes()[0].x, 150);
  EXPECT_DOUBLE_EQ(window().graph().notes()[0].y, volts(run.count(10, Column(1))));
  EXPECT_EQ(window().graph().notes()[0].axis, 0);
}

// The mode's number fields write their values as people read them, in the
// window's locale: "10 /s", not "10.0000 /s".
TEST_F(RecorderTest, NumberFieldsWriteNoZerosAfterTheirValue) {
  const struct {
    const char* field;
    double value;
    const char *c, *de;
  } rows[] = {{"rate", 10, "10 /s", "10 /s"},          {"rate", 0.0003, "0.0003 /s", "0,0003 /s"},
              {"rate", 2500, "2500 /s", "2500 /s"},    {"seconds", 0.5, "0.5 s", "0,5 s"},
              {"sweep_settle", 0.05, "0.05 s", "0,05 s"}, {"trigger_rate", 1000, "1000 /s", "1000 /s"}};
  for (const bool german : {false, true}) {
    QLocale::setDefault(german ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());
    RecorderWindow shown;
    for (const auto& row : rows) {
      auto* field = shown.findChild<QDoubleSpinBox*>(row.field);
      ASSERT_NE(field, nullptr) << row.field;
      field->setValue(row.value);
      EXPECT_EQ(field->text().toStdString(), german ? row.de : row.c) << row.field;
      EXPECT_DOUBLE_EQ(field->valueFromText(field->text()), row.value) << "reads back";
    }
  }
  QLocale::setDefault(QLocale::c());
}

// A status message too long for the bar is there whole as its tooltip.
TEST_F(RecorderTest, TheStatusBarsTooltipHoldsItsMessageWhole) {
  window().graph().select(0.00772505, 4.91476);
  QStatusBar* bar = window().statusBar();
  ASSERT_FALSE(bar->currentMessage().isEmpty());
  EXPECT_EQ(bar->toolTip(), bar->currentMessage());
  window().graph().clear_selection();
  EXPECT_EQ(bar->toolTip(), "No range selected: the analysis takes the whole run");
}

// Results by their magnitude: the warm-up's mean, 261 / 7 = 37.2857..., is 37.29.
TEST_F(RecorderTest, ResultsAreWrittenToTheirSignificantDigits) {
  const Lesson lesson("digits");
  ASSERT_TRUE(window().open_session(QString::fromStdString(lesson.file.string())));
  auto* list = find<QListWidget>("runs");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  window().set_analysed_signal(3);
  window().analyse_statistics();
  EXPECT_TRUE(window().analysis_text().startsWith("Warm-up: v, the whole run: n = 7, min 5, max 95, mean 37.29, "))
      << window().analysis_text().toStdString();
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  window().analyse_statistics();
  EXPECT_TRUE(window().analysis_text().contains(", mean 37,29, ")) << window().analysis_text().toStdString();
  QLocale::setDefault(QLocale::c());
}

// A fit cleared by a switch of the mode takes its result text with it: no result
// stays for a line no longer drawn.
TEST_F(RecorderTest, AModeSwitchClearsTheFitAndItsResultTogether) {
  record_ramp(100, 0.5);
  window().set_analysed_signal(3);
  window().analyse_line();
  ASSERT_TRUE(window().fitted_line());
  QTest::qWait(100);
  const auto fits_drawn = [&] {
    const auto series = series_of(window().graph());
    return std::count_if(series.begin(), series.end(), [](QLineSeries* s) { return s->name() == "line fit"; });
  };
  EXPECT_EQ(fits_drawn(), 1);
  EXPECT_FALSE(find<QLabel>("results")->text().isEmpty());
  window().set_mode(RecorderWindow::Mode::Xy);
  QTest::qWait(100);
  EXPECT_EQ(fits_drawn(), 0);
  EXPECT_EQ(find<QLabel>("results")->text().toStdString(), "") << "the line is gone, its result too";
  EXPECT_EQ(window().analysis_text().toStdString(), "");
}

}  // namespace
}  // namespace korva::recorder
