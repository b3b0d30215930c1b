/* Every export of libKorva_i2c.so called from C, compiled without unwind
 * information, as a C program or Python's ctypes calls them: no C++ exception can
 * pass through these frames, so an export that let one go would end the
 * program. */
#ifndef KORVA_C_CALLS_H
#define KORVA_C_CALLS_H

#ifdef __cplusplus
extern "C" {
#endif

/* The number of calls; call `which` (0 to count - 1) names itself. */
int korva_c_call_count(void);
const char* korva_c_call_name(int which);
/* Makes call `which` on the board at 888, chip 0; what it returned (0 for a
 * function that returns nothing) and errno after it. */
unsigned korva_c_call(int which, int* error);

#ifdef __cplusplus
}

#include <cstring>
#include <string>

/* Every call made in turn: "NAME RESULT ERRNO-TEXT; " for each. */
inline std::string korva_c_calls_made() {
  std::string said;
  for (int i = 0; i < korva_c_call_count(); ++i) {
    int error = 0;
    const unsigned result = korva_c_call(i, &error);
    said += std::string(korva_c_call_name(i)) + " " + std::to_string(result) + " " + std::strerror(error) + "; ";
  }
  return said;
}
#endif

#endif
