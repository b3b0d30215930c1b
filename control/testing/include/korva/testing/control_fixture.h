// What the control's tests share: a control created by ProgID from a copy of
// the library in a folder of the test's own, and a site that records.
#pragma once

#include <filesystem>
#include <string>

#include "korva/automation/control_site.h"
#include "korva/automation/create.h"
#include "korva/testing/variant_printer.h"

namespace korva::testing {

// A site that behaves as a window would: setting the width or height to a new
// value sends the control Resize again; it counts message boxes (PlainSite).
class ResizingSite : public korva::automation::PlainSite {
 public:
  void set_width(int twips) override;
  void set_height(int twips) override;
  void attach(korva::automation::Control* control) { control_ = control; }

 private:
  korva::automation::Control* control_ = nullptr;
};

// A folder of the test's own holding a copy of the control library that finds
// its driver only beside itself, registered in the test's private registry.
// `driver`, when given, is copied in as libKorva_i2c.so.
std::filesystem::path control_folder(const std::string& name, const std::filesystem::path& driver = {});

// Puts `driver` into `folder` as libKorva_i2c.so.
void install_driver(const std::filesystem::path& folder, const std::filesystem::path& driver);

std::filesystem::path fake_driver();
std::filesystem::path fake_driver_without_ad_read();

// The error a call raises: its number, or 0 when it succeeds.
template <class F>
int error_number(F&& f) {
  try {
    f();
    return 0;
  } catch (const korva::automation::RuntimeError& e) {
    return e.number();
  }
}

}  // namespace korva::testing
