#include "driver_bus.h"

#include "korva/driver_binding.h"

namespace korva::capture::detail {

using korva::binding::DriverFunction;

namespace {

// The held read and the output write, bound at their first call as the board
// control binds its six (korva/driver_binding.h).
constinit DriverFunction<decltype(::AD_Block)> HeldRead{"AD_Block"};
constinit DriverFunction<decltype(::DA_Write)> OutputWrite{"DA_Write"};

}  // namespace

// Both bound now, so that a driver lacking one fails before the first sample.
DriverBus::DriverBus(std::uint16_t port) : port_(port) {
  korva::binding::bind("AD_Block");
  korva::binding::bind("DA_Write");
}

bool DriverBus::read_block(int chip, std::uint8_t control, std::uint8_t* bytes, std::size_t count) {
  return HeldRead(port_, static_cast<std::uint32_t>(chip), control, bytes, static_cast<std::uint32_t>(count)) != 0;
}

void DriverBus::write_output(int chip, std::uint8_t value) {
  OutputWrite(port_, static_cast<std::uint32_t>(chip), korva::board::kControlByte, value);
}

}  // namespace korva::capture::detail
