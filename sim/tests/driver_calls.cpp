// sim_driver_calls [--port ADDR] CALL...: makes driver calls in the order given
// and prints each result, "CALL=RESULT" per line (RESULT "-" for KORVA_Write).
// A CALL is one of check:CHIP write:CHIP:DATA read:CHIP ad_read:CHIP ad_next
// ad_last da_write:CHIP:CONTROL:VALUE da_next:VALUE block:CHIP:CONTROL:COUNT
// (numbers decimal or 0x hex; a block's result is its acknowledge, then its
// bytes, "1/128,11,22"),
// or "kill": the program is killed there (SIGKILL), as a crash would end it.
// The tests run it under `korvasim run`, so that the driver it loads finds the
// virtual board's libio.so.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "korva/korva_i2c.h"

namespace {

std::vector<std::uint32_t> fields(const std::string& call, std::string& name) {
  std::vector<std::uint32_t> out;
  std::size_t pos = call.find(':');
  name = call.substr(0, pos);
  while (pos != std::string::npos) {
    const std::size_t next = call.find(':', pos + 1);
    out.push_back(static_cast<std::uint32_t>(std::stoul(call.substr(pos + 1, next - pos - 1), nullptr, 0)));
    pos = next;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint32_t port = 888;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string call = argv[i];
      if (call == "--port" && i + 1 < argc) {
        port = static_cast<std::uint32_t>(std::stoul(argv[++i], nullptr, 0));
        continue;
      }
      if (call == "kill") raise(SIGKILL);
      std::string name;
      const std::vector<std::uint32_t> a = fields(call, name);
      auto arg = [&](std::size_t k) {
        if (k >= a.size()) throw std::invalid_argument("missing argument in " + call);
        return a[k];
      };
      auto call_driver = [&]() -> std::string {
        if (name == "check") return std::to_string(KORVA_Check(port, arg(0)));
        if (name == "write") return KORVA_Write(port, arg(0), arg(1)), std::string(1, '-');
        if (name == "read") return std::to_string(KORVA_Read(port, arg(0)));
        if (name == "ad_read") return std::to_string(AD_Read(port, arg(0)));
        if (name == "ad_next") return std::to_string(AD_Next(port, 0));
        if (name == "ad_last") return std::to_string(AD_Last(port, 0));
        if (name == "da_write") return std::to_string(DA_Write(port, arg(0), arg(1), arg(2)));
        if (name == "da_next") return std::to_string(DA_Next(port, 0, 0, arg(0)));
        if (name == "block") {
          std::vector<std::uint8_t> bytes(arg(2));
          std::string out = std::to_string(AD_Block(port, arg(0), arg(1), bytes.data(), arg(2))) + "/";
          for (std::size_t k = 0; k < bytes.size(); ++k) out += (k ? "," : "") + std::to_string(bytes[k]);
          return out;
        }
        throw std::invalid_argument("unknown call " + call);
      };
      const std::string result = call_driver();
      std::printf("%s=%s\n", call.c_str(), result.c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sim_driver_calls: %s\n", e.what());
    return 1;
  }
  return 0;
}
