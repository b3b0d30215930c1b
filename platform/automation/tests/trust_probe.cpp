// A library that says whose it is: built twice, as the user's own and as the
// one another user would swap in.
extern "C" __attribute__((visibility("default"))) const char* probe_owner() { return KORVA_PROBE_OWNER; }
