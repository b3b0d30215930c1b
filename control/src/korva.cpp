#include "korva.h"

#include <cstdio>
#include <string>

#include "driver_calls.h"
#include "identity.h"
#include "korva/automation/number_reader.h"
#include "korva/board/facts.h"
#include "korva/control/korva_members.h"

namespace korva::control {

namespace ka = korva::automation;
using ka::Variant;

namespace {

// The ports a board can hang on (korva/board/facts.h): the three conventional
// parallel-port bases.
using korva::board::kAcceptedPorts;
constexpr std::int16_t kDefaultPort = 888;
using korva::board::kControlByte;  // 0x44: output on, auto-increment, input 0
constexpr int kSizeTwips = 720;              // 48 pixels at 96 dpi
constexpr const char* kSavedPortName = "LPT_Address";
constexpr const char* kTitle = "Korvalab";
constexpr const char* kBadPortMessage = "Error Parallel Port Address";

int g_live_instances = 0;

template <int Channel>
Variant channel(Korva& k) { return Variant(k.read_channel(Channel)); }

template <int Chip>
void analog_out(Korva& k, const Variant& v) { k.write_analog_out(Chip, v.byte()); }

// The dispatch interface _Korva: the contract's members, in interface order, with
// their handlers. Put arguments arrive already coerced to the member's type.
constexpr ka::Member<Korva> kMembers[] = {
    {member::ParallelPortAddress, [](Korva& k) { return k.get_parallel_port_address(); },
     [](Korva& k, const Variant& v) { k.set_parallel_port_address(v); }},
    {member::Ch_Temp, channel<1>, nullptr},
    {member::Ch_Light, channel<2>, nullptr},
    {member::Ch_R, channel<3>, nullptr},
    {member::Ch_V, channel<4>, nullptr},
    {member::Ch_Ext1, channel<5>, nullptr},
    {member::Ch_Ext2, channel<6>, nullptr},
    {member::Ch_Ext3, channel<7>, nullptr},
    {member::Ch_Ext4, channel<8>, nullptr},
    {member::AnalogOutCh1, nullptr, analog_out<0>},
    {member::AnalogOutCh2, nullptr, analog_out<1>},
    {member::Online, [](Korva& k) { return Variant(k.online()); }, nullptr},
};

}  // namespace

constexpr auto kMemberInfos = ka::member_infos(kMembers);
const std::span<const ka::MemberInfo> korva_members{kMemberInfos};

Korva::Korva() { ++g_live_instances; }
Korva::~Korva() { --g_live_instances; }
int Korva::live_instances() { return g_live_instances; }

const ka::TypeInfo& Korva::interface_info() const { return korva_interface(); }

Variant Korva::invoke(ka::DispId id, ka::InvokeKind kind, std::span<const Variant> args) {
  return ka::invoke_member(kMembers, korva_interface(), *this, id, kind, args);
}

Variant Korva::get_parallel_port_address() const {
  char text[8];
  std::snprintf(text, sizeof text, "&H%X", static_cast<unsigned>(static_cast<std::uint16_t>(PortAddress)));
  return Variant(text);
}

void Korva::set_parallel_port_address(const Variant& value) {
  // Null cannot become text: Invalid use of Null reaches the caller.
  const double address = ka::read_lenient_number(ka::to_text(value));
  for (const double accepted : kAcceptedPorts) {
    if (address == accepted) {  // exact: 888.5 is no port
      PortAddress = static_cast<std::int16_t>(address);
      return;
    }
  }
  if (site_ != nullptr) {
    site_->message_box(kBadPortMessage, ka::mb::OK | ka::mb::Exclamation, kTitle);
  } else {
    std::fprintf(stderr, "%s: %s\n", kTitle, kBadPortMessage);
  }
}

void Korva::init_properties() {
  if (PortAddress == 0) PortAddress = kDefaultPort;
}

void Korva::read_properties(const ka::PropertyBag& bag) {
  // Saved state is taken as stored; a missing or unusable value leaves the
  // address as it is, without a message.
  try {
    PortAddress = ka::to_integer(bag.read(kSavedPortName));
  } catch (const std::exception&) {
  }
}

void Korva::write_properties(ka::PropertyBag& bag) { bag.write(kSavedPortName, Variant(PortAddress)); }

void Korva::resize() {
  if (site_ == nullptr) return;
  site_->set_width(kSizeTwips);
  site_->set_height(kSizeTwips);
}

const ka::Bitmap& Korva::face() const { return face_picture(); }

std::uint8_t Korva::read_channel(std::uint8_t channel) {
  const auto chip = static_cast<std::uint8_t>(korva::board::chip_of(channel - 1));
  const int first = korva::board::kInputsPerChip * chip + 1;
  const std::uint32_t port = driver::port_slot(PortAddress);
  // The control byte and the read are one operation: another program's read
  // between them would step the converter's input on.
  const driver::Operation operation;
  driver::KORVA_Write(port, chip, kControlByte);
  driver::AD_Read(port, chip);  // the previous conversion: not wanted
  for (int e = first; e < first + 3; ++e) ChannelCache[e] = driver::AD_Next(port, chip);
  ChannelCache[first + 3] = driver::AD_Last(port, chip);
  return ChannelCache[channel];
}

bool Korva::online() {
  const std::uint32_t port = driver::port_slot(PortAddress);
  const std::uint32_t a = driver::KORVA_Check(port, 0);
  const std::uint32_t b = driver::KORVA_Check(port, 1);  // always asked, too
  return a != 0 || b != 0;
}

void Korva::write_analog_out(std::uint8_t chip, std::uint8_t value) {
  driver::DA_Write(driver::port_slot(PortAddress), chip, kControlByte, value);
}

}  // namespace korva::control
