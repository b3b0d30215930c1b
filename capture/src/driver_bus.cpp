#include "driver_bus.h"

#include "driver_binding.h"
#include "korva/automation/runtime_error.h"

namespace korva::capture::detail {

namespace ka = korva::automation;
using korva::control::DriverFunction;

namespace {

// The bus operations of the port build and the output write, bound at their
// first call as the board control binds its six.
constinit DriverFunction<decltype(::I2C_Start)> Start{"I2C_Start"};
constinit DriverFunction<decltype(::I2C_Stop)> Stop{"I2C_Stop"};
constinit DriverFunction<decltype(::I2C_WriteByte)> WriteByte{"I2C_WriteByte"};
constinit DriverFunction<decltype(::I2C_ReadByte)> ReadByte{"I2C_ReadByte"};
constinit DriverFunction<decltype(::SLAVE_ACK)> SlaveAck{"SLAVE_ACK"};
constinit DriverFunction<decltype(::I2C_MACK)> Mack{"I2C_MACK"};
constinit DriverFunction<decltype(::I2C_ACK)> Nack{"I2C_ACK"};
constinit DriverFunction<decltype(::DA_Write)> OutputWrite{"DA_Write"};

constexpr std::uint32_t kWriteAddress = 0x90;
constexpr std::uint32_t kReadAddress = 0x91;
constexpr std::uint8_t kControlByte = 0x44;  // the board control's: output on, auto-increment, input 0

// A function the driver's library may or may not reach: nullptr when it does not.
void* optional_function(const char* name) {
  try {
    return korva::control::bind(name);
  } catch (const ka::RuntimeError& e) {
    if (e.number() != ka::err::EntryPointNotFound) throw;  // no driver at all
    return nullptr;
  }
}

using BlockFunction = std::uint32_t (*)(std::uint32_t, std::uint32_t, std::uint32_t, std::uint8_t*, std::uint32_t);

}  // namespace

DriverBus::DriverBus(std::uint16_t port) : port_(port) {
  block_ = reinterpret_cast<BlockFunction>(optional_function("AD_Block"));
  if (block_ == nullptr) {
    // The port build: the held read from its bus operations, all bound now so
    // that a driver lacking one fails before the first sample.
    for (const char* name : {"I2C_Start", "I2C_Stop", "I2C_WriteByte", "I2C_ReadByte", "SLAVE_ACK", "I2C_MACK",
                             "I2C_ACK"}) {
      korva::control::bind(name);
    }
  }
  korva::control::bind("DA_Write");
}

// On the port: start, the write address, the control byte, a repeated start,
// the read address, then byte after byte each acknowledged by the master, the
// last not, and the stop. The bus is idle before and after.
bool DriverBus::read_block(int chip, std::uint8_t control, std::uint8_t* bytes, std::size_t count) {
  const korva::control::driver::Operation operation;  // the bus's bounds, as the control holds them
  if (block_ != nullptr) {
    return block_(port_, static_cast<std::uint32_t>(chip), control, bytes, static_cast<std::uint32_t>(count)) != 0;
  }
  const auto address = static_cast<std::uint32_t>(chip) * 2;
  Start(port_);
  WriteByte(port_, address | kWriteAddress);
  const bool answered = SlaveAck(port_) != 0;
  WriteByte(port_, control);
  SlaveAck(port_);
  Start(port_);
  WriteByte(port_, address | kReadAddress);
  SlaveAck(port_);
  for (std::size_t i = 0; i + 1 < count; ++i) {
    bytes[i] = ReadByte(port_);
    Mack(port_);
  }
  bytes[count - 1] = ReadByte(port_);
  Nack(port_);
  Stop(port_);
  return answered;
}

void DriverBus::write_output(int chip, std::uint8_t value) {
  const korva::control::driver::Operation operation;  // the bus's bounds, as the control holds them
  OutputWrite(port_, static_cast<std::uint32_t>(chip), kControlByte, value);
}

}  // namespace korva::capture::detail
