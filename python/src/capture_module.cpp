// korvalab._capture: the capture library for the korvalab package (see
// korvalab/capture.py, which gives it its Python shape). Results come back as
// numpy arrays: the times as float64 seconds, the counts as one int32 array per
// input (int32, so that arithmetic on counts does not wrap around as 8-bit
// numbers would).
//
// The GIL is let go while the board is read, so that other Python threads go
// on; it is taken again after each block to look for Ctrl-C, which ends the
// capture and is raised when it returns.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "korva/automation/runtime_error.h"
#include "korva/capture/capture.h"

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
  std::atomic<bool> interrupted{false};
  bool signalled = false;
  kcap::Captured all = board_call([&] {
    kcap::Capture c(s);
    c.stop_when(&interrupted);
    kcap::Captured got;
    got.summary = c.run([&](const kcap::Block& b) {
      got.t.insert(got.t.end(), b.t.begin(), b.t.end());
      got.counts.insert(got.counts.end(), b.counts.begin(), b.counts.end());
      py::gil_scoped_acquire locked;
      if (PyErr_CheckSignals() != 0) {
        signalled = true;
        PyErr_Fetch(nullptr, nullptr, nullptr);
        interrupted.store(true);
      }
    });
    return got;
  });
  if (signalled) {
    PyErr_SetNone(PyExc_KeyboardInterrupt);
    throw py::error_already_set();
  }
  py::dict out;
  py::array_t<double> t(static_cast<py::ssize_t>(all.t.size()));
  std::copy(all.t.begin(), all.t.end(), t.mutable_data());
  out["t"] = t;
  py::list columns;
  for (std::size_t i = 0; i < inputs.size(); ++i) columns.append(column_of(all.counts, inputs.size(), i));
  out["counts"] = columns;
  out["missed"] = all.summary.missed;
  out["rate"] = all.summary.rate;
  out["triggered"] = all.summary.triggered;
  out["timed_out"] = all.summary.timed_out;
  out["no_answer"] = all.summary.no_answer;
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
  const kcap::SweepResult result = board_call([&] { return kcap::sweep(s); });
  py::dict out;
  py::array_t<std::int32_t> set(static_cast<py::ssize_t>(result.values.size()));
  std::copy(result.values.begin(), result.values.end(), set.mutable_data());
  out["values"] = set;
  py::list columns;
  for (std::size_t i = 0; i < inputs.size(); ++i) columns.append(column_of(result.counts, inputs.size(), i));
  out["counts"] = columns;
  out["no_answer"] = result.no_answer;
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
