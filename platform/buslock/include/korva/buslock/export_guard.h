// The C exports of the bus driver and of the bus services beneath it raise
// their errors as C++ exceptions, through the C linkage, to callers that catch
// them (the board control, the capture library, a test): one toolchain builds
// every library. A caller that cannot catch one (a C program, Python's ctypes,
// any frame without unwind information) would have the program end in
// std::terminate instead. c_export runs an export's body and lets its error go
// on to the caller only when a handler above it will take it; otherwise the
// error is told on standard error, errno is set, and the export returns the
// value given for a failure.
//
// How: the error is caught here and thrown on from the catch block. The C++
// runtime first searches the frames above for a handler and, finding none,
// calls the terminate handler before any frame is unwound; the handler this
// file installs (once, passing on to the one it replaced) jumps back into that
// catch block, which then reports the error and returns. Where a handler is
// found the error unwinds on as any other, clearing the way back first.
#pragma once

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <system_error>

#include <cxxabi.h>

namespace korva::buslock {

namespace export_guard_detail {

inline thread_local std::jmp_buf* t_no_handler = nullptr;
inline std::terminate_handler g_previous = nullptr;

[[noreturn]] inline void on_terminate() {
  if (std::jmp_buf* back = t_no_handler) {
    t_no_handler = nullptr;
    std::longjmp(*back, 1);
  }
  if (g_previous != nullptr) g_previous();
  std::abort();
}

inline void install() {
  static std::once_flag once;
  std::call_once(once, [] { g_previous = std::set_terminate(on_terminate); });
}

// The way back into the catch block, for as long as the error searches for a
// handler; cleared when the error unwinds through the export.
class WayBack {
 public:
  explicit WayBack(std::jmp_buf* back) { t_no_handler = back; }
  ~WayBack() { t_no_handler = nullptr; }
  WayBack(const WayBack&) = delete;
  WayBack& operator=(const WayBack&) = delete;
};

// The error being handled, told as the export's: "libKorva_i2c.so: KORVA_Read: ...".
inline void report(const char* library, const char* name) {
  int error = EIO;
  const char* what = "an unknown error";
  try {
    throw;
  } catch (const std::system_error& e) {
    error = e.code().category() == std::generic_category() ? e.code().value() : EIO;
    what = e.what();
    std::fprintf(stderr, "%s: %s: %s\n", library, name, what);
  } catch (const std::exception& e) {
    error = EINVAL;
    std::fprintf(stderr, "%s: %s: %s\n", library, name, e.what());
  } catch (...) {
    std::fprintf(stderr, "%s: %s: %s\n", library, name, what);
  }
  errno = error;
}

// Called from the export's catch block with its error: throws it on, or, when
// no handler above takes it, reports it and returns `on_error`. Out of line, as
// a function that calls setjmp is never inlined: the export's own path, run at
// every port access, stays inline in the export.
template <class Result>
[[gnu::noinline]] Result pass_on(const char* library, const char* name, Result on_error) {
  install();
  std::jmp_buf back;
  if (setjmp(back) == 0) {
    const WayBack way(&back);
    throw;
  }
  // No handler above: the runtime has taken the error as caught once more
  // before it called the terminate handler.
  __cxxabiv1::__cxa_end_catch();
  report(library, name);
  return on_error;
}

}  // namespace export_guard_detail

// Runs `body` as the export `name` of `library`; returns what it returns, or
// `on_error` when it fails and no caller above would catch the error.
template <class Result, class Body>
Result c_export(const char* library, const char* name, Result on_error, Body&& body) {
  try {
    return body();
  } catch (...) {
    return export_guard_detail::pass_on(library, name, on_error);
  }
}

// As above, for an export that returns nothing.
template <class Body>
void c_export(const char* library, const char* name, Body&& body) {
  c_export(library, name, 0, [&] {
    body();
    return 0;
  });
}

}  // namespace korva::buslock
