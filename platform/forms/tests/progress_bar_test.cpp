// Progress bar: single-precision range and value, fill, invalid values.
#include <gtest/gtest.h>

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

TEST(ProgressBar, SegmentedAndContinuousBarsPaintTheirFill) {
  BarForm form;
  form.ProgressBar1.set_value(255);
  form.ProgressBar2.set_value(10);
  for (ProgressBar* bar : {&form.ProgressBar1, &form.ProgressBar2}) {
    const QImage full = bar->widget()->grab().toImage();
    bar->set_value(bar->min());
    const QImage empty = bar->widget()->grab().toImage();
    EXPECT_NE(full, empty) << bar->widget()->objectName().toStdString();
  }
}

}  // namespace
}  // namespace korva::forms
