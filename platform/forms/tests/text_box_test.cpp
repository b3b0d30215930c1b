// Text box: exact text, caret and selection after setting, capacity, the append path.
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "korva/automation/runtime_error.h"
#include "korva/forms/form.h"
#include "korva/forms/text_box.h"

namespace korva::forms {
namespace {

struct LogForm : Form {
  LogForm() : Form({.caption = "Log", .width = 3570, .height = 2985}) {}
  TextBox Text1{*this, {.name = "Text1", .place = {120, 120, 2055, 2775}, .tab = 0,
                        .multi_line = true, .scroll_bars = ScrollBars::Vertical}};
  TextBox Text2{*this, {.name = "Text2", .text = "0", .place = {2200, 120, 855, 375}, .tab = 1}};
};

QString lines(int n) {
  QString s;
  for (int i = 0; i < n; ++i) s += QStringLiteral("\r\n%1").arg(i * 0.01953125);
  return s;
}

TEST(TextBox, KindFollowsMultiLine) {
  LogForm form;
  ASSERT_TRUE(form.Text1.multi_line_widget());
  EXPECT_EQ(form.Text1.multi_line_widget()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(form.Text1.multi_line_widget()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  ASSERT_TRUE(form.Text2.line_widget());
  EXPECT_EQ(form.Text2.text(), "0");
}

TEST(TextBox, TextReadsBackExactlyAndShowsOneLinePerBreak) {
  LogForm form;
  struct Case {
    const char* what;
    QString text;
  };
  const Case cases[] = {{"empty", ""},
                        {"a break first", "\r\n0"},
                        {"an empty line", "a\r\n\r\nb"},
                        {"a break last", "ends with break\r\n"},
                        {"thirty lines", lines(30)}};
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    // Each case both from empty and as an append to what was there.
    form.Text1.set_text(text);
    EXPECT_EQ(form.Text1.text(), text);
    form.Text1.set_text(text + "\r\nx");
    EXPECT_EQ(form.Text1.text(), text + "\r\nx");
    EXPECT_EQ(form.Text1.multi_line_widget()->document()->blockCount(), text.count("\r\n") + 2);
    EXPECT_EQ(form.Text1.multi_line_widget()->toPlainText(), QString(text + "\r\nx").replace("\r\n", "\n"));
  }
}

TEST(TextBox, AnOldCarriageReturnAndANewLineFeedMakeOneBreak) {
  LogForm form;
  form.Text1.set_text("a\r");
  form.Text1.set_text("a\r\nb");
  EXPECT_EQ(form.Text1.multi_line_widget()->document()->blockCount(), 2);
  EXPECT_EQ(form.Text1.text(), "a\r\nb");
}

TEST(TextBox, AppendingEqualsSettingTheLongerText) {
  struct Case {
    const char* what;
    QString before, suffix;
  };
  const Case cases[] = {{"a line to an empty box", "", "\r\n0"},
                        {"a line to a line", "\r\n2.5", "\r\n0"},
                        {"a line feed after a carriage return", "a\r", "\nb"},
                        {"a letter to twenty lines", lines(20), "x"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogForm appended, set;
    for (LogForm* form : {&appended, &set}) {
      form->Text1.set_text(c.before);
      form->Text2.set_text(c.before);
    }
    appended.Text1.append_text(c.suffix);
    appended.Text2.append_text(c.suffix);
    set.Text1.set_text(c.before + c.suffix);
    set.Text2.set_text(c.before + c.suffix);
    EXPECT_EQ(appended.Text1.text(), c.before + c.suffix);
    EXPECT_EQ(appended.Text2.text(), c.before + c.suffix);
    EXPECT_EQ(appended.Text1.multi_line_widget()->toPlainText(),
              set.Text1.multi_line_widget()->toPlainText());
    EXPECT_EQ(appended.Text1.sel_start(), 0);
    EXPECT_EQ(appended.Text2.sel_start(), 0);
  }
}

TEST(TextBox, CaretAtZeroAfterSettingThenSelLengthSelectsToTheEndInView) {
  LogForm form;
  form.show();
  for (TextBox* box : {&form.Text1, &form.Text2}) {
    SCOPED_TRACE(box->widget()->objectName().toStdString());
    const QString text = box->multi_line() ? lines(200) : QString("12345678901234567890");
    box->set_text(text);
    EXPECT_EQ(box->sel_start(), 0);
    EXPECT_EQ(box->sel_length(), 0);
    box->set_sel_length(text.size());
    EXPECT_EQ(box->sel_start(), 0);
    EXPECT_EQ(box->sel_length(), text.size());
  }
  QPlainTextEdit* edit = form.Text1.multi_line_widget();
  EXPECT_TRUE(edit->textCursor().atEnd());
  EXPECT_EQ(edit->textCursor().anchor(), 0);
  QApplication::processEvents();
  QScrollBar* bar = edit->verticalScrollBar();
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_GT(bar->value(), bar->maximum() / 2);
  // The caret at the end of the text is inside the visible part of the box.
  EXPECT_TRUE(edit->viewport()->rect().contains(edit->cursorRect()));
  EXPECT_EQ(form.Text2.line_widget()->cursorPosition(), 20);
}

TEST(TextBox, TheSelectionShowsOnlyWithTheFocus) {
  LogForm form;
  form.show();
  for (TextBox* box : {&form.Text1, &form.Text2}) {
    box->set_text("12345");
    const QImage plain = box->widget()->grab().toImage();
    box->set_sel_length(5);
    EXPECT_EQ(box->widget()->grab().toImage(), plain) << box->widget()->objectName().toStdString();
  }
  QApplication::setActiveWindow(&form);
  form.Text1.widget()->setFocus();
  ASSERT_TRUE(form.Text1.widget()->hasFocus());
  const QImage selected = form.Text1.widget()->grab().toImage();
  form.Text1.set_text("12345");  // nothing selected
  EXPECT_NE(form.Text1.widget()->grab().toImage(), selected);
}

TEST(TextBox, SelLengthCountsLineBreaksAsTwoCharacters) {
  LogForm form;
  form.Text1.set_text("ab\r\ncd\r\nef");
  form.Text1.set_sel_length(6);  // "ab\r\ncd"
  const QTextCursor cursor = form.Text1.multi_line_widget()->textCursor();
  EXPECT_EQ(cursor.selectedText(), QString("ab") + QChar::ParagraphSeparator + "cd");
  EXPECT_EQ(form.Text1.sel_length(), 6);
  form.Text1.set_sel_length(100);  // as far as the text goes
  EXPECT_EQ(form.Text1.sel_length(), 10);
  EXPECT_THROW(form.Text1.set_sel_length(-1), automation::RuntimeError);
}

TEST(TextBox, WhatTheUserTypesIsPartOfTheText) {
  LogForm form;
  form.show();
  form.Text1.set_text("\r\n2.5");
  form.Text1.multi_line_widget()->moveCursor(QTextCursor::End);
  QTest::keyClicks(form.Text1.multi_line_widget(), "typed");
  QTest::keyClick(form.Text1.multi_line_widget(), Qt::Key_Return);
  QTest::keyClicks(form.Text1.multi_line_widget(), "more");
  EXPECT_EQ(form.Text1.text(), "\r\n2.5typed\r\nmore");
  form.Text1.set_text(form.Text1.text() + "\r\n0");
  EXPECT_EQ(form.Text1.text(), "\r\n2.5typed\r\nmore\r\n0");
  EXPECT_EQ(form.Text1.multi_line_widget()->toPlainText(), "\n2.5typed\nmore\n0");
  // What the program set is not undone by the user's Undo.
  form.Text1.multi_line_widget()->undo();
  EXPECT_EQ(form.Text1.text(), "\r\n2.5typed\r\nmore\r\n0");
}

TEST(TextBox, PastTheCapacityRaisesError7AndKeepsTheText) {
  LogForm form;
  for (TextBox* box : {&form.Text1, &form.Text2}) {
    SCOPED_TRACE(box->widget()->objectName().toStdString());
    const QString before = QString(TextBox::kCapacity - 3, u'7');
    box->set_text(before);
    box->set_text(before + "abc");  // exactly full
    EXPECT_EQ(box->text().size(), TextBox::kCapacity);
    try {
      box->set_text(before + "abcd");
      ADD_FAILURE() << "no error past the capacity";
    } catch (const automation::RuntimeError& e) {
      EXPECT_EQ(e.number(), automation::err::OutOfMemory);
      EXPECT_EQ(e.description(), "Out of memory");
    }
    EXPECT_EQ(box->text(), before + "abc");
    EXPECT_THROW(box->append_text("d"), automation::RuntimeError);
    EXPECT_EQ(box->text(), before + "abc");
    box->set_text("short");
    EXPECT_EQ(box->text(), "short");
  }
}

}  // namespace
}  // namespace korva::forms
