#include "c_calls.h"

#include <errno.h>
#include <stdint.h>

#include <korva/korva_i2c.h>

static const char* const kNames[] = {
    "KORVA_Check", "KORVA_Write", "KORVA_Read", "AD_Read",   "AD_Next",       "AD_Last",      "DA_Write",
    "DA_Next",     "AD_Block",    "SLAVE_ACK",  "I2C_Start", "I2C_WriteByte", "I2C_ReadByte", "I2C_MACK",
    "I2C_ACK",     "I2C_Stop",    "Inp32",      "Out32",     "KORVA_Version", "KORVA_Check of chip 200"};

int korva_c_call_count(void) { return (int)(sizeof kNames / sizeof kNames[0]); }

const char* korva_c_call_name(int which) { return kNames[which]; }

unsigned korva_c_call(int which, int* error) {
  unsigned result = 0;
  uint8_t block[4];
  errno = 0;
  switch (which) {
    case 0: result = KORVA_Check(888, 0); break;
    case 1: KORVA_Write(888, 0, 0x44); break;
    case 2: result = KORVA_Read(888, 0); break;
    case 3: result = AD_Read(888, 0); break;
    case 4: result = AD_Next(888, 0); break;
    case 5: result = AD_Last(888, 0); break;
    case 6: result = DA_Write(888, 0, 0x44, 1); break;
    case 7: result = DA_Next(888, 0, 0x44, 1); break;
    case 8: result = AD_Block(888, 0, 0x44, block, sizeof block); break;
    case 9: result = SLAVE_ACK(888); break;
    case 10: I2C_Start(888); break;
    case 11: I2C_WriteByte(888, 0x90); break;
    case 12: result = I2C_ReadByte(888); break;
    case 13: I2C_MACK(888); break;
    case 14: I2C_ACK(888); break;
    case 15: I2C_Stop(888); break;
    case 16: result = Inp32(0x37A); break;
    case 17: Out32(0x37A, 0x04); break;
    case 18: result = KORVA_Version(); break;
    case 19: result = KORVA_Check(888, 200); break;
    default: break;
  }
  *error = errno;
  return result;
}
