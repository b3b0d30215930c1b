// korvalab._core: the board control as a Python object.
//
// A Board holds one board control, created by ProgID and called by DISPID
// through the automation layer, exactly as a lab program's window holds its
// Korva1: the control binds the bus driver lazily, checks the port address and
// raises its run-time errors in the same way. The module is the control's
// container: the port-address message box becomes a ValueError, and every error
// the control, the driver or the port-I/O service raises becomes a Python
// exception; none ends the interpreter.
//
// The GIL stays held during a call: the control is single-threaded, and holding
// the GIL is what keeps two Python threads from calling it at once.
#include <dlfcn.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "korva/automation/create.h"
#include "korva/automation/runtime_error.h"
#include "korva/automation/variant.h"
#include "korva/board/facts.h"
#include "korva/control/korva_members.h"
#include "korva/tools/volts_text.h"
#include "own_board.h"

namespace py = pybind11;
namespace ka = korva::automation;
namespace kc = korva::control;

namespace {

// The Python names of the eight inputs, in channel order (channel 1 is temp).
// (string literals, so each view's data() ends in a NUL).
constexpr auto& kChannelNames = korva::board::kInputNames;
constexpr int kChannelCount = korva::board::kInputCount;

// Errors that are not run-time errors of the platform (the driver's range check,
// the port-I/O service's failures) carry the number the lab programs' error box
// shows for them, with their own text.
constexpr int kInternalError = 51;

// The module's site: no window, so a message box is remembered for the call
// that caused it to report.
class ModuleSite : public ka::PlainSite {};

// A Python value as the Variant a lab program would pass: whole numbers as Long
// (a number beyond Long as Double, so that the control's coercion answers it
// with Overflow), floats as Double, text as String, None as Null.
ka::Variant to_variant(py::handle value, const char* what) {
  if (value.is_none()) return ka::Variant::null();
  if (PyBool_Check(value.ptr())) return ka::Variant(value.ptr() == Py_True);
  if (PyFloat_Check(value.ptr())) return ka::Variant(PyFloat_AsDouble(value.ptr()));
  if (PyIndex_Check(value.ptr())) {
    const py::int_ number = py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr()));
    if (!number) throw py::error_already_set();
    int overflow = 0;
    const long long n = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    if (overflow == 0 && n >= std::numeric_limits<std::int32_t>::min() &&
        n <= std::numeric_limits<std::int32_t>::max())
      return ka::Variant(static_cast<std::int32_t>(n));
    if (overflow != 0) return ka::Variant(overflow > 0 ? HUGE_VAL : -HUGE_VAL);
    return ka::Variant(static_cast<double>(n));
  }
  if (PyUnicode_Check(value.ptr())) return ka::Variant(value.cast<std::string>());
  throw py::type_error(std::string(what) + " takes a number or its text, not " +
                       std::string(py::str(py::type::handle_of(value).attr("__name__"))));
}

// The Python text of a value for a message: repr(value).
std::string shown(py::handle value) { return py::repr(value).cast<std::string>(); }

// A count for an output or for volts_text: a whole number from 0 to 255 (an
// int, or anything that stands for one, such as a numpy integer). A float, a
// bool or a number out of range is a ValueError naming it; text and other kinds
// are a TypeError. The control would round 2.5 to 2 and take True as 255, which
// a script never means.
// For an output, a float gets a hint: the student may have meant volts.
std::uint8_t whole_count(py::handle value, const std::string& what, bool is_output) {
  const std::string wanted = what + " takes a whole number from 0 to 255";
  if (PyBool_Check(value.ptr()) || PyFloat_Check(value.ptr()))
    throw py::value_error(wanted + ", not " + shown(value) +
                          (PyFloat_Check(value.ptr()) && is_output
                               ? " (round it first, or give volts to set_volts('" + what + "', ...))"
                               : ""));
  if (!PyIndex_Check(value.ptr()))
    throw py::type_error(wanted + ", not " + std::string(py::str(py::type::handle_of(value).attr("__name__"))) + " " +
                         shown(value));
  const py::int_ number = py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr()));
  if (!number) throw py::error_already_set();
  int overflow = 0;
  const long long n = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
  if (overflow != 0 || n < 0 || n > 255) throw py::value_error(wanted + ", not " + shown(value));
  return static_cast<std::uint8_t>(n);
}

int channel_number(std::string_view name) {
  for (int n = 1; n <= kChannelCount; ++n)
    if (name == kChannelNames[n - 1]) return n;
  throw py::value_error("no input named '" + std::string(name) +
                        "': the inputs are temp, light, r, v, ext1, ext2, ext3, ext4");
}

// The board the next control of this process drives: `board` ("virtual",
// "hardware", "i2c /dev/i2c-1") or, for None, the one the lab's setting
// chooses, with the board control of the module's own tree (a build tree or
// the installation). A module outside any tree leaves both to the loader and
// the user's registration.
void use_board(const py::object& board) {
  namespace kt = korva::tools;
  std::optional<kt::Board> forced;
  if (!board.is_none()) {
    if (!py::isinstance<py::str>(board))
      throw py::type_error("board is 'virtual', 'hardware' or 'i2c DEVICE', not " +
                           std::string(py::str(py::type::handle_of(board).attr("__name__"))));
    try {
      forced = kt::parse_board_setting(board.cast<std::string>(), "board=" + std::string(py::repr(board)));
    } catch (const kt::BadSetting& e) {
      throw py::value_error(e.what());
    }
  }
  Dl_info self{};
  dladdr(reinterpret_cast<void*>(&use_board), &self);
  const auto tree = kt::find_tree(std::filesystem::path(self.dli_fname != nullptr ? self.dli_fname : "").parent_path(),
                                  KORVA_TREE_FROM_BUILD, KORVA_TREE_FROM_INSTALL);
  if (!tree) {
    if (forced)
      throw std::runtime_error("board= needs the korvalab module of an installation or a build tree, and " +
                               std::string(self.dli_fname != nullptr ? self.dli_fname : "this module") +
                               " is outside any");
    return;
  }
  const kt::BoardChoice choice = kt::choose_own_board(forced, "chosen by board=");
  try {
    kt::use_own_board(choice, *tree);
  } catch (const kt::NeedsRestart& restart) {
    throw std::runtime_error(std::string(restart.what()) + ": start Python as LD_LIBRARY_PATH=" +
                             restart.library_path + " python3 ...");
  }
}

class Board {
 public:
  Board(const py::object& port, const py::object& board)
      : korva_((use_board(board), ka::create_control(kc::kProgId, &site_))) {
    // A newly placed control: it starts at 888 and takes its size; then the
    // address asked for, through the control's own check.
    korva_->init_properties();
    korva_->resize();
    set_port(port);
  }

  std::string port() const { return ka::to_text(control().get(kc::dispid::ParallelPortAddress)); }

  void set_port(py::handle port) {
    const int boxes = site_.message_count();
    control().put(kc::dispid::ParallelPortAddress, to_variant(port, "port"));
    if (site_.message_count() != boxes)
      throw py::value_error(site_.last_text() + ": " + std::string(py::repr(port)));
  }

  int read(int channel) { return ka::to_byte(control().get(kc::channel_dispid(channel))); }
  int read_named(std::string_view name) { return read(channel_number(name)); }

  py::dict read_all() {
    py::dict out;
    for (int n = 1; n <= kChannelCount; ++n) out[kChannelNames[n - 1].data()] = read(n);
    return out;
  }

  void write(ka::DispId output, py::handle value, const char* name) {
    const std::uint8_t count = whole_count(value, name, true);
    control().put(output, ka::Variant(static_cast<std::int32_t>(count)));
  }

  bool online() { return ka::to_boolean(control().get(kc::dispid::Online)); }

  // Raises "Device unavailable" when neither converter answers: every input
  // of an unplugged board reads 255, which is a reading like any other.
  void require_online() {
    if (!online())
      throw ka::RuntimeError(ka::err::DeviceUnavailable,
                             "Device unavailable: no converter answers at port " + port() +
                                 " (the board is unplugged, switched off or on another port; unplugged, every "
                                 "input reads 255)",
                             "korvalab");
  }

  // Lets the board control go; the board keeps its outputs as they are.
  void close() { korva_ = {}; }
  bool closed() const { return !korva_; }

 private:
  ka::Control& control() const {
    if (!korva_) throw py::value_error("this Board is closed");
    return *korva_;
  }

  ModuleSite site_;            // outlives the control that points at it
  ka::ControlHandle korva_;
};

// korvalab.BoardError(number, description): its args are the pair, its text
// names both.
py::object make_board_error(py::module_& m) {
  static const char doc[] =
      "An error the board control reported.\n\n"
      "number is the run-time error number, description its text, the same pair a\n"
      "lab program's error box shows: 68 Device unavailable (check=True and no\n"
      "converter answers, or an I2C adapter failed a transfer: unplugged, a\n"
      "timeout, a bus error), 53 when the bus driver libKorva_i2c.so cannot be found,\n"
      "453 when it lacks a function, 429 when the board control is not registered, 51 for the\n"
      "driver's and the parallel port's own errors (their text says what to do).";
  auto cls = py::reinterpret_steal<py::object>(
      PyErr_NewExceptionWithDoc("korvalab.BoardError", doc, PyExc_Exception, nullptr));
  if (!cls) throw py::error_already_set();
  const py::object property = py::module_::import("builtins").attr("property");
  cls.attr("number") = property(py::cpp_function([](py::object self) { return self.attr("args")[py::int_(0)]; }),
                                py::none(), py::none(), "The run-time error number (6 for Overflow, ...).");
  cls.attr("description") = property(
      py::cpp_function([](py::object self) { return self.attr("args")[py::int_(1)]; }), py::none(), py::none(),
      "What went wrong, in the control's words.");
  cls.attr("__str__") = py::cpp_function(
      [](py::object self) {
        return py::str("{} (run-time error {})").format(self.attr("args")[py::int_(1)], self.attr("args")[py::int_(0)]);
      },
      py::is_method(cls));
  m.attr("BoardError") = cls;
  return cls;
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The board control, called by DISPID as the lab programs call it (use the korvalab package).";

  static py::handle board_error = make_board_error(m).release();
  py::register_exception_translator([](std::exception_ptr thrown) {
    if (!thrown) return;
    const auto raise = [](int number, const std::string& description) {
      PyErr_SetObject(board_error.ptr(), py::make_tuple(number, description).ptr());
    };
    try {
      std::rethrow_exception(thrown);
    } catch (const ka::RuntimeError& e) {
      raise(e.number(), e.description());
    } catch (const py::builtin_exception&) {
      throw;  // the module's own ValueError and TypeError
    } catch (const py::error_already_set&) {
      throw;
    } catch (const std::bad_alloc&) {
      throw;  // MemoryError
    } catch (const std::exception& e) {
      raise(kInternalError, e.what());
    }
  });

  py::class_<Board> board(m, "Board", R"(The Korvalab board on one parallel port.

Board(port=888, *, board=None) reaches the board through its board control,
as the lab programs do, on the board the lab programs open on: the virtual
board unless the board setting (korvalab --board says which) chooses the
hardware or an I2C adapter. board='virtual', 'hardware' or 'i2c /dev/i2c-1'
chooses for this program; a program stays on the board its first Board uses. port is the parallel port's address: 888 (the first port, &H378),
956 (&H3BC) or 632 (&H278), as a number or as text ("&H378", " 888 "). Any other
address raises ValueError("Error Parallel Port Address: ..."). Creating a Board
touches no port yet; the first reading does.

Each input is an attribute that reads the board afresh every time:

    temp    the temperature sensor       ext1  external input 1
    light   the light sensor             ext2  external input 2
    r       the resistance input         ext3  external input 3
    v       the voltage input            ext4  external input 4

A reading is a count from 0 to 255 (0 V to 5 V in 256 steps; korvalab.volts()
turns it into volts). out1 and out2 set the two analog outputs to a whole
number from 0 to 255; they can only be set, not read back. online tells whether
the board answers.

An unplugged board (or one switched off, or on another port) reads 255 on every
input, and a converter chip that is missing reads 255 on its four; online is
then False (when neither chip answers). Pass check=True to read_all() or
record() to have that raise BoardError 68 instead of giving 255s.)");
  board.def(py::init<const py::object&, const py::object&>(), py::arg("port") = 888, py::kw_only(),
            py::arg("board") = py::none())
      .def_property(
          "port", &Board::port, [](Board& b, const py::object& port) { b.set_port(port); },
          "The port address as the board control gives it, as text: '&H378' for 888.\n"
          "Setting it takes 888, 956 or 632 (or their text) and raises ValueError for\n"
          "any other address, which leaves the address as it was.")
      .def_property_readonly("online", &Board::online,
                             "True when the board answers: either converter chip acknowledges its\n"
                             "address. It reads no input and changes no output.")
      .def("read", &Board::read_named, py::arg("name"),
           "The count (0..255) of the input called name ('temp', 'light', ..., 'ext4'),\n"
           "read afresh.")
      .def("read_all", &Board::read_all,
           "All eight inputs as a dict {name: count}, in the order temp, light, r, v,\n"
           "ext1, ext2, ext3, ext4; one reading each.")
      .def("_require_online", &Board::require_online,
           "Raises BoardError 68 (Device unavailable) when neither converter answers.")
      .def("close", &Board::close, "Lets the board control go; the outputs keep their values.")
      .def_property_readonly("closed", &Board::closed, "True once close() has been called.");

  static const char* const kChannelDocs[] = {
      "The temperature sensor's count, 0..255, read afresh.",
      "The light sensor's count, 0..255, read afresh.",
      "The resistance input's count, 0..255, read afresh.",
      "The voltage input's count, 0..255, read afresh.",
      "External input 1's count, 0..255, read afresh.",
      "External input 2's count, 0..255, read afresh.",
      "External input 3's count, 0..255, read afresh.",
      "External input 4's count, 0..255, read afresh.",
  };
  for (int n = 1; n <= kChannelCount; ++n)
    board.def_property_readonly(kChannelNames[n - 1].data(), [n](Board& b) { return b.read(n); }, kChannelDocs[n - 1]);

  struct Output {
    const char* name;
    ka::DispId dispid;
    const char* doc;
  };
  static const Output kOutputs[] = {
      {"out1", kc::dispid::AnalogOutCh1,
       "Analog output 1 (on converter chip 0): set it to a whole number 0..255 (0 V to\n"
       "4.98 V; set_volts('out1', 2.5) takes volts). It keeps that value until set again,\n"
       "also after the program ends. It cannot be read. Anything else (2.5, True, 300)\n"
       "raises ValueError, text raises TypeError; nothing reaches the board then."},
      {"out2", kc::dispid::AnalogOutCh2,
       "Analog output 2 (on converter chip 1): set it to a whole number 0..255 (0 V to\n"
       "4.98 V; set_volts('out2', 2.5) takes volts). It keeps that value until set again,\n"
       "also after the program ends. It cannot be read. Anything else (2.5, True, 300)\n"
       "raises ValueError, text raises TypeError; nothing reaches the board then."},
  };
  for (const Output& out : kOutputs) {
    board.def_property(
        out.name,
        [&out](Board&) -> py::object {
          throw py::attribute_error(std::string(out.name) + " can only be set: the board cannot read its outputs back");
        },
        [&out](Board& b, const py::object& value) { b.write(out.dispid, value, out.name); }, out.doc);
  }

  board.def("__repr__", [](Board& b) { return "<korvalab.Board port=" + b.port() + ">"; });

  m.def(
      "volts_text",
      [](const py::object& count) { return korva::tools::volts_text(whole_count(count, "volts_text", false)); },
      py::arg("count"),
      "The voltage of a count (0..255) as text with one to four decimals: 0 gives\n"
      "'0.0', 128 gives '2.5', 255 gives '4.9805' (a half rounds away from zero, as\n"
      "the lab programs show volts; korvactl watch --volts writes the same).");

  py::tuple names(kChannelCount);
  for (int n = 1; n <= kChannelCount; ++n) names[n - 1] = kChannelNames[n - 1];
  m.attr("CHANNELS") = names;
  py::tuple outputs(korva::board::kOutputCount);
  for (int k = 0; k < korva::board::kOutputCount; ++k) outputs[k] = korva::board::kOutputNames[k];
  m.attr("OUTPUTS") = outputs;
  m.attr("__version__") = KORVA_VERSION;
}
