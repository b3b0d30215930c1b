// Property bags under any sequence of writes, reads and removals, checked against
// a plain model (one value per name, names equal when they differ only in the
// letter case of ASCII letters, the first spelling kept); then the board control
// restores its saved state from the bag, saves it again, and is given port
// addresses of every kind.
//
// Input: one command per line.
//   w NAME=VALUE   write (VALUE as in variant_text.h: "I:956", "S:&H3BC", ...)
//   r NAME         read
//   d NAME         remove
//   p VALUE        put ParallelPortAddress on the control
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "check.h"
#include "korva/automation/create.h"
#include "korva/automation/number_reader.h"
#include "korva/automation/property_bag.h"
#include "korva/automation/registry.h"
#include "korva/automation/runtime_error.h"
#include "korva/control/korva_members.h"
#include "variant_text.h"

namespace ka = korva::automation;
namespace dispid = korva::control::dispid;
using ka::Variant;
using korva::fuzz::printable;

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

struct ModelEntry {
  std::string spelling;
  Variant value;
};
using Model = std::map<std::string, ModelEntry>;  // by lower-case name

void check_bag(const ka::PropertyBag& bag, const Model& model, const std::string& story) {
  KORVA_FUZZ_CHECK(bag.entries().size() == model.size(),
                   story + ": bag has " + std::to_string(bag.entries().size()) + " entries, model " +
                       std::to_string(model.size()));
  for (const auto& e : bag.entries()) {
    const auto it = model.find(lower(e.name));
    KORVA_FUZZ_CHECK(it != model.end(), story + ": unexpected entry " + printable(e.name));
    KORVA_FUZZ_CHECK(it->second.spelling == e.name && it->second.value == e.value,
                     story + ": entry " + printable(e.name) + " differs from the model");
  }
}

std::uint16_t address_of(ka::Control& control) {
  const Variant text = control.get(dispid::ParallelPortAddress);
  return static_cast<std::uint16_t>(ka::read_lenient_number(text.string()));
}

// The control is what a lab program restores its saved state into.
void check_control(const ka::PropertyBag& bag, const Model& model,
                   const std::vector<Variant>& puts, const std::string& story) {
  ka::PlainSite site;
  ka::ControlHandle control = ka::create_control(korva::control::kProgId, &site);

  // A saved address is taken as stored when it is a 16-bit integer; anything
  // else leaves the address the control starts with.
  control->init_properties();
  const std::uint16_t initial = address_of(*control);
  control->read_properties(bag);
  std::uint16_t expected = initial;
  if (const auto it = model.find("lpt_address"); it != model.end()) {
    try {
      expected = static_cast<std::uint16_t>(ka::to_integer(it->second.value));
    } catch (const ka::RuntimeError&) {
    }
  }
  const std::uint16_t restored = address_of(*control);
  KORVA_FUZZ_CHECK(restored == expected, story + ": restored address " + std::to_string(restored) +
                                             ", expected " + std::to_string(expected));

  ka::PropertyBag saved;
  control->write_properties(saved);
  KORVA_FUZZ_CHECK(static_cast<std::uint16_t>(ka::to_integer(saved.read("LPT_Address"))) == restored,
                   story + ": the saved address is not the one restored");

  // A put either sets one of the three port addresses or leaves the address and
  // says so in a message box; Null is the caller's error.
  std::uint16_t now = restored;
  for (const Variant& v : puts) {
    const int boxes = site.message_count();
    try {
      control->put(dispid::ParallelPortAddress, v);
    } catch (const ka::RuntimeError& e) {
      KORVA_FUZZ_CHECK(v.is_null() && e.number() == ka::err::InvalidUseOfNull,
                       story + ": a put raised " + std::to_string(e.number()));
      continue;
    }
    // The address typed is read leniently from the value's text ("&H3BC", " 956 ").
    const double typed = ka::read_lenient_number(ka::to_text(v));
    const bool accepted = typed == 888 || typed == 956 || typed == 632;
    const std::uint16_t after = address_of(*control);
    if (accepted) {
      KORVA_FUZZ_CHECK(after == typed && site.message_count() == boxes,
                       story + ": an accepted address was not taken quietly");
    } else {
      KORVA_FUZZ_CHECK(after == now && site.message_count() == boxes + 1 &&
                           site.last_text() == "Error Parallel Port Address",
                       story + ": a refused address changed the address or gave no message");
    }
    now = after;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A registry of this process's own, holding this build's control.
  char folder[] = "/tmp/korva-fuzz-XXXXXX";
  if (mkdtemp(folder) == nullptr) std::abort();
  static const std::string registry = folder;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(registry, ec);
  });
  setenv("XDG_DATA_HOME", folder, 1);
  ka::register_library(KORVA_CONTROL_LIBRARY);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  ka::PropertyBag bag;
  Model model;
  std::vector<Variant> puts;
  std::string story;
  for (std::string_view line : korva::fuzz::lines(korva::fuzz::as_text(data, size))) {
    if (line.size() < 2 || line[1] != ' ') continue;
    const char command = line[0];
    std::string_view arg = line.substr(2);
    story += printable(line) + " ";
    if (command == 'w') {
      const auto eq = arg.find('=');
      const std::string_view name = arg.substr(0, eq);
      const Variant value = korva::fuzz::variant_from_text(eq == std::string_view::npos ? "" : arg.substr(eq + 1));
      bag.write(name, value);
      auto [it, fresh] = model.try_emplace(lower(name), ModelEntry{std::string(name), value});
      if (!fresh) it->second.value = value;
    } else if (command == 'r') {
      const auto it = model.find(lower(arg));
      try {
        const Variant got = bag.read(arg);
        KORVA_FUZZ_CHECK(it != model.end() && got == it->second.value, story + ": read the wrong value");
      } catch (const ka::RuntimeError& e) {
        KORVA_FUZZ_CHECK(it == model.end() && e.number() == ka::err::DataValueNotFound,
                         story + ": read raised " + std::to_string(e.number()));
        KORVA_FUZZ_CHECK(e.description().find(arg) != std::string::npos,
                         story + ": the error does not name " + printable(arg));
      }
      KORVA_FUZZ_CHECK((bag.find(arg) != nullptr) == (it != model.end()), story + ": find disagrees");
    } else if (command == 'd') {
      const bool removed = bag.remove(arg);
      KORVA_FUZZ_CHECK(removed == (model.erase(lower(arg)) == 1), story + ": remove disagrees");
    } else if (command == 'p') {
      puts.push_back(korva::fuzz::variant_from_text(arg));
    }
  }
  check_bag(bag, model, story);
  check_control(bag, model, puts, story);
  return 0;
}
