// The program-wide look: the sans-serif face every program and the panel name.
#include <korva/forms/look.h>

#include <QApplication>
#include <QFontInfo>
#include <gtest/gtest.h>

namespace {

// Text that names no font of its own is drawn in the forms' face, at the
// desktop's size, whatever fontconfig's "sans-serif" would give.
TEST(Look, TheProgramsTextIsInTheFormsSansFace) {
  if (!korva::forms::form_font_has_design_metrics()) GTEST_SKIP() << "no face with Arial's widths installed";
  const int size = QApplication::font().pointSize();
  korva::forms::use_sans_font();
  const QString face = korva::forms::form_font().family();
  EXPECT_EQ(QFontInfo(QApplication::font()).family(), face);
  EXPECT_EQ(QApplication::font().pointSize(), size);
  EXPECT_EQ(QFontInfo(QFont()).family(), face) << "a font made afresh takes it too";
}

}  // namespace
