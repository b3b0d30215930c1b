#include "korva/forms/slider.h"

#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "korva/automation/runtime_error.h"

using korva::forms::Form;
using korva::forms::Slider;

namespace {

// A slider 0..255 on a shown form, whose Scroll handler records each value it
// sees and sets the text from it, as a program's handler does.
struct Shown {
  Form form{{"Slider", 6615, 2070}};
  Slider slider{form, {"sldOut", {120, 120, 6375, 615}, 0, 0, 255}};
  QSlider& track = *slider.widget();
  std::vector<int> seen;

  Shown() {
    slider.on_scroll([this] {
      seen.push_back(slider.value());
      slider.set_text(QString::number(slider.value()) + " V");
    });
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
  }

  QPoint thumb() const { return thumb_at(track.sliderPosition()).center(); }

  // Where the style puts the thumb when the slider stands at `value`.
  QRect thumb_at(int value) const {
    QStyleOptionSlider option;
    option.initFrom(&track);
    option.orientation = track.orientation();
    option.minimum = track.minimum();
    option.maximum = track.maximum();
    option.sliderPosition = value;
    option.sliderValue = value;
    option.tickPosition = track.tickPosition();
    option.subControls = QStyle::SC_SliderHandle;
    return track.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle,
                                         &track);
  }
};

constexpr int kOnTheGroove = -1;  // the groove's own line

TEST(Slider, DesignSettings) {
  Shown s;
  EXPECT_EQ(s.track.orientation(), Qt::Horizontal);
  EXPECT_EQ(s.slider.min(), 0);
  EXPECT_EQ(s.slider.max(), 255);
  EXPECT_EQ(s.track.singleStep(), 1);
  EXPECT_EQ(s.track.pageStep(), 5);
  EXPECT_EQ(s.track.tickPosition(), QSlider::TicksBelow);
  EXPECT_EQ(s.track.tickInterval(), 1);
  EXPECT_EQ(s.track.objectName(), "sldOut");
}

// The marks read as the track's scale: one just below the thumb's centre for each
// value it can stand at, longer at the two ends.
TEST(Slider, TickMarksHangJustBelowTheThumb) {
  Shown s;
  const QImage image = s.track.grab().toImage();
  const QColor mark = s.track.palette().color(QPalette::WindowText);
  const int top = s.thumb_at(0).bottom() + 3;
  struct Case {
    int value;
    bool end;
  };
  for (const Case c : {Case{0, true}, Case{1, false}, Case{128, false}, Case{254, false},
                       Case{255, true}}) {
    const int x = s.thumb_at(c.value).center().x();
    for (int y = top; y < top + 3; ++y) EXPECT_EQ(image.pixelColor(x, y), mark) << c.value;
    EXPECT_EQ(image.pixelColor(x, top + 4) == mark, c.end) << c.value;
    EXPECT_NE(image.pixelColor(x, top + 6), mark) << c.value;
  }
}

TEST(Slider, AValueOutsideTheRangeIsAnInvalidPropertyValue) {
  Shown s;
  s.slider.set_value(7);
  for (int bad : {-1, 256}) {
    SCOPED_TRACE(::testing::Message() << "value " << bad);
    try {
      s.slider.set_value(bad);
      ADD_FAILURE() << bad;
    } catch (const korva::automation::RuntimeError& e) {
      EXPECT_EQ(e.number(), 380);
    }
  }
  EXPECT_EQ(s.slider.value(), 7);
}

TEST(Slider, EachKeyStepRaisesScrollWithTheNewValue) {
  Shown s;
  QTest::keyClick(&s.track, Qt::Key_Right);
  QTest::keyClick(&s.track, Qt::Key_PageUp);
  QTest::keyClick(&s.track, Qt::Key_End);
  QTest::keyClick(&s.track, Qt::Key_Left);
  QTest::keyClick(&s.track, Qt::Key_Home);
  EXPECT_EQ(s.seen, (std::vector<int>{1, 6, 255, 254, 0}));
}

TEST(Slider, AValueSetByTheProgramRaisesNoScroll) {
  Shown s;
  s.slider.set_value(40);
  // A key that cannot move the thumb further must not leave a Scroll pending for
  // the program's next value.
  s.slider.set_value(255);
  QTest::keyClick(&s.track, Qt::Key_Right);
  s.slider.set_value(3);
  EXPECT_TRUE(s.seen.empty());
  EXPECT_EQ(s.slider.value(), 3);
}

// Anywhere beside the thumb counts as the track, at any height of the slider.
TEST(Slider, AClickOnTheTrackRaisesScroll) {
  for (const int y : {kOnTheGroove, 2, 36}) {
    SCOPED_TRACE(::testing::Message() << "clicked at height " << y);
    Shown s;
    const QPoint right_of_thumb(s.thumb().x() + 200, y < 0 ? s.thumb().y() : y);
    QTest::mouseClick(&s.track, Qt::LeftButton, {}, right_of_thumb);
    ASSERT_FALSE(s.seen.empty()) << y;
    EXPECT_EQ(s.slider.value(), 5) << "one large step";
    EXPECT_EQ(s.seen.back(), s.slider.value());
  }
}

TEST(Slider, DraggingRaisesScrollAtEveryStepAndShowsTheTextAsATip) {
  Shown s;
  const QPoint start = s.thumb();
  QTest::mousePress(&s.track, Qt::LeftButton, {}, start);
  EXPECT_FALSE(s.slider.tip_visible()) << "no text yet, nothing to show";
  for (int dx = 10; dx <= 60; dx += 10) QTest::mouseMove(&s.track, start + QPoint(dx, 0));

  ASSERT_GE(s.seen.size(), 5u);
  EXPECT_TRUE(std::is_sorted(s.seen.begin(), s.seen.end()));
  EXPECT_EQ(s.seen.back(), s.slider.value());
  EXPECT_TRUE(s.slider.tip_visible());
  EXPECT_EQ(s.slider.tip_text(), QString::number(s.slider.value()) + " V");

  QTest::mouseRelease(&s.track, Qt::LeftButton, {}, start + QPoint(60, 0));
  EXPECT_FALSE(s.slider.tip_visible());
}

}  // namespace
