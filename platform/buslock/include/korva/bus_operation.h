/* Operation bounds on the board's bus: how several programs share one board.
 *
 * One operation is what must reach the bus whole: a channel read (the control
 * byte written, then the read), an output write, a block of a capture. Between
 * operations any other program (or thread) may have the bus.
 *
 * The two functions are offered by every bus service beneath libKorva_i2c.so:
 * the port-I/O service libio.so (on ppdev, or the virtual board's) and the I2C
 * adapter service libkorva_i2cdev.so. The driver imports them and exports only
 * its own functions; it wraps each of them in one operation, and holds one from
 * I2C_Start to I2C_Stop. A caller that strings several driver calls into one
 * operation finds the pair through the handle it loaded the driver with
 * (dlsym(driver, "korva_bus_begin")), which searches the driver's own
 * dependencies: it never names the service that serves the driver. A driver
 * with no such service beneath it (a stand-in) has no bounds, and the calls
 * simply go without them. Both kinds of caller hold an operation with
 * korva::buslock::ScopedOperation (korva/buslock/scoped_operation.h).
 *
 * The bounds belong to the calling thread and nest: only the outermost pair
 * counts. The bus is taken at the first port access (or adapter transfer) after
 * korva_bus_begin and given up at the matching korva_bus_end; an access made
 * outside any operation is an operation of its own. Neither function touches the
 * bus nor fails; every begin must be matched by an end, also when a call in
 * between fails.
 *
 * Waiting for the bus is fair (programs take turns) and bounded: an access that
 * has waited 2 seconds fails with an error naming the process that holds the
 * bus and what to do. A holder that ends, however it ends, gives the bus up.
 * Keep operations short: everyone else waits for the whole of one.
 *
 * korva_bus_taken_ns tells when the calling thread's operation (the latest, or
 * the one open) took the bus: CLOCK_MONOTONIC nanoseconds, after any wait for
 * another program's operation; 0 before it ever took it. A capture times its
 * samples from it. Services offer it beside the pair; a caller looks it up the
 * same way and does without it where a service lacks it.
 */
#ifndef KORVA_BUS_OPERATION_H
#define KORVA_BUS_OPERATION_H

#ifdef __cplusplus
extern "C" {
#endif

void korva_bus_begin(void);
void korva_bus_end(void);
long long korva_bus_taken_ns(void);

/* Their types, for callers that look them up by name. */
typedef void (*korva_bus_bound_fn)(void);
typedef long long (*korva_bus_taken_fn)(void);

#ifdef __cplusplus
}
#endif

#endif /* KORVA_BUS_OPERATION_H */
