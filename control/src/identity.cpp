#include "identity.h"

#include "korva/control/korva_members.h"

namespace korva::control {

namespace ka = korva::automation;
namespace tf = ka::typeflag;
namespace om = ka::olemisc;

namespace {

const ka::TypeInfo& types(int i) {
  static const ka::TypeInfo t[] = {
      {ka::TypeKind::Interface, "_Korva", kIid_Korva,
       tf::Dual | tf::Hidden | tf::NonExtensible | tf::OleAutomation | tf::Dispatchable, korva_members, {}, {}},
      {ka::TypeKind::Dispatch, "__Korva", kDiid_Korva_Events, 0, {}, {}, {}},
      {ka::TypeKind::CoClass, "Korva", kClsid_Korva, tf::Control, {}, "_Korva", "__Korva"},
  };
  return t[i];
}

}  // namespace

const ka::TypeInfo& korva_interface() { return types(0); }

const ka::ServerInfo& server_info() {
  static const ka::TypeInfo* first = &types(0);
  static const ka::TypeLibrary library{"KorvalabOCX", kLibId, 1, 0, std::span<const ka::TypeInfo>(first, 3)};
  static const ka::ClassDescription classes[] = {{
      "Korva", kClsid_Korva, kProgId, "Apartment", true,
      om::RecomposeOnResize | om::CantLinkInside | om::InsideOut | om::ActivateWhenVisible |
          om::InvisibleAtRuntime | om::NoUIActivate | om::SetClientSiteFirst,
      kToolboxBitmapId}};
  static const ka::BitmapResource bitmaps[] = {{kToolboxBitmapId, toolbox_image()}};
  static const ka::VersionRecord version{{1, 0, 0, 1},
                                         {1, 0, 0, 1},
                                         "1.00.0001",
                                         "KorvalabOCX",
                                         "KorvalabOCX Build 22.01.03",
                                         "Control for Korvalab",
                                         true};
  static const ka::ServerInfo info{&library, classes, bitmaps, &version};
  return info;
}

}  // namespace korva::control
