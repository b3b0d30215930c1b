// The message box and the unhandled-error box: modal boxes on QMessageBox.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <vector>

namespace korva::forms {

// Message box styles, added together: the buttons, an icon and the default button
// (the same values the control site passes).
namespace box {
inline constexpr int OkOnly = 0;
inline constexpr int OkCancel = 1;
inline constexpr int AbortRetryIgnore = 2;
inline constexpr int YesNoCancel = 3;
inline constexpr int YesNo = 4;
inline constexpr int RetryCancel = 5;
inline constexpr int Critical = 16;
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;
inline constexpr int DefaultButton1 = 0;
inline constexpr int DefaultButton2 = 256;
inline constexpr int DefaultButton3 = 512;

// The button that closed the box.
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
}  // namespace box

// The program's title: the caption of its boxes when none is given (the application
// name, which the program's start sets).
QString program_title();

// Shows a modal box with `text`, the buttons, icon and default button of `style`,
// titled `caption` (the program's title when empty), and returns the button that
// closed it (box::Ok, ...). Escape and the close box answer Cancel where the box has
// one, its only button otherwise.
int message_box(const QString& text, int style = box::OkOnly, const QString& caption = {});

// How every box that tells a run-time error says it: "Run-time error 'N':", a blank
// line, then the description.
QString runtime_error_text(int number, const QString& description);

// The box for an error no handler caught: titled with the program's title, the
// error's runtime_error_text, and OK. Also written to
// standard error. When it is closed the program ends with exit status 1 (see
// end_program). Returns only when a BoxWatcher keeps the program alive.
void unhandled_error(int number, const QString& description);

// Ends the program with `status`: leaves the event loop (exec() returns `status`),
// or exits at once when no event loop runs yet. From then on program_ending() is
// true and no further handler runs.
void end_program(int status);
bool program_ending();

// Test hook. While a BoxWatcher lives, boxes are built as usual but not shown: each
// is recorded and answered by `answer` (default: its default button), and the
// unhandled-error box records the error and the exit status instead of ending the
// process. Watchers nest: the newest one sees the boxes, and when it goes the one
// before it sees them again (so a test can catch, in one scope, the boxes it
// expects while an outer watcher catches the rest). Destroy them newest first.
//
// A watcher made with Ending::EndsProgram lets end_program() end the program as it
// would without one (a test's hooks loaded into a whole program use that).
class BoxWatcher {
 public:
  struct Seen {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool unhandled_error = false;
    int default_answer = 0;  // what the box's default button answers
  };
  enum class Ending { Recorded, EndsProgram };

  explicit BoxWatcher(std::function<int(const Seen&)> answer = {}, Ending ending = Ending::Recorded);
  ~BoxWatcher();
  BoxWatcher(const BoxWatcher&) = delete;
  BoxWatcher& operator=(const BoxWatcher&) = delete;

  const std::vector<Seen>& seen() const { return seen_; }
  // The exit status end_program() was asked for, or -1.
  int exit_status() const { return exit_status_; }

 private:
  friend int answer_box(QMessageBox& box, bool unhandled);
  friend void end_program(int status);
  std::function<int(const Seen&)> answer_;
  Ending ending_;
  BoxWatcher* outer_;
  std::vector<Seen> seen_;
  int exit_status_ = -1;
};

}  // namespace korva::forms
