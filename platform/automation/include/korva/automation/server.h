// In-process control servers: what a control library exports and what the
// platform reads from it (classes, type library, images, version record).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "korva/automation/control.h"
#include "korva/automation/guid.h"
#include "korva/automation/type_info.h"

namespace korva::automation {

// Results of the entry points.
using HResult = std::int32_t;
namespace hr {
inline constexpr HResult Ok = 0;
inline constexpr HResult False = 1;
inline constexpr HResult Fail = static_cast<HResult>(0x80004005u);
inline constexpr HResult NoInterface = static_cast<HResult>(0x80004002u);
inline constexpr HResult InvalidArg = static_cast<HResult>(0x80070057u);
inline constexpr HResult ClassNotAvailable = static_cast<HResult>(0x80040111u);
inline constexpr HResult SelfRegClass = static_cast<HResult>(0x80040201u);
}  // namespace hr

// The interface DllGetClassObject hands out.
inline constexpr Guid kClassObjectIid{0x4B6E0C12, 0x7A3D, 0x4F61, {0x9E, 0x25, 0x1D, 0x80, 0xC4, 0x3A, 0x57, 0xB9}};

// Makes instances of one class. Class objects live as long as their library;
// nobody deletes them.
class ClassObject {
 public:
  virtual std::unique_ptr<Control> create_instance() = 0;

 protected:
  ~ClassObject() = default;
};

// Misc-status flags of a control class (combinable; the registry stores the number).
namespace olemisc {
inline constexpr std::uint32_t RecomposeOnResize = 0x1;
inline constexpr std::uint32_t CantLinkInside = 0x10;
inline constexpr std::uint32_t InsideOut = 0x80;
inline constexpr std::uint32_t ActivateWhenVisible = 0x100;
inline constexpr std::uint32_t InvisibleAtRuntime = 0x400;
inline constexpr std::uint32_t NoUIActivate = 0x4000;
inline constexpr std::uint32_t SetClientSiteFirst = 0x20000;
}  // namespace olemisc

// One class a library serves, as the registry records it.
struct ClassDescription {
  std::string_view name;             // the class's name in its type library
  Guid clsid;
  std::string_view progid;           // "Library.Class", what callers create it by
  std::string_view threading_model;  // "Apartment": called only on the thread that made it
  bool control;                      // placed on a window, not only created
  std::uint32_t misc_status;         // olemisc flags
  int toolbox_bitmap;                // resource number of the toolbox image
};

struct BitmapResource {
  int id;
  Bitmap bitmap;
};

// The version record of a library.
struct VersionRecord {
  std::uint16_t file_version[4];
  std::uint16_t product_version[4];
  std::string_view version_text;  // "1.00.0001"
  std::string_view product_name;
  std::string_view file_description;
  std::string_view comments;
  bool self_registering;  // the library registers itself through DllRegisterServer
};

// Everything a control library carries about itself.
struct ServerInfo {
  const TypeLibrary* type_library;
  std::span<const ClassDescription> classes;
  std::span<const BitmapResource> bitmaps;
  const VersionRecord* version;

  const Bitmap* bitmap(int id) const;
};

}  // namespace korva::automation

// The entry points of a control library (C linkage, looked up by name).
extern "C" {
// Hands out the class object of `clsid` as `iid` (kClassObjectIid): Ok, or
// ClassNotAvailable / NoInterface.
using DllGetClassObjectFn = korva::automation::HResult(const korva::automation::Guid* clsid,
                                                       const korva::automation::Guid* iid,
                                                       void** object);
// Ok when no instance is alive, False otherwise.
using DllCanUnloadNowFn = korva::automation::HResult();
// Writes / removes the library's records in the per-user registry.
using DllRegisterServerFn = korva::automation::HResult();
using DllUnregisterServerFn = korva::automation::HResult();
// The library's classes, type library, images and version record.
using DllGetServerInfoFn = const korva::automation::ServerInfo*();
}
