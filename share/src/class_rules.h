// The rules of sharing a board with the class: the names a class and a PC may
// have, the broker's address, the lab's class setting, the topic tree and the
// live message. Everything here is text in, text out: the program and its tests
// both use it.
//
// Topics (version 1), CLASS and NAME each of the safe set below:
//   korvalab/v1/CLASS/NAME/status        "online" (retained), "offline" (the last will)
//   korvalab/v1/CLASS/NAME/live          a JSON object, 10 a second, QoS 0
//   korvalab/v1/CLASS/NAME/runs/ID       a run's manifest (JSON), QoS 1, retained
//   korvalab/v1/CLASS/NAME/runs/ID/K     chunk K (from 0) of the run's CSV, QoS 1, retained
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korva::share {

// A class or PC name: 1 to 32 of A-Z a-z 0-9 '-' '_', starting with a letter or
// digit. Never '+', '#', '/', a space or a control character, which MQTT gives a
// meaning in topics or which a broker's ACL pattern could be misled by.
inline constexpr std::size_t kMaxNameLength = 32;
// Empty when `name` may be used; else why not, in a sentence.
std::string name_problem(std::string_view name);

struct BadClassSetting : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr std::uint16_t kDefaultPort = 1883;
struct Broker {
  std::string host;
  std::uint16_t port = kDefaultPort;
  bool port_given = false;  // else the default: 1883, or TLS's 8883
};
// "HOST", "HOST:PORT", "[V6]:PORT"; a host of letters, digits, '.', '-', ':'
// (IPv6 in brackets). Raises BadClassSetting naming `what` otherwise.
Broker parse_broker(std::string_view text, std::string_view what = "--broker");

// The lab's class setting, /etc/korvalab/class: lines "key = value", blank
// lines and "#" comment lines; each key at most once, unknown keys refused.
//   broker = HOST[:PORT]        the class's broker
//   class = CLASS               the class the PCs share under
//   name = NAME                 this PC's name (default: the host name)
//   password-file = FILE        the PC's password for the broker, one line
//   cafile = FILE               TLS: the certificate authority that signed
//                               the broker's certificate (no TLS without it)
inline constexpr std::size_t kMaxSettingBytes = 4096;
struct ClassSetting {
  std::optional<Broker> broker;
  std::optional<std::string> class_name;
  std::optional<std::string> name;
  std::optional<std::filesystem::path> password_file;
  std::optional<std::filesystem::path> cafile;
};
// Raises BadClassSetting naming `file` and the line for anything else.
ClassSetting parse_class_setting(std::string_view text, const std::string& file);

inline constexpr std::string_view kTopicRoot = "korvalab/v1";
std::string pc_topic(std::string_view class_name, std::string_view name);  // korvalab/v1/CLASS/NAME
std::string status_topic(std::string_view class_name, std::string_view name);
std::string live_topic(std::string_view class_name, std::string_view name);
std::string run_topic(std::string_view class_name, std::string_view name, std::uint64_t run);
std::string chunk_topic(std::string_view class_name, std::string_view name, std::uint64_t run, std::size_t chunk);

// The live message of one sample of the eight inputs:
//   {"v":1,"seq":N,"time":UNIX_SECONDS,"unit":"counts",
//    "counts":{"temp":C,...,"ext4":C},"volts":{"temp":V,...},"missed":M}
// `time` is the sample's conversion, in seconds since 1970 to the microsecond;
// the volts are the counts at the board's 51.2 counts per volt, 4 decimals;
// `missed` the grid points the capture could not take since the last message.
std::string live_message(std::uint64_t seq, double unix_time, std::span<const std::uint8_t, 8> counts,
                         std::uint64_t missed);

// A run's manifest, published after its chunks:
//   {"v":1,"run":ID,"bytes":N,"chunks":K,"format":"csv"}
// The chunks, concatenated in order, are the run's CSV, `bytes` long.
inline constexpr std::size_t kChunkBytes = 256 * 1024;
inline constexpr std::size_t kMaxRunBytes = 64 * 1024 * 1024;
std::size_t chunk_count(std::size_t bytes);
std::string run_manifest(std::uint64_t run, std::size_t bytes);

// Empty when `text` is a run in the recorder's CSV form that may be shared: at
// most kMaxRunBytes, a header line starting "t_s," of column names, then lines
// of numbers (digits, '-', '+', '.', 'e', 'E', ','), each line ending in LF;
// else why not.
std::string run_problem(std::string_view text);

}  // namespace korva::share
