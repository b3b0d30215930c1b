/* The I2C adapter service libkorva_i2cdev.so: the three requests that the I2C
 * build of the bus driver makes of Linux i2c-dev, and the operation bounds.
 * Results are the kernel's: a descriptor or 0 on success, the negated errno on
 * failure; the driver turns them into messages. Tests put a libkorva_i2cdev.so
 * of their own first (the loader binds the driver to the one already loaded),
 * as they do with libio.so for the port driver.
 */
#ifndef KORVA_I2CDEV_H
#define KORVA_I2CDEV_H

#include <linux/i2c.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opens an I2C adapter's device node for reading and writing. Only a character
 * device of i2c-dev (major 89) is opened; a symbolic link is not followed
 * (-ELOOP), and any other device is refused before it is opened (-ENOTTY).
 * Any number of programs may have the same adapter open. */
int i2cdev_open(const char* path);

/* I2C_FUNCS: the adapter's functionality mask (I2C_FUNC_I2C for plain transfers). */
int i2cdev_functions(int fd, unsigned long* functions);

/* I2C_RDWR: the messages as one transfer (a start, a repeated start between
 * messages, one stop at the end). Read messages receive their bytes. The
 * transfer is part of the calling thread's operation (korva_bus_begin and
 * korva_bus_end, which this service offers too: korva/bus_operation.h), or an
 * operation of its own: it waits until no other program's operation holds the
 * adapter, and when that takes 2 seconds it throws an exception derived from
 * std::runtime_error whose what() names the adapter, the program that holds it
 * and what to do (to a caller that cannot catch it, the message goes to standard
 * error instead, and the result is -EIO). */
int i2cdev_transfer(int fd, struct i2c_msg* messages, unsigned count);

void i2cdev_close(int fd);

#ifdef __cplusplus
}
#endif

#endif /* KORVA_I2CDEV_H */
