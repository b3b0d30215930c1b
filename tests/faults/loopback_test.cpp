// The loop-back experiment as two programs on one virtual board: analog_slider
// (a child process, its slider moved by keys) drives out1, wired to the voltage
// input, and volt_reader (here) logs the voltage at each click. Each program's
// operations reach the board whole, so volt_reader logs exactly what the slider
// set, also while the slider moves at the same time.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "korva/labs/lab_test.h"
#include "volt_reader/form1.h"

extern char** environ;

namespace korva::faults {
namespace {

using labs::volt_reader::Form1;

// The slider program, spoken to through two pipes.
class SliderProgram {
 public:
  SliderProgram() {
    int to[2], from[2];
    EXPECT_EQ(pipe2(to, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(from, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from[1], 1);
    std::string program = LOOPBACK_SLIDER;
    char* argv[] = {program.data(), nullptr};
    EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(to[0]);
    close(from[1]);
    in_ = fdopen(to[1], "w");
    out_ = fdopen(from[0], "r");
  }
  ~SliderProgram() {
    fclose(in_);
    int status = 0;
    waitpid(pid_, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    fclose(out_);
  }
  // Presses `key` on the slider; the output the program set.
  int press(const char* key) {
    ask(key);
    return answer();
  }
  // The same in two halves: the keys asked for, and later what they set.
  void ask(const char* keys) {
    std::fprintf(in_, "%s\n", keys);
    std::fflush(in_);
  }
  int answer() {
    char line[64] = {};
    int value = -1;
    EXPECT_TRUE(std::fgets(line, sizeof line, out_) && std::sscanf(line, "out1 %d", &value) == 1)
        << "the slider program answered nothing";
    return value;
  }

 private:
  pid_t pid_ = 0;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
};

class Loopback : public korva::testing::LabTest {};

// The last line of the log box.
std::string last_line(Form1& form) {
  const std::string text = form.Text1.text().toStdString();
  return text.substr(text.rfind('\n') + 1);
}

TEST_F(Loopback, VoltReaderLogsWhatTheSliderSet) {
  board().wire(sim::Input::V, sim::Wire{0, 0.0});  // out1 to the voltage input
  SliderProgram slider;
  Form1 form;
  form.show();
  struct Step {
    const char* key;
    int out1;
    const char* logged;
  };
  const Step steps[] = {{"End", 255, "4.98046875"}, {"PageDown", 250, "4.8828125"}, {"Home", 0, "0"},
                        {"Right", 1, "0.01953125"}, {"PageUp", 6, "0.1171875"},    {"Left", 5, "0.09765625"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    ASSERT_EQ(slider.press(s.key), s.out1);
    // volt_reader's clicks, several to each step of the slider's.
    for (int i = 0; i < 3; ++i) {
      click(form.Command1);
      EXPECT_EQ(last_line(form), s.logged);
    }
  }

  // The slider rocked between 100 and 105 while volt_reader reads: every
  // reading is one of the two, never a reading the other program's traffic
  // garbled.
  slider.press("Home");
  ASSERT_EQ(slider.press("Right 100"), 100);
  slider.ask("Swing 4000");  // longer than the clicks take
  int others = 0;
  for (int i = 0; i < 200; ++i) {
    click(form.Command1);
    const std::string logged = last_line(form);
    if (logged != "1.953125" && logged != "2.05078125") ++others;
  }
  EXPECT_EQ(others, 0) << "readings that were neither 100 nor 105 counts";
  EXPECT_EQ(slider.answer(), 100);
}

}  // namespace
}  // namespace korva::faults
