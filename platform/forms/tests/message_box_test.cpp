// Message box and the unhandled-error box, observed through the test hook.
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <stdexcept>

#include "korva/automation/runtime_error.h"
#include "korva/forms/handler.h"
#include "korva/forms/message_box.h"

namespace korva::forms {
namespace {

TEST(MessageBox, StyleGivesButtonsIconAndDefault) {
  struct Case {
    int style;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon;
    int default_answer;
  };
  const Case cases[] = {
      {box::OkOnly, QMessageBox::Ok, QMessageBox::NoIcon, box::Ok},
      {box::OkCancel | box::Question | box::DefaultButton2, QMessageBox::Ok | QMessageBox::Cancel,
       QMessageBox::Question, box::Cancel},
      {box::YesNo | box::Exclamation, QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning,
       box::Yes},
      {box::YesNoCancel | box::Information | box::DefaultButton3,
       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Information,
       box::Cancel},
      {box::AbortRetryIgnore | box::Critical | box::DefaultButton2,
       QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Critical,
       box::Retry},
      {box::RetryCancel, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::NoIcon, box::Retry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "style " << c.style);
    BoxWatcher watcher;
    EXPECT_EQ(message_box("text", c.style, "Caption"), c.default_answer) << c.style;
    ASSERT_EQ(watcher.seen().size(), 1u);
    const auto& seen = watcher.seen().front();
    EXPECT_EQ(seen.buttons, c.buttons) << c.style;
    EXPECT_EQ(seen.icon, c.icon) << c.style;
    EXPECT_EQ(seen.caption, "Caption");
    EXPECT_FALSE(seen.unhandled_error);
  }
}

TEST(MessageBox, CaptionDefaultsToTheProgramTitleAndAnswersPassThrough) {
  QCoreApplication::setApplicationName("volt_logger");
  BoxWatcher watcher([](const BoxWatcher::Seen&) { return box::No; });
  EXPECT_EQ(message_box("Save?", box::YesNo), box::No);
  EXPECT_EQ(watcher.seen().front().caption, "volt_logger");
  EXPECT_EQ(watcher.seen().front().text, "Save?");
  EXPECT_EQ(watcher.exit_status(), -1);
}

TEST(MessageBox, TheNewestWatcherSeesTheBoxesAndTheOuterOneAfterIt) {
  BoxWatcher outer;
  {
    BoxWatcher inner([](const BoxWatcher::Seen&) { return box::No; });
    EXPECT_EQ(message_box("inner", box::YesNo), box::No);
    ASSERT_EQ(inner.seen().size(), 1u);
    EXPECT_EQ(inner.seen().front().text, "inner");
  }
  EXPECT_TRUE(outer.seen().empty());
  EXPECT_EQ(message_box("outer", box::YesNo), box::Yes);
  ASSERT_EQ(outer.seen().size(), 1u);
  EXPECT_EQ(outer.seen().front().text, "outer");
}

TEST(UnhandledError, AnErrorInAHandlerShowsTheBoxAndEndsWithStatus1) {
  QCoreApplication::setApplicationName("light_meter");
  struct Case {
    std::function<void()> raise;
    QString text;
  };
  const Case cases[] = {
      {[] { throw automation::RuntimeError(automation::err::FileNotFound); },
       "Run-time error '53':\n\nFile not found"},
      {[] { throw automation::RuntimeError(429, "Custom text", "Korva"); },
       "Run-time error '429':\n\nCustom text"},
      {[] { throw std::range_error("Range check error"); },
       "Run-time error '51':\n\nRange check error"},
      {[] { throw std::bad_alloc(); }, "Run-time error '7':\n\nOut of memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    BoxWatcher watcher;
    bool after = false;
    run_handler([&] {
      c.raise();
      after = true;
    });
    EXPECT_FALSE(after);
    ASSERT_EQ(watcher.seen().size(), 1u);
    EXPECT_TRUE(watcher.seen().front().unhandled_error);
    EXPECT_EQ(watcher.seen().front().caption, "light_meter");
    EXPECT_EQ(watcher.seen().front().text, c.text);
    EXPECT_EQ(watcher.seen().front().buttons, QMessageBox::Ok);
    EXPECT_EQ(watcher.exit_status(), 1);
    // The program is ending: no further handler runs.
    bool ran = false;
    run_handler([&] { ran = true; });
    EXPECT_FALSE(ran);
  }
}

TEST(UnhandledError, AHandlerThatSucceedsShowsNothing) {
  BoxWatcher watcher;
  bool ran = false;
  run_handler([&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(watcher.seen().empty());
  EXPECT_EQ(watcher.exit_status(), -1);
}

}  // namespace
}  // namespace korva::forms
