// The control site: what a container offers the control it holds.
#pragma once

#include <string>
#include <string_view>

namespace korva::automation {

// Message box styles (combinable): buttons in the low bits, icon in 0x70.
namespace mb {
inline constexpr int OK = 0x00;
inline constexpr int OKCancel = 0x01;
inline constexpr int Critical = 0x10;
inline constexpr int Question = 0x20;
inline constexpr int Exclamation = 0x30;
inline constexpr int Information = 0x40;
}  // namespace mb

// The button that closed a message box.
namespace mbresult {
inline constexpr int OK = 1;
inline constexpr int Cancel = 2;
}  // namespace mbresult

struct Extent {
  int width = 0;   // twips
  int height = 0;  // twips
  friend bool operator==(const Extent&, const Extent&) = default;
};

// Implemented by each container: the lab programs' toolkit (a Qt widget and a
// QMessageBox), korvactl (a console), tests (a recording site).
class ControlSite {
 public:
  virtual ~ControlSite() = default;

  // Sets the control's width or height in twips. A container may answer by
  // sending the control Resize again (from within the call).
  virtual void set_width(int twips) = 0;
  virtual void set_height(int twips) = 0;
  virtual Extent extent() const = 0;

  // Shows a modal message box with `text`, the buttons and icon of `style`
  // (mb::), titled `caption`, and returns when the user has closed it with the
  // button pressed (mbresult::).
  virtual int message_box(std::string_view text, int style, std::string_view caption) = 0;

  // True while the container runs the program (user mode), false in a design view.
  virtual bool user_mode() const = 0;
};

// A site with no window: keeps the extent it is given, counts and remembers the
// message boxes (answering OK at once), in user mode. What a console tool or a
// test needs; subclass to show the text somewhere.
class PlainSite : public ControlSite {
 public:
  void set_width(int twips) override { extent_.width = twips; }
  void set_height(int twips) override { extent_.height = twips; }
  Extent extent() const override { return extent_; }
  int message_box(std::string_view text, int style, std::string_view caption) override;
  bool user_mode() const override { return user_mode_; }

  void set_user_mode(bool on) { user_mode_ = on; }
  int message_count() const { return message_count_; }
  const std::string& last_text() const { return last_text_; }
  const std::string& last_caption() const { return last_caption_; }
  int last_style() const { return last_style_; }

 private:
  Extent extent_;
  bool user_mode_ = true;
  int message_count_ = 0;
  std::string last_text_;
  std::string last_caption_;
  int last_style_ = 0;
};

}  // namespace korva::automation
