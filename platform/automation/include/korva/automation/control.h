// A control: an object a container holds on its window, called by DISPID,
// told about its site, its saved state and its size.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "korva/automation/control_site.h"
#include "korva/automation/dispatch.h"
#include "korva/automation/property_bag.h"

namespace korva::automation {

// A fixed picture carried in a library: rows top to bottom, pixels left to
// right, 3 bytes each (red, green, blue) for 24 bits per pixel.
struct Bitmap {
  int width;
  int height;
  int bits_per_pixel;
  std::span<const std::uint8_t> pixels;

  // Red, green and blue of pixel (x, y) as 0xRRGGBB.
  std::uint32_t rgb(int x, int y) const {
    const auto* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  }
};

class Control : public Dispatch {
 public:
  // The container's site, or nullptr while the control has none. The site
  // outlives every call the control makes on it.
  virtual void set_site(ControlSite* site) = 0;

  // Container notifications. A new instance gets init_properties(), a loaded one
  // read_properties() with its saved state; write_properties() when the
  // container saves; resize() whenever its size changes (also when first sited).
  virtual void init_properties() = 0;
  virtual void read_properties(const PropertyBag& bag) = 0;
  virtual void write_properties(PropertyBag& bag) = 0;
  virtual void resize() = 0;

  // The picture a design view shows for the control.
  virtual const Bitmap& face() const = 0;
};

}  // namespace korva::automation
