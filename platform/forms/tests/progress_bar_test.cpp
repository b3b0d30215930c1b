// Progress bar: single-precision range and value, fill, invalid values.
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "korva/automation/runtime_error.h"
#include "korva/forms/form.h"
#include "korva/forms/progress_bar.h"

namespace korva::forms {
namespace {

struct BarForm : Form {
  BarForm() : Form({.caption = "Bar", .width = 2235, .height = 4485}) {}
  ProgressBar ProgressBar1{*this, {.name = "ProgressBar1", .place = {120, 120, 375, 4215}, .tab = 2,
                                   .min = 0, .max = 255, .orientation = Orientation::Vertical,
                                   .fill = FillStyle::Continuous}};
  ProgressBar ProgressBar2{*this, {.name = "ProgressBar2", .place = {600, 120, 1500, 300}, .tab = 3,
                                   .min = -10, .max = 10}};
};

TEST(ProgressBar, FillIsInProportionToTheValue) {
  BarForm form;
  EXPECT_EQ(form.ProgressBar1.value(), 0.0f);  // starts at the minimum
  EXPECT_EQ(form.ProgressBar1.widget()->orientation(), Qt::Vertical);
  EXPECT_FALSE(form.ProgressBar1.widget()->invertedAppearance());  // fills upwards
  struct Case {
    float value;
    int step;
  };
  for (const Case& c : {Case{0, 0}, Case{255, ProgressBar::kSteps}, Case{127.5f, 5000},
                        Case{1, 39}}) {
    SCOPED_TRACE(::testing::Message() << "value " << c.value);
    form.ProgressBar1.set_value(c.value);
    EXPECT_EQ(form.ProgressBar1.value(), c.value);
    EXPECT_EQ(form.ProgressBar1.step(), c.step) << c.value;
  }
  form.ProgressBar2.set_value(-10);
  EXPECT_EQ(form.ProgressBar2.step(), 0);
  form.ProgressBar2.set_value(0.5f);
  EXPECT_EQ(form.ProgressBar2.value(), 0.5f);
  EXPECT_EQ(form.ProgressBar2.step(), 5250);
}

TEST(ProgressBar, OutOfRangeRaises380AndChangesNothing) {
  BarForm form;
  form.ProgressBar1.set_value(100);
  const auto raises_380 = [](auto&& set) {
    try {
      set();
    } catch (const automation::RuntimeError& e) {
      return e.number() == 380;
    }
    return false;
  };
  EXPECT_TRUE(raises_380([&] { form.ProgressBar1.set_value(-0.5f); }));
  EXPECT_TRUE(raises_380([&] { form.ProgressBar1.set_value(255.5f); }));
  EXPECT_TRUE(raises_380([&] { form.ProgressBar1.set_min(255); }));
  EXPECT_TRUE(raises_380([&] { form.ProgressBar1.set_max(-1); }));
  EXPECT_EQ(form.ProgressBar1.value(), 100.0f);
  EXPECT_EQ(form.ProgressBar1.min(), 0.0f);
  EXPECT_EQ(form.ProgressBar1.max(), 255.0f);
  // Narrowing the range brings the value inside it.
  form.ProgressBar1.set_max(50);
  EXPECT_EQ(form.ProgressBar1.value(), 50.0f);
  EXPECT_EQ(form.ProgressBar1.step(), ProgressBar::kSteps);
}

// The share of the bar's pixels drawn in the fill's colour (the highlight's hue,
// strongly coloured), 0 to 1.
double filled_share(QProgressBar& bar) {
  const QImage image = bar.grab().toImage();
  const QColor fill = bar.palette().color(QPalette::Highlight);
  int filled = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const int hue_apart = std::abs(c.hsvHue() - fill.hsvHue());
      if (c.hsvSaturation() > 80 && std::min(hue_apart, 360 - hue_apart) < 25) ++filled;
    }
  return double(filled) / (image.width() * image.height());
}

TEST(ProgressBar, SegmentedAndContinuousBarsPaintTheirFill) {
  BarForm form;
  form.ProgressBar1.set_value(255);
  form.ProgressBar2.set_value(10);
  for (ProgressBar* bar : {&form.ProgressBar1, &form.ProgressBar2}) {
    const std::string what = bar->widget()->objectName().toStdString();
    const QImage full = bar->widget()->grab().toImage();
    const double all = filled_share(*bar->widget());
    EXPECT_GT(all, 0.5) << what;
    bar->set_value((bar->min() + bar->max()) / 2);
    const double half = filled_share(*bar->widget());
    EXPECT_GT(half, 0.35 * all) << what;
    EXPECT_LT(half, 0.65 * all) << what;
    // An empty bar shows no fill at all, not even a line at its start.
    bar->set_value(bar->min());
    EXPECT_EQ(filled_share(*bar->widget()), 0.0) << what;
    EXPECT_NE(full, bar->widget()->grab().toImage()) << what;
  }
}

}  // namespace
}  // namespace korva::forms
