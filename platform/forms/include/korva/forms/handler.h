// Event handlers: every event a control raises runs its handler through one guard,
// which sends any error that escapes to the unhandled-error box.
#pragma once

#include <functional>
#include <utility>

namespace korva::forms {

// Runs `handler`. A RuntimeError that escapes shows the unhandled-error box with
// its number and description; any other exception shows it too (out of memory as
// error 7, the rest as error 51 with the exception's text). Then the program ends.
// Does nothing once the program is ending.
void run_handler(const std::function<void()>& handler);

// The handler of one event of one control, set once by the form.
class Handler {
 public:
  void set(std::function<void()> handler) { handler_ = std::move(handler); }
  explicit operator bool() const { return static_cast<bool>(handler_); }
  // Raises the event: runs the handler under the guard.
  void operator()() const {
    if (handler_) run_handler(handler_);
  }

 private:
  std::function<void()> handler_;
};

}  // namespace korva::forms
