// What the lab programs' tests share: each test process gets its own environment
// with the real board control registered and the virtual board at port 888.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

#include "korva/sim/board.h"

namespace korva::labs::test {

class LabTest : public ::testing::Test {
 protected:
  // isolate(), the control registered, the virtual board at power-on state.
  void SetUp() override;

  sim::Board& board() { return *board_; }

 private:
  std::optional<sim::Board> board_;
};

// Registers, in place of the build's control, a copy of it in a folder with no
// driver beside it: its first channel read fails with error 53 (File not found).
void register_control_without_driver();

// A lab program of this build run as a child process under the offscreen platform,
// with the test's environment (less LD_LIBRARY_PATH) plus `extra` ("NAME=value"),
// its boxes answered at once (KORVA_ANSWER_BOXES). Waits for it to end.
struct ProgramRun {
  int exit_status = -1;
  bool crashed = false;
  QString standard_error;
};
ProgramRun run_program(const std::filesystem::path& program, const QStringList& extra = {});

}  // namespace korva::labs::test
