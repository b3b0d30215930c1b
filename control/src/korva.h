// Class Korva: the board control a lab program holds on its window.
#pragma once

#include <array>
#include <cstdint>

#include "korva/automation/control.h"

namespace korva::control {

class Korva final : public korva::automation::Control {
 public:
  Korva();
  ~Korva() override;

  // Dispatch
  const korva::automation::TypeInfo& interface_info() const override;
  korva::automation::Variant invoke(korva::automation::DispId id, korva::automation::InvokeKind kind,
                                    std::span<const korva::automation::Variant> args) override;

  // Control
  void set_site(korva::automation::ControlSite* site) override { site_ = site; }
  void init_properties() override;
  void read_properties(const korva::automation::PropertyBag& bag) override;
  void write_properties(korva::automation::PropertyBag& bag) override;
  void resize() override;
  const korva::automation::Bitmap& face() const override;

  // Members, as the member table calls them.
  korva::automation::Variant get_parallel_port_address() const;
  void set_parallel_port_address(const korva::automation::Variant& value);
  std::uint8_t read_channel(std::uint8_t channel);
  bool online();
  void write_analog_out(std::uint8_t chip, std::uint8_t value);

  // Instances alive in this process (DllCanUnloadNow).
  static int live_instances();

 private:
  korva::automation::ControlSite* site_ = nullptr;
  std::int16_t PortAddress = 0;
  std::array<std::uint8_t, 9> ChannelCache{};  // entries 1..8; entry 0 unused
};

}  // namespace korva::control
