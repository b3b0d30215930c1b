// An i2c-dev node for the tests of the real adapter service, where the system
// has no I2C adapter: a library the test program links ahead of the C library
// takes the open, stat and ioctl calls made for the path KORVA_FAKE_NODE_NAME
// (under /dev, as the driver asks) to the regular file KORVA_FAKE_NODE_FILE,
// which then stands as a character device of i2c-dev (major 89), offers plain
// I2C transfers, and answers each transfer as told. Every other call goes to
// the C library untouched.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Transfer `number` (counted from 1 since the program started) fails with
 * `error`; 0 for none. */
void fake_node_fail_transfer(int number, int error);
/* The transfers made so far; the bytes each read message receives. */
int fake_node_transfers(void);
int fake_node_opens(void);
int fake_node_closes(void);

#ifdef __cplusplus
}
#endif
