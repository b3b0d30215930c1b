// What the lab programs' tests share: each test process gets its own environment
// with the real board control registered and the virtual board at port 888, and
// every box the program shows is caught instead of shown.
#pragma once

#include <sys/resource.h>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

#include "korva/forms/command_button.h"
#include "korva/forms/message_box.h"
#include "korva/sim/board.h"

namespace korva::testing {

// Boxes that the test does not catch with a BoxWatcher of its own, or take with
// take_boxes(), fail it: a stray "Data Full" or a run-time error box is a fault even
// when every other check passes.
class LabTest : public ::testing::Test {
 protected:
  struct Ending {
    std::vector<forms::BoxWatcher::Seen> boxes;
    int exit_status;  // what end_program() was asked for, or -1
  };

  // isolate(), the control registered, the virtual board at power-on state.
  void SetUp() override;
  // Fails the test on each box shown and not taken. A fixture that has a TearDown of
  // its own calls this one from it.
  void TearDown() override;

  sim::Board& board() { return *board_; }

  // A click on `button` with the left mouse button, as a student makes it.
  static void click(forms::CommandButton& button);

  // The boxes shown so far that no watcher of the test caught, and the exit status
  // asked for; then a fresh start, as if the program had been run again. Not while a
  // watcher of the test's own lives.
  Ending take_boxes();

 private:
  std::optional<sim::Board> board_;
  std::optional<forms::BoxWatcher> boxes_{std::in_place};
};

// Registers, in place of the build's control, a copy of it in a folder with no
// driver beside it: its first channel read fails with error 53 (File not found).
void register_control_without_driver();

// A lab program of this build run as a child process under the offscreen platform,
// with the test's environment (less LD_LIBRARY_PATH) plus `extra` ("NAME=value"),
// its boxes answered at once: the forms' program hooks are loaded into it
// (KORVA_TEST_ANSWER_BOXES; KORVA_TEST_CLICK=NAME in `extra` clicks a button, and
// with KORVA_TEST_QUIT_AFTER_CLICK=1 the program then quits). No file it writes
// may grow past `file_size_limit` bytes, as under ulimit -f (SIGXFSZ as the
// kernel sends it: the program itself is to ignore it). Waits for it to end.
struct ProgramRun {
  int exit_status = -1;
  bool crashed = false;
  QString standard_error;
};
ProgramRun run_program(const std::filesystem::path& program, const QStringList& extra = {},
                       rlim_t file_size_limit = RLIM_INFINITY);

}  // namespace korva::testing
