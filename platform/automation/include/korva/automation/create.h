// Creating a control by ProgID: the one path every program takes to its controls.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "korva/automation/control.h"
#include "korva/automation/server.h"

namespace korva::automation {

struct LoadedServer;  // a control library loaded for this process

// Owns one control instance and keeps its library loaded while it lives.
class ControlHandle {
 public:
  ControlHandle() = default;
  ControlHandle(std::shared_ptr<const LoadedServer> server, std::unique_ptr<Control> control);
  ControlHandle(ControlHandle&&) noexcept = default;
  ControlHandle& operator=(ControlHandle&&) noexcept;
  ~ControlHandle();

  Control& operator*() const { return *control_; }
  Control* operator->() const { return control_.get(); }
  Control* get() const { return control_.get(); }
  explicit operator bool() const { return control_ != nullptr; }

  // What the control's library carries about itself.
  const ServerInfo& server_info() const;

 private:
  std::shared_ptr<const LoadedServer> server_;
  std::unique_ptr<Control> control_;  // destroyed before server_ lets go
};

// Looks `progid` up in the per-user registry, loads the library the class record
// names (once per process; it stays loaded), asks its class object for a new
// instance and sites it on `site` (may be nullptr). The instance has had no
// notification yet: the caller sends init_properties() or read_properties().
// Raises RuntimeError 429 when the ProgID is not registered (saying how to
// register it), the library cannot be loaded or has no class object for it.
ControlHandle create_control(std::string_view progid, ControlSite* site = nullptr);

// Loads a control library by path (once per process) and returns its server
// information; raises RuntimeError 53 when it cannot be loaded.
const ServerInfo& load_server_info(const std::filesystem::path& library);

}  // namespace korva::automation
