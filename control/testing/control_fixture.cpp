#include "korva/testing/control_fixture.h"

#include "korva/testing/environment.h"

namespace korva::testing {

namespace fs = std::filesystem;

void ResizingSite::set_width(int twips) {
  const bool changed = extent().width != twips;
  PlainSite::set_width(twips);
  if (changed && control_ != nullptr) control_->resize();
}

void ResizingSite::set_height(int twips) {
  const bool changed = extent().height != twips;
  PlainSite::set_height(twips);
  if (changed && control_ != nullptr) control_->resize();
}

fs::path control_folder(const std::string& name, const fs::path& driver) {
  const fs::path folder = make_temp_folder(name);
  fs::copy_file(KORVA_SOLO_CONTROL, folder / "libKorvalab.so");
  if (!driver.empty()) install_driver(folder, driver);
  register_control(folder / "libKorvalab.so");
  return folder;
}

void install_driver(const fs::path& folder, const fs::path& driver) {
  // Through a new file and a rename: a library already mapped must never be
  // rewritten in place.
  const fs::path temp = folder / "libKorva_i2c.so.new";
  fs::copy_file(driver, temp, fs::copy_options::overwrite_existing);
  fs::rename(temp, folder / "libKorva_i2c.so");
}

fs::path fake_driver() { return KORVA_FAKE_DRIVER; }
fs::path fake_driver_without_ad_read() { return KORVA_FAKE_DRIVER_NO_AD_READ; }

}  // namespace korva::testing
