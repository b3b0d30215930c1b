// The tests' libkorva_i2cdev.so: an I2C adapter on the virtual board. It makes
// each transfer as a bus master on the board's lines, bit by bit (start,
// address, bytes with their acknowledges, repeated starts, stop), through the
// board's port registers, so the board's own converter model answers it as it
// answers the port driver; and it records what it was asked. It keeps the
// programs' operations (korva/bus_operation.h) as the real service does, on the
// node KORVA_FAKE_ADAPTER_NODE names, and holds the board's bus for each
// transfer as the kernel holds an adapter; KORVA_FAKE_ADAPTER_LOG, when set,
// names a file that gets a line "PID TRANSFER" for every transfer of every
// program, written while it holds the bus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korva::i2cdevtest {

// The board the adapter is wired to (the one at this port of the test's own set).
inline constexpr std::uint16_t kBoardPort = 888;

struct Message {
  std::uint16_t address = 0;
  bool read = false;
  std::uint16_t length = 0;
  std::vector<std::uint8_t> bytes;  // written, or as read
};

struct Transfer {
  std::vector<Message> messages;
  int result = 0;  // 0, or the negated errno the adapter answered
};

// "W48[]", "W49[44 C8 C8]", "R48x5": direction, 7-bit address, the bytes
// written or how many were read; messages of one transfer joined by " ".
std::string describe(const Transfer& transfer);

// What the driver asked since the last call, and which paths it opened.
std::vector<Transfer> take_transfers();
std::vector<std::string> opened();
int closes();

// The next open, or the next transfer, fails with -error instead.
void fail_next_open(int error);
void fail_next_transfer(int error);
// The transfer after the next one fails with -error.
void fail_transfer_after_next(int error);
// What I2C_FUNCS reports (I2C_FUNC_I2C and the SMBus emulation unless told).
void set_functions(unsigned long functions);

}  // namespace korva::i2cdevtest
