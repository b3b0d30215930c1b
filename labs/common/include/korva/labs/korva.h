// Korva1: the board control a lab program's window holds, created by ProgID and
// called through its dispatch interface by DISPID.
#pragma once

#include <cstdint>

#include "korva/automation/control_site.h"
#include "korva/automation/create.h"
#include "korva/automation/type_info.h"
#include "korva/automation/variant.h"
#include "korva/control/korva_members.h"

namespace korva::labs {

// The members the lab programs use, by DISPID.
namespace dispid = control::dispid;

// The port address every lab window stores for its control: 888, the first
// parallel port, saved as the 16-bit integer "lpt_address".
inline constexpr std::int16_t kLptAddress = 888;

// A typed proxy for the window's board control. Each channel read is one call of
// the control (one read of the board); errors the control raises pass through.
class Korva {
 public:
  // Creates the control on `site` by ProgID and hands it the window's stored
  // settings (ReadProperties with "lpt_address" = 888), then its size (Resize).
  // Raises run-time error 429 when the control is not registered.
  explicit Korva(automation::ControlSite& site);

  std::uint8_t Ch_Temp() { return read(dispid::Ch_Temp); }
  std::uint8_t Ch_Light() { return read(dispid::Ch_Light); }
  std::uint8_t Ch_R() { return read(dispid::Ch_R); }
  std::uint8_t Ch_V() { return read(dispid::Ch_V); }
  // Writes the first analog output; the control coerces `value` to a byte (error 6
  // outside 0 to 255).
  void set_AnalogOutCh1(const automation::Variant& value) {
    handle_->put(dispid::AnalogOutCh1, value);
  }

 private:
  std::uint8_t read(automation::DispId id) { return automation::to_byte(handle_->get(id)); }

  automation::ControlHandle handle_;
};

}  // namespace korva::labs
