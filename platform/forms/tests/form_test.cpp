// The form frame: client size and places in twips, tab order, initial focus, labels.
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <type_traits>

#include "korva/forms/command_button.h"
#include "korva/forms/file_lists.h"
#include "korva/forms/form.h"
#include "korva/forms/frame.h"
#include "korva/forms/label.h"
#include "korva/forms/list_box.h"
#include "korva/forms/progress_bar.h"
#include "korva/forms/slider.h"
#include "korva/forms/text_box.h"
#include "korva/forms/timer.h"

namespace korva::forms {
namespace {

// Qt calls back into a control through lambdas that hold its address, so no control
// may be copied or moved away from where it was made.
template <class... Controls>
constexpr bool stay_in_place =
    ((!std::is_copy_constructible_v<Controls> && !std::is_move_constructible_v<Controls> &&
      !std::is_copy_assignable_v<Controls> && !std::is_move_assignable_v<Controls>) && ...);
static_assert(stay_in_place<CommandButton, Timer, TextBox, Label, ListBox, Frame, ProgressBar,
                            Slider, DriveList, DirList, FileList>);

TEST(Twips, ConvertAtTheScreensLogicalDpi) {
  // The offscreen screen has 96 logical DPI: 15 twips to the pixel.
  ASSERT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInchX(), 96.0);
  EXPECT_EQ(twips_to_pixels_x(1440), 96);
  EXPECT_EQ(twips_to_pixels_y(375), 25);
  EXPECT_EQ(twips_to_pixels_x(7), 0);
  EXPECT_EQ(twips_to_pixels_x(8), 1);  // rounds to the nearest pixel
  EXPECT_EQ(pixels_to_twips_x(168), 2520);
  EXPECT_EQ(to_pixels({1200, 360, 855, 375}), QRect(80, 24, 57, 25));
}

// Controls declared in an order that differs from their tab indexes, with an
// unfocusable label holding the lowest index.
struct Sample : Form {
  Sample() : Form({.caption = "Sample", .width = 2520, .height = 3195}) {}
  Label Label1{*this, {.name = "Label1", .caption = "&Name", .place = {330, 360, 645, 210},
                       .tab = 0, .alignment = Alignment::Right, .auto_size = true}};
  CommandButton Command1{*this, {.name = "Command1", .caption = "Command1",
                                 .place = {1080, 2400, 1095, 495}, .tab = 3}};
  Frame Frame1{*this, {.name = "Frame1", .caption = "Frame1", .place = {120, 1200, 2000, 1000},
                       .tab = 4}};
  TextBox Text2{Frame1, {.name = "Text2", .text = "2", .place = {150, 300, 855, 375}, .tab = 2}};
  TextBox Text1{*this, {.name = "Text1", .text = "1", .place = {1200, 360, 855, 375}, .tab = 1}};
};

TEST(Form, ClientAreaCaptionAndPlacesInTwips) {
  Sample form;
  EXPECT_EQ(form.windowTitle(), "Sample");
  EXPECT_EQ(form.size(), QSize(168, 213));
  EXPECT_TRUE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(form.Command1.widget()->geometry(), QRect(72, 160, 73, 33));
  // Inside a frame, places are relative to the frame.
  EXPECT_EQ(form.Text2.widget()->parentWidget(), form.Frame1.widget());
  EXPECT_EQ(form.Text2.widget()->geometry(), QRect(10, 20, 57, 25));
  EXPECT_EQ(form.findChild<QWidget*>("Text1"), form.Text1.widget());
}

TEST(Form, TabOrderAndFirstFocusFollowTheTabIndexes) {
  Sample form;
  form.show();
  EXPECT_EQ(form.focusWidget(), form.Text1.widget());
  QWidget* w = form.Text1.widget();
  std::vector<QString> order;
  for (int i = 0; i < 3; ++i, w = w->nextInFocusChain()) {
    while (!(w->focusPolicy() & Qt::TabFocus)) w = w->nextInFocusChain();
    order.push_back(w->objectName());
  }
  EXPECT_EQ(order, (std::vector<QString>{"Text1", "Text2", "Command1"}));
  // The label's access key leads to the control after it in tab order.
  EXPECT_EQ(form.Label1.widget()->buddy(), form.Text1.widget());
}

TEST(Label, SizesItselfKeepingTheEdgeItsAlignmentNames) {
  Sample form;
  const QRect r = form.Label1.widget()->geometry();
  EXPECT_EQ(r.right() + 1, twips_to_pixels_x(975));
  EXPECT_EQ(r.top(), twips_to_pixels_y(360));
  EXPECT_EQ(r.size(), form.Label1.widget()->sizeHint());
  form.Label1.set_caption("A much longer caption");
  EXPECT_EQ(form.Label1.widget()->geometry().right() + 1, twips_to_pixels_x(975));
  EXPECT_GT(form.Label1.widget()->width(), r.width());
}

// An etched rectangle, a dark line with a light one inside it, whose top edge the
// caption interrupts near its left end.
TEST(Frame, DrawsAnEtchedBorderWithItsCaptionOnTheTopEdge) {
  Sample form;
  QGroupBox& box = *form.Frame1.widget();
  const QImage image = box.grab().toImage();
  const QRgb dark = box.palette().color(QPalette::Dark).rgb();
  const QRgb light = box.palette().color(QPalette::Light).rgb();
  const QColor background = box.palette().color(QPalette::Window);
  const int w = image.width();
  const int h = image.height();
  const int edge = box.fontMetrics().height() / 2;
  const int middle = (edge + h) / 2;
  EXPECT_EQ(image.pixel(0, middle), dark) << "left";
  EXPECT_EQ(image.pixel(1, middle), light);
  EXPECT_EQ(image.pixel(w - 2, middle), dark) << "right";
  EXPECT_EQ(image.pixel(w - 1, middle), light);
  EXPECT_EQ(image.pixel(w / 2, h - 2), dark) << "bottom";
  EXPECT_EQ(image.pixel(w / 2, h - 1), light);
  EXPECT_EQ(image.pixel(w - 4, edge), dark) << "top, right of the caption";
  EXPECT_EQ(image.pixel(w - 4, edge + 1), light);
  EXPECT_EQ(image.pixel(2, edge), dark) << "top, left of the caption";
  // The caption: the background behind it where it starts, its letters in it.
  const QRect caption(box.fontMetrics().averageCharWidth(), 0,
                      box.fontMetrics().horizontalAdvance(box.title()), box.fontMetrics().height());
  EXPECT_EQ(image.pixel(caption.left(), edge), background.rgb());
  int ink = 0;
  for (int x = caption.left(); x <= caption.right(); ++x)
    for (int y = caption.top(); y <= caption.bottom(); ++y)
      ink += image.pixelColor(x, y).lightness() < background.lightness() / 2;
  EXPECT_GT(ink, caption.width());
}

TEST(CommandButton, ClickRunsTheHandlerAndCaptionKeepsItsAccessKey) {
  Sample form;
  form.show();
  int clicks = 0;
  form.Command1.on_click([&] { ++clicks; });
  QTest::mouseClick(form.Command1.widget(), Qt::LeftButton);
  form.Command1.widget()->setFocus();
  QTest::keyClick(form.Command1.widget(), Qt::Key_Return);
  QTest::keyClick(form.Command1.widget(), Qt::Key_Space);
  EXPECT_EQ(clicks, 3);
  form.Command1.set_caption("&Start");
  EXPECT_EQ(form.Command1.caption(), "&Start");
  EXPECT_EQ(form.Command1.widget()->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
}

struct ListForm : Form {
  ListForm() : Form({.caption = "List", .width = 4935, .height = 4935}) {}
  ListBox List1{*this, {.name = "List1", .place = {120, 120, 3375, 1000}, .tab = 0}};
};

TEST(ListBox, ItemsKeepTheirOrderAndAddingDoesNotScroll) {
  ListForm form;
  form.show();
  const QStringList items{"b", "a", "c", "a"};
  for (const auto& item : items) form.List1.add_item(item);
  for (int i = 0; i < 40; ++i) form.List1.add_item(QString::number(i));
  ASSERT_EQ(form.List1.list_count(), 44);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(form.List1.list(i), items[i]);
  EXPECT_EQ(form.List1.list(44), QString());
  QApplication::processEvents();  // the view lays its items out when idle
  QScrollBar* bar = form.List1.widget()->verticalScrollBar();
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), 0);
}

}  // namespace
}  // namespace korva::forms
