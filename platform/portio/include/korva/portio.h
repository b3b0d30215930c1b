// The port-I/O service, libio.so: one byte in or out of an I/O port, at once and
// unbuffered. The driver libKorva_i2c.so imports these two functions; whichever
// libio.so the dynamic loader finds first (the hardware one built here, or the
// virtual board's) serves them.
//
// The hardware libio.so reaches the port through Linux ppdev. An I/O address
// belongs to the parallel port whose base address it is, or base + 1 (status) or
// base + 2 (control); base addresses come from
// /proc/sys/dev/parport/parportN/base-addr, and port N is /dev/parportN, opened
// at its first use and kept open until the process ends. The port is claimed
// for one operation at a time (korva/bus_operation.h, which libio.so offers
// too) and released after it, so that several programs share it, each
// operation whole. A write to the status register is ignored, as the hardware
// ignores it.
//
// Every failure (no parallel port at the address, no device node, no permission,
// the port held by another driver, or by another program's operation for 2
// seconds) throws an exception derived from
// std::exception whose what() names the I/O address, the device and what to do.
// The functions have C linkage but are not noexcept: C++ callers catch the error;
// a caller written in C cannot, and its process ends if a failure reaches it.
//
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void PortOut(uint16_t address, uint8_t value);
uint8_t PortIn(uint16_t address);

#ifdef __cplusplus
}
#endif
