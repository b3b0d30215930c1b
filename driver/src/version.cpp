// The library's version record. It lives in a section of its own, so it adds no
// export; `readelf -p .korva_version libKorva_i2c.so` prints it. The file version
// also names the file (libKorva_i2c.so.1.15.9). The descriptive strings of the
// record are empty by design.
namespace {

#define KORVA_STR2(x) #x
#define KORVA_STR(x) KORVA_STR2(x)

[[gnu::used, gnu::retain, gnu::section(".korva_version")]]
const char kVersionRecord[] =
    "FileVersion=" KORVA_STR(KORVA_I2C_FILE_VERSION) "\n"
    "ProductVersion=" KORVA_STR(KORVA_I2C_PRODUCT_VERSION) "\n";

}  // namespace
