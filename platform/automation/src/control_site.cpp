#include "korva/automation/control_site.h"

#include "korva/automation/server.h"

namespace korva::automation {

int PlainSite::message_box(std::string_view text, int style, std::string_view caption) {
  ++message_count_;
  last_text_ = text;
  last_caption_ = caption;
  last_style_ = style;
  return mbresult::OK;
}

const Bitmap* ServerInfo::bitmap(int id) const {
  for (const auto& b : bitmaps)
    if (b.id == id) return &b.bitmap;
  return nullptr;
}

}  // namespace korva::automation
