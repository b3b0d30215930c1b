#include "korva/forms/slider.h"

#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

using korva::forms::Slider;

namespace {

// A slider 0..255 on screen, whose Scroll handler records each value it sees
// and sets the text from it, as a program's handler does.
struct Shown {
  Slider slider;
  std::vector<int> seen;

  Shown() {
    slider.set_min(0);
    slider.set_max(255);
    slider.resize(425, 41);
    QObject::connect(&slider, &Slider::scroll, [this] {
      seen.push_back(slider.value());
      slider.set_text(QString::number(slider.value()) + " V");
    });
    slider.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&slider));
  }

  QPoint thumb() const {
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.tickPosition = slider.tickPosition();
    option.subControls = QStyle::SC_SliderHandle;
    return slider.style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider)
        .center();
  }
};

TEST(Slider, DesignSettings) {
  Slider slider;
  EXPECT_EQ(slider.orientation(), Qt::Horizontal);
  EXPECT_EQ(slider.singleStep(), 1);
  EXPECT_EQ(slider.pageStep(), 5);
  EXPECT_EQ(slider.tickPosition(), QSlider::TicksBelow);
  EXPECT_EQ(slider.tickInterval(), 1);
}

TEST(Slider, EachKeyStepRaisesScrollWithTheNewValue) {
  Shown s;
  QTest::keyClick(&s.slider, Qt::Key_Right);
  QTest::keyClick(&s.slider, Qt::Key_PageUp);
  QTest::keyClick(&s.slider, Qt::Key_End);
  QTest::keyClick(&s.slider, Qt::Key_Left);
  QTest::keyClick(&s.slider, Qt::Key_Home);
  EXPECT_EQ(s.seen, (std::vector<int>{1, 6, 255, 254, 0}));
}

TEST(Slider, AValueSetByTheProgramRaisesNoScroll) {
  Shown s;
  s.slider.setValue(40);
  // A key that cannot move the thumb further must not leave a Scroll pending for
  // the program's next value.
  s.slider.setValue(255);
  QTest::keyClick(&s.slider, Qt::Key_Right);
  s.slider.setValue(3);
  EXPECT_TRUE(s.seen.empty());
  EXPECT_EQ(s.slider.value(), 3);
}

TEST(Slider, AClickOnTheTrackRaisesScroll) {
  Shown s;
  const QPoint right_of_thumb = s.thumb() + QPoint(200, 0);
  QTest::mouseClick(&s.slider, Qt::LeftButton, {}, right_of_thumb);
  ASSERT_FALSE(s.seen.empty());
  EXPECT_GT(s.slider.value(), 0);
  EXPECT_EQ(s.seen.back(), s.slider.value());
}

TEST(Slider, DraggingRaisesScrollAtEveryStepAndShowsTheTextAsATip) {
  Shown s;
  const QPoint start = s.thumb();
  QTest::mousePress(&s.slider, Qt::LeftButton, {}, start);
  EXPECT_FALSE(s.slider.tip_visible()) << "no text yet, nothing to show";
  for (int dx = 10; dx <= 60; dx += 10) QTest::mouseMove(&s.slider, start + QPoint(dx, 0));

  ASSERT_GE(s.seen.size(), 5u);
  EXPECT_TRUE(std::is_sorted(s.seen.begin(), s.seen.end()));
  EXPECT_EQ(s.seen.back(), s.slider.value());
  EXPECT_TRUE(s.slider.tip_visible());
  EXPECT_EQ(s.slider.tip_text(), QString::number(s.slider.value()) + " V");

  QTest::mouseRelease(&s.slider, Qt::LeftButton, {}, start + QPoint(60, 0));
  EXPECT_FALSE(s.slider.tip_visible());
}

}  // namespace
