// analog_slider on the virtual board: each step of the slider sets the bar, the
// volts text, the slider's tip and the board's first output.
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "analog_slider/form1.h"
#include "korva/labs/lab_test.h"
#include "korva/labs/window_checks.h"

namespace korva::labs::analog_slider {
namespace {

class AnalogSlider : public korva::testing::LabTest {
 protected:
  std::uint8_t output() { return board().output(0); }
  void key(Form1& form, Qt::Key k) { QTest::keyClick(form.sldOut.widget(), k); }
  QPoint thumb(const Form1& form) {
    QSlider& track = *form.sldOut.widget();
    QStyleOptionSlider option;
    option.initFrom(&track);
    option.orientation = Qt::Horizontal;
    option.minimum = track.minimum();
    option.maximum = track.maximum();
    option.sliderPosition = option.sliderValue = track.value();
    option.tickPosition = track.tickPosition();
    return track.style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &track)
        .center();
  }
};
class GermanLocale : public AnalogSlider {};

TEST_F(AnalogSlider, WindowAsItsTableGivesIt) {
  Form1 form;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Analogout Ch1");
  EXPECT_EQ(form.size(), forms::to_pixels({0, 0, 6615, 2070}).size());
  korva::testing::expect_texts_fit(form);
  korva::testing::expect_places(form, {{"sldOut", {120, 120, 6375, 615}},
                             {"pgbOut", {360, 840, 6015, 255}},
                             {"txtOut", {480, 1320, 1455, 315}}});
  EXPECT_EQ(korva::testing::tab_order(form), (QStringList{"sldOut", "txtOut"}));
  EXPECT_EQ(form.sldOut.min(), 0);
  EXPECT_EQ(form.sldOut.max(), 255);
  EXPECT_EQ(form.pgbOut.fill(), forms::FillStyle::Segmented);
  EXPECT_EQ(form.txtOut.text(), "");
}

TEST_F(AnalogSlider, EachStepSetsTheBarTheTextTheTipAndTheOutput) {
  struct Case {
    int from;  // set by the program, which raises no Scroll
    Qt::Key key;
    int to;
    const char* text;
  };
  const Case cases[] = {{0, Qt::Key_Right, 1, "0.0195 V"},   {3, Qt::Key_PageUp, 8, "0.1563 V"},
                        {127, Qt::Key_Right, 128, "2.5 V"}, {0, Qt::Key_End, 255, "4.9805 V"},
                        {255, Qt::Key_Home, 0, "0.0 V"},     {52, Qt::Key_Left, 51, "0.9961 V"}};
  Form1 form;
  form.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    form.sldOut.set_value(c.from);
    key(form, c.key);
    EXPECT_EQ(output(), c.to) << c.text;
    EXPECT_EQ(form.pgbOut.value(), static_cast<float>(c.to));
    EXPECT_EQ(form.txtOut.text(), c.text);
    EXPECT_EQ(form.sldOut.text(), c.text);
  }
}

TEST_F(AnalogSlider, DraggingToTheRightEndShowsFullScaleInTheTip) {
  Form1 form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QSlider& track = *form.sldOut.widget();
  const QPoint start = thumb(form);
  QTest::mousePress(&track, Qt::LeftButton, {}, start);
  for (int x = start.x(); x <= track.width() + 20; x += 40)
    QTest::mouseMove(&track, QPoint(x, start.y()));
  QTest::mouseMove(&track, QPoint(track.width() + 40, start.y()));
  EXPECT_EQ(output(), 255);
  EXPECT_EQ(form.pgbOut.step(), forms::ProgressBar::kSteps);
  EXPECT_EQ(form.txtOut.text(), "4.9805 V");
  EXPECT_TRUE(form.sldOut.tip_visible());
  EXPECT_EQ(form.sldOut.tip_text(), "4.9805 V");
  QTest::mouseRelease(&track, Qt::LeftButton, {}, QPoint(track.width() + 40, start.y()));
  EXPECT_FALSE(form.sldOut.tip_visible());
}

TEST_F(AnalogSlider, TypedTextIsReplacedAtTheNextStep) {
  Form1 form;
  form.show();
  form.txtOut.set_text("typed");
  key(form, Qt::Key_Right);
  EXPECT_EQ(form.txtOut.text(), "0.0195 V");
}

TEST_F(AnalogSlider, StartingLeavesTheOutputAsItWas) {
  {
    Form1 earlier;
    earlier.show();
    key(earlier, Qt::Key_End);
  }
  ASSERT_EQ(output(), 255);
  const std::uint64_t before = board().transactions();
  Form1 form;
  form.show();
  EXPECT_EQ(output(), 255);
  EXPECT_EQ(board().transactions(), before);
  EXPECT_EQ(form.sldOut.value(), 0);
  EXPECT_EQ(form.pgbOut.value(), 0.0f);
}

TEST_F(GermanLocale, TheVoltsTextHasADecimalComma) {
  Form1 form;
  form.show();
  key(form, Qt::Key_End);
  EXPECT_EQ(form.txtOut.text(), "4,9805 V");
  EXPECT_EQ(form.sldOut.text(), "4,9805 V");
}

}  // namespace
}  // namespace korva::labs::analog_slider
