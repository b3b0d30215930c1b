// light_chart_copy on the real board control and the virtual board: "Copy" puts the
// chart on the clipboard before the first tick and while the chart runs, and the
// chart keeps shifting as light_chart's does.
#include "light_chart_copy/form1.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include "korva/labs/chart/chart_test.h"

namespace {

using korva::labs::light_chart_copy::Form1;
class LightChartCopy : public korva::testing::LightChartTest {};

QImage clipboard_image() {
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  if (!mime || !mime->hasImage()) return {};
  return qvariant_cast<QImage>(mime->imageData());
}

QString clipboard_text() { return QApplication::clipboard()->text(); }

TEST_F(LightChartCopy, WindowAsItsTableGivesIt) {
  Form1 form;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Light Ch");
  korva::testing::expect_chart_window(form, {3360, 4920, 975, 375});
  korva::testing::expect_places(form, {{"Command2", {4920, 4920, 975, 375}}});
  EXPECT_EQ(korva::testing::tab_order(form), (QStringList{"Command1", "Text1", "Command2"}));
  EXPECT_EQ(form.Command2.caption(), "Copy");
}

TEST_F(LightChartCopy, CopyBeforeTheFirstTickCopiesTheChartAsLoaded) {
  Form1 form;
  form.show();
  QApplication::clipboard()->clear();

  click(form.Command2);

  const QImage image = clipboard_image();
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), form.MSChart1.size());
  EXPECT_EQ(clipboard_text(), QString("0\n").repeated(10));
}

TEST_F(LightChartCopy, CopyWhileRunningCopiesTheReadingsAndChangesNothingElse) {
  Form1 form;
  form.show();
  click(form.Command1);
  tick(form, 230);
  tick(form, 240);
  QApplication::clipboard()->clear();

  click(form.Command2);

  const QImage image = clipboard_image();
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), form.MSChart1.size());
  EXPECT_EQ(clipboard_text(), QString("0\n").repeated(8) + "230\n240\n");
  EXPECT_TRUE(form.Timer1.enabled());
  EXPECT_EQ(form.Command1.caption(), "&Stop");
  EXPECT_EQ(rows(form.MSChart1), zeros_then(8, {230, 240}));
  tick(form, 250);
  EXPECT_EQ(rows(form.MSChart1), zeros_then(7, {230, 240, 250}));
}

// The picture is the chart as drawn: a copy after the readings differs from one
// before them.
TEST_F(LightChartCopy, ThePictureShowsTheLineAsItIsNow) {
  Form1 form;
  form.show();
  click(form.Command2);
  const QImage before = clipboard_image();
  click(form.Command1);
  for (int k = 0; k < 10; ++k) tick(form, static_cast<std::uint8_t>(k % 2 ? 250 : 200));
  click(form.Command2);
  const QImage after = clipboard_image();
  ASSERT_EQ(before.size(), after.size());
  EXPECT_NE(before, after);
}

}  // namespace
