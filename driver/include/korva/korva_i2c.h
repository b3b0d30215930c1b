/* The Korvalab bus driver, libKorva_i2c.so: an I2C master bit-banged on the PC
 * parallel port, and the transactions with the board's two PCF8591 converters.
 *
 * Wiring (all three complemented by the port): control register bit 0 drives SDA,
 * control bit 1 drives SCL, status register bit 7 senses SDA. Only base + 1 and
 * base + 2 are ever accessed; every port access goes through PortOut/PortIn of
 * libio.so.
 *
 * Arguments: every argument is a 32-bit slot; only the low 16 bits of `port`
 * (read unsigned) and the low 8 bits of `chip`, `control`, `data` and `value` are
 * used. Chip n is addressed at (n * 2) | 0x90 for writing and (n * 2) | 0x91 for
 * reading, so chips 8 to 127 alias chips 0 to 7.
 *
 * Errors: there are no error codes. A port base of 0xFFFE or 0xFFFF (its control
 * register would lie beyond 0xFFFF) fails before any port access; a chip number of
 * 128 or more fails right after the start condition. Both throw std::range_error
 * with what() "Range check error" through these C-linkage functions, so C++
 * callers catch it (as std::range_error or std::exception). Errors of libio.so
 * (for example no parallel port at the address) pass through unchanged. A caller
 * that cannot catch them (written in C, or through Python's ctypes) is not ended
 * by one: the error is then said on standard error, errno is set (EINVAL, or the
 * error's own number) and the function returns 255 for a read, 0 for an
 * acknowledge.
 *
 * Bus state between calls: KORVA_Check, KORVA_Write, KORVA_Read and AD_Block end
 * with a stop (both lines high). AD_Read/AD_Next leave a read open, AD_Last ends it
 * without a stop, DA_Write/DA_Next leave a write open: SCL low until the next
 * transaction's start, which then acts as a repeated start.
 *
 * One client and one thread per port: line changes are read-modify-write of the
 * control register.
 */
#ifndef KORVA_KORVA_I2C_H
#define KORVA_KORVA_I2C_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 1100. Touches no port. */
uint16_t KORVA_Version(void);

/* The input scan: AD_Read opens a read of the chip and returns its first byte,
 * AD_Next returns the next byte, AD_Last the final one and ends the read.
 * AD_Next and AD_Last ignore chip. */
uint8_t AD_Last(uint32_t port, uint32_t chip);
uint8_t AD_Next(uint32_t port, uint32_t chip);
uint8_t AD_Read(uint32_t port, uint32_t chip);

/* Analog output: DA_Write sends control and then value twice, leaves the write
 * open and returns the last acknowledge (1 acknowledged, 0 not); DA_Next sends
 * one more value byte in the same write (chip and control ignored). */
uint32_t DA_Next(uint32_t port, uint32_t chip, uint32_t control, uint32_t value);
uint32_t DA_Write(uint32_t port, uint32_t chip, uint32_t control, uint32_t value);

/* The held read of a capture block, one operation on the bus: writes control
 * to chip, then reads count bytes (1 to AD_BLOCK_MAX_BYTES) in one read into
 * bytes. On the port: start, write address, control, a repeated start, read
 * address, the bytes (each but the last acknowledged by the master, which
 * makes the converter send a fresh conversion), stop; the bus is idle after.
 * Returns 1 when the chip acknowledged its address, else 0 with every byte
 * 255. A count out of range is the range-check error before any port access;
 * a chip of 128 or more fails after the start, as in every transaction. */
enum { AD_BLOCK_MAX_BYTES = 8192 };
uint32_t AD_Block(uint32_t port, uint32_t chip, uint32_t control, uint8_t* bytes, uint32_t count);

/* KORVA_Read reads three bytes and returns the third; KORVA_Write sends one byte
 * (a converter's control byte); KORVA_Check returns 1 when the chip acknowledges
 * its address, else 0. All three end with a stop. */
uint8_t KORVA_Read(uint32_t port, uint32_t chip);
void KORVA_Write(uint32_t port, uint32_t chip, uint32_t data);
uint32_t KORVA_Check(uint32_t port, uint32_t chip);

/* Bus operations. SLAVE_ACK clocks the ninth bit with SDA released and returns 1
 * when the slave held SDA low. I2C_ACK clocks the ninth bit with SDA released (a
 * not-acknowledge on the wire: it ends a read); I2C_MACK clocks it with SDA low
 * (the master's acknowledge) and releases SDA again. I2C_WriteByte and
 * I2C_ReadByte move eight bits, most significant first, without the ninth. */
uint32_t SLAVE_ACK(uint32_t port);
void I2C_Stop(uint32_t port);
void I2C_Start(uint32_t port);
void I2C_WriteByte(uint32_t port, uint32_t data);
uint8_t I2C_ReadByte(uint32_t port);
void I2C_MACK(uint32_t port);
void I2C_ACK(uint32_t port);

/* PortIn and PortOut of libio.so under second names, adding nothing. */
uint8_t Inp32(uint16_t port);
void Out32(uint16_t port, uint8_t value);

#ifdef __cplusplus
}
#endif

#endif /* KORVA_KORVA_I2C_H */
