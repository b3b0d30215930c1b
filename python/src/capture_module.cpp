// korvalab._capture: the capture library for the korvalab package (see
// korvalab/capture.py, which gives it its Python shape). Results come back as
// numpy arrays: the times as float64 seconds, the counts as one int32 array per
// input (int32, so that arithmetic on counts does not wrap around as 8-bit
// numbers would).
//
// The GIL is let go while the board is read, so that other Python threads go
// on; Ctrl-C ends a capture after the read in progress, and the samples taken
// until then come back, marked interrupted.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "korva/automation/runtime_error.h"
#include "korva/capture/capture.h"
#include "korva/capture/session.h"

namespace py = pybind11;
namespace ka = korva::automation;
namespace kcap = korva::capture;

namespace {

// The number the module gives errors that are not the control's run-time
// errors (the driver's range check, the port's own failures), as _core does.
constexpr int kInternalError = 51;

[[noreturn]] void raise_board_error(int number, const std::string& description) {
  const py::object error = py::module_::import("korvalab._core").attr("BoardError");
  PyErr_SetObject(error.ptr(), py::make_tuple(number, description).ptr());
  throw py::error_already_set();
}

// Runs `body` without the GIL, turning the library's errors into BoardError.
template <class Body>
auto board_call(Body body) {
  std::optional<std::pair<int, std::string>> failed;
  decltype(body()) result{};
  {
    py::gil_scoped_release unlocked;
    try {
      result = body();
    } catch (const ka::RuntimeError& e) {
      failed.emplace(e.number(), e.description());
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const py::error_already_set&) {
      throw;
    } catch (const std::exception& e) {
      failed.emplace(kInternalError, e.what());
    }
  }
  if (failed) raise_board_error(failed->first, failed->second);
  return result;
}

// Column `column` of samples x width counts, as an int32 array.
py::array_t<std::int32_t> column_of(const std::vector<std::uint8_t>& counts, std::size_t width, std::size_t column) {
  const std::size_t n = width ? counts.size() / width : 0;
  py::array_t<std::int32_t> out(static_cast<py::ssize_t>(n));
  auto* data = out.mutable_data();
  for (std::size_t k = 0; k < n; ++k) data[k] = counts[k * width + column];
  return out;
}

// A session's blocks gathered for numpy: the times, the counts, and a sweep's
// values set. Called on the session's thread, without the GIL.
class Gathered : public kcap::Listener {
 public:
  explicit Gathered(std::optional<std::uint64_t> expected, std::size_t width) {
    if (expected) {
      // A count is a bound that a duration or Ctrl-C may end first: room for
      // at most a million samples is made ahead, the rest as they come.
      const std::size_t ahead = std::min<std::uint64_t>(*expected, 1u << 20);
      t.reserve(ahead);
      counts.reserve(ahead * width);
    }
  }
  void block(const kcap::Block& b) override {
    t.insert(t.end(), b.t.begin(), b.t.end());
    counts.insert(counts.end(), b.counts.begin(), b.counts.end());
    set.insert(set.end(), b.set.begin(), b.set.end());
  }
  std::vector<double> t;
  std::vector<std::uint8_t> counts, set;
};

// Runs `session` to its end while this thread waits without the GIL, looking
// for signals every 10 ms, also while a trigger is awaited or a sweep settles
// and no block comes. Ctrl-C (KeyboardInterrupt) stops the session and keeps
// what it took: true. Any other exception a signal handler raises (a SIGTERM
// handler's SystemExit, say) stops it too and goes on up once it has ended.
// The session's own error is then raised as BoardError.
bool run_to_end(kcap::Session& session) {
  {
    py::gil_scoped_release unlocked;
    session.start();
  }
  bool interrupted = false;
  for (;;) {
    bool ended = false;
    {
      py::gil_scoped_release unlocked;
      ended = session.wait(0.01);
    }
    if (ended) break;
    if (PyErr_CheckSignals() != 0) {
      {
        py::gil_scoped_release unlocked;
        session.stop();
        session.wait();
      }
      if (!PyErr_ExceptionMatches(PyExc_KeyboardInterrupt)) throw py::error_already_set();
      PyErr_Clear();
      interrupted = true;
      break;
    }
  }
  if (session.error()) board_call([&] {
    session.rethrow_error();
    return 0;
  });
  return interrupted;
}

py::dict capture(std::uint16_t port, const std::vector<int>& inputs, double rate, std::optional<std::uint64_t> count,
                 std::optional<double> duration, std::optional<std::tuple<int, double, bool, std::size_t, double>> trigger,
                 const std::vector<std::pair<int, int>>& steps) {
  kcap::Settings s;
  s.port = port;
  s.inputs = inputs;
  s.rate = rate;
  s.count = count;
  s.duration_s = duration;
  if (trigger) {
    const auto& [input, level, rising, pre, timeout] = *trigger;
    s.trigger = kcap::Trigger{input, level, rising ? kcap::Edge::Rising : kcap::Edge::Falling, pre, timeout};
  }
  for (const auto& [output, value] : steps) {
    s.steps.push_back({output, static_cast<std::uint8_t>(value)});
  }
  std::optional<kcap::Session> session;
  board_call([&] {
    session.emplace(s);  // the settings checked: RuntimeError 5 or 380
    return 0;
  });
  Gathered all(count, inputs.size());
  session->add(all);
  const bool interrupted = run_to_end(*session);
  const kcap::Summary& summary = session->summary();
  py::dict out;
  py::array_t<double> t(static_cast<py::ssize_t>(all.t.size()));
  std::copy(all.t.begin(), all.t.end(), t.mutable_data());
  out["t"] = t;
  py::list columns;
  for (std::size_t i = 0; i < inputs.size(); ++i) columns.append(column_of(all.counts, inputs.size(), i));
  out["counts"] = columns;
  out["missed"] = summary.missed;
  out["rate"] = summary.rate;
  out["triggered"] = summary.triggered;
  out["timed_out"] = summary.timed_out;
  out["no_answer"] = summary.no_answer;
  out["interrupted"] = interrupted;
  return out;
}

py::dict sweep(std::uint16_t port, int output, const std::vector<int>& values, double settle,
               const std::vector<int>& inputs) {
  kcap::SweepSettings s;
  s.port = port;
  s.output = output;
  for (int v : values) s.values.push_back(static_cast<std::uint8_t>(v));
  s.settle_s = settle;
  s.inputs = inputs;
  std::optional<kcap::Session> session;
  board_call([&] {
    session.emplace(s);
    return 0;
  });
  Gathered all(s.values.size(), inputs.size());
  session->add(all);
  const bool interrupted = run_to_end(*session);
  py::dict out;
  py::array_t<std::int32_t> set(static_cast<py::ssize_t>(all.set.size()));
  std::copy(all.set.begin(), all.set.end(), set.mutable_data());
  out["values"] = set;
  py::list columns;
  for (std::size_t i = 0; i < inputs.size(); ++i) columns.append(column_of(all.counts, inputs.size(), i));
  out["counts"] = columns;
  out["no_answer"] = session->summary().no_answer;
  out["interrupted"] = interrupted;
  return out;
}

}  // namespace

PYBIND11_MODULE(_capture, m) {
  m.doc() = "The capture library (use Board.capture and Board.sweep of the korvalab package).";
  m.def("capture", &capture, py::arg("port"), py::arg("inputs"), py::arg("rate"), py::arg("count"),
        py::arg("duration"), py::arg("trigger"), py::arg("steps"));
  m.def("sweep", &sweep, py::arg("port"), py::arg("output"), py::arg("values"), py::arg("settle"), py::arg("inputs"));
  m.attr("BUS_PACE") = kcap::kBusPace;
}
