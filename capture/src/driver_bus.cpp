#include "driver_bus.h"

#include "driver_binding.h"

namespace korva::capture::detail {

using korva::control::DriverFunction;

namespace {

// The held read and the output write, bound at their first call as the board
// control binds its six.
constinit DriverFunction<decltype(::AD_Block)> HeldRead{"AD_Block"};
constinit DriverFunction<decltype(::DA_Write)> OutputWrite{"DA_Write"};

constexpr std::uint8_t kControlByte = kOutputOn | kAutoIncrement;  // the board control's: input 0

}  // namespace

// Both bound now, so that a driver lacking one fails before the first sample.
DriverBus::DriverBus(std::uint16_t port) : port_(port) {
  korva::control::bind("AD_Block");
  korva::control::bind("DA_Write");
}

bool DriverBus::read_block(int chip, std::uint8_t control, std::uint8_t* bytes, std::size_t count) {
  return HeldRead(port_, static_cast<std::uint32_t>(chip), control, bytes, static_cast<std::uint32_t>(count)) != 0;
}

void DriverBus::write_output(int chip, std::uint8_t value) {
  OutputWrite(port_, static_cast<std::uint32_t>(chip), kControlByte, value);
}

}  // namespace korva::capture::detail
