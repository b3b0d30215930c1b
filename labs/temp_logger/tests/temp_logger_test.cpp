// temp_logger on the virtual board: its window, the save to DataLog.txt in the home
// folder, the saves that fail, and the full log.
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "korva/forms/date_text.h"
#include "korva/forms/message_box.h"
#include "korva/labs/lab_test.h"
#include "korva/labs/patterns.h"
#include "korva/labs/window_checks.h"
#include "korva/testing/failing_file_calls.h"
#include "korva/testing/file_permissions.h"
#include "temp_logger/form1.h"

namespace korva::labs::temp_logger {
namespace {

using sim::Input;

QByteArray file_bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

class TempLogger : public korva::testing::LabTest {
 protected:
  void SetUp() override {
    LabTest::SetUp();
    forms::set_clock([] { return QDateTime(QDate(2024, 12, 21), QTime(14, 5, 3)); });
  }
  void TearDown() override {
    forms::set_clock({});
    LabTest::TearDown();
  }

};

TEST_F(TempLogger, WindowAsItsTableGivesIt) {
  Form1 form;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Read Temp Ch");
  EXPECT_EQ(form.size(), forms::to_pixels({0, 0, 3345, 5145}).size());
  korva::testing::expect_texts_fit(form);
  korva::testing::expect_places(form, {{"Frame1", {120, 120, 3135, 4935}},
                             {"cmdStart", {600, 3720, 1215, 495}},
                             {"cmdSave", {1920, 3720, 1095, 495}},
                             {"txtTemp", {600, 360, 2415, 3255}},
                             {"txtInterval", {1320, 4440, 735, 315}},
                             {"pgbTemp", {120, 360, 375, 4455}},
                             {"Label1", {600, 4320, 555, 450}}});
  EXPECT_EQ(korva::testing::tab_order(form), (QStringList{"txtInterval", "txtTemp", "cmdStart", "cmdSave"}));
  EXPECT_EQ(form.cmdSave.caption(), "Save");
  EXPECT_EQ(form.cmdStart.caption(), "&Start");
}

TEST_F(TempLogger, SaveWritesTheLogThenCrLfToDataLogInTheHomeFolderAndOverwrites) {
  Form1 form;
  EXPECT_EQ(data_log_path(), QDir::home().filePath("DataLog.txt"));
  click(form.cmdStart);
  board().set_input(Input::Temp, 87);
  form.tmrRead.tick();
  form.tmrRead.tick();
  click(form.cmdSave);
  EXPECT_EQ(file_bytes(data_log_path()),
            "\r\n21 Dec 2024 14:05:03 = 87\r\n21 Dec 2024 14:05:03 = 87\r\n");
  EXPECT_TRUE(form.tmrRead.enabled()) << "a running timer keeps running";

  form.txtTemp.set_text("kept");
  click(form.cmdSave);
  EXPECT_EQ(file_bytes(data_log_path()), "kept\r\n");
}

TEST_F(TempLogger, AnEmptyLogSavesOnlyALineBreak) {
  Form1 form;
  click(form.cmdSave);
  EXPECT_EQ(file_bytes(data_log_path()), "\r\n");
}

// Each failing save tells the error and the path, and the program, its log and its
// timer go on as before.
class FailingSave : public TempLogger {
 protected:
  static constexpr char kEarlierLog[] = "\r\n21 Dec 2024 14:00:00 = 80\r\n";
  static void write_earlier_log() {
    QFile old(data_log_path());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(kEarlierLog);
  }

  void expect_told(Form1& form, const char* error) {
    click(form.cmdStart);
    form.tmrRead.tick();
    const QString log = form.txtTemp.text();
    forms::BoxWatcher boxes;
    click(form.cmdSave);
    ASSERT_EQ(boxes.seen().size(), 1u);
    const auto& box = boxes.seen()[0];
    EXPECT_FALSE(box.unhandled_error);
    EXPECT_EQ(boxes.exit_status(), -1);
    EXPECT_TRUE(box.text.startsWith(error)) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(data_log_path())) << box.text.toStdString();
    // The program has no way to choose another file: the advice is for the one it has.
    EXPECT_TRUE(box.text.endsWith("This program always saves to DataLog.txt in your home folder: make sure that "
                                  "file can be written there (not a folder, not read-only, with room on the disk), "
                                  "then save again."))
        << box.text.toStdString();
    EXPECT_EQ(box.caption, "temp_logger");
    EXPECT_EQ(form.txtTemp.text(), log);
    EXPECT_TRUE(form.tmrRead.enabled());
    form.tmrRead.tick();
    EXPECT_EQ(form.txtTemp.text().count("\r\n"), 2) << "logging goes on";
  }
};

TEST_F(FailingSave, NoSuchFolder) {
  Form1 form;
  qputenv("HOME", QFile::encodeName(QDir::home().filePath("gone")));
  expect_told(form, "Run-time error '76':\n\nPath not found\n\n");
}

TEST_F(FailingSave, TheNameIsAFolder) {
  Form1 form;
  ASSERT_TRUE(QDir::home().mkdir("DataLog.txt"));
  expect_told(form, "Run-time error '75':\n\nPath/File access error\n\n");
}

TEST_F(FailingSave, AReadOnlyFile) {
  korva::testing::obey_file_permissions();
  Form1 form;
  QFile old(data_log_path());
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old\r\n");
  old.close();
  ASSERT_EQ(::chmod(QFile::encodeName(data_log_path()).constData(), 0444), 0);
  expect_told(form, "Run-time error '70':\n\nPermission denied\n\n");
  EXPECT_EQ(file_bytes(data_log_path()), "old\r\n");
}

// A file system that takes the writes but fails the close (a network or FUSE
// disk that is full): the save is not taken as done, and the earlier log is kept.
TEST_F(FailingSave, TheDiskIsFullAtClose) {
  Form1 form;
  write_earlier_log();
  korva::testing::fail_file_call(korva::testing::FileCall::Close, data_log_path().toStdString(), ENOSPC);
  expect_told(form, "Run-time error '61':\n\nDisk full\n\n");
  korva::testing::stop_failing_file_calls();
  EXPECT_EQ(file_bytes(data_log_path()), kEarlierLog);
  EXPECT_EQ(QDir::home().entryList({"*DataLog*"}, QDir::Files | QDir::Hidden), QStringList{"DataLog.txt"});
}

// A disk with no room for the new log (a file-size limit; SIGXFSZ ignored, so the
// write fails instead): the earlier DataLog.txt stays whole, no new file is left.
TEST_F(FailingSave, TheDiskIsFullAndTheEarlierLogIsKept) {
  Form1 form;
  write_earlier_log();
  form.txtTemp.set_text(QString(8192, u'x'));
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit unlimited{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
  const rlimit limit{4096, unlimited.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  expect_told(form, "Run-time error '61':\n\nDisk full\n\n");
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &unlimited), 0);
  EXPECT_EQ(file_bytes(data_log_path()), kEarlierLog);
  EXPECT_EQ(QDir::home().entryList({"*DataLog*"}, QDir::Files | QDir::Hidden), QStringList{"DataLog.txt"});
}

// The program itself under a file-size limit (ulimit -f) too small for the log:
// its Save is told as a full disk and the program goes on, where SIGXFSZ ended it
// and took the log with it; the earlier DataLog.txt stays whole, no hidden file
// is left.
TEST_F(FailingSave, AFileSizeLimitIsToldAndTheProgramGoesOn) {
  write_earlier_log();
  const auto run = korva::testing::run_program(KORVA_PROGRAM, {"KORVA_TEST_CLICK=cmdSave", "KORVA_TEST_QUIT_AFTER_CLICK=1"}, 1);
  EXPECT_FALSE(run.crashed) << run.standard_error.toStdString();
  EXPECT_EQ(run.exit_status, 0) << run.standard_error.toStdString();
  EXPECT_TRUE(run.standard_error.contains("temp_logger: Run-time error '61': Disk full The log was not saved to \"" +
                                          data_log_path() + "\""))
      << run.standard_error.toStdString();
  EXPECT_EQ(file_bytes(data_log_path()), kEarlierLog);
  EXPECT_EQ(QDir::home().entryList({"*DataLog*"}, QDir::Files | QDir::Hidden), QStringList{"DataLog.txt"});
}

// Stop stops, whatever the interval box holds by then: an interval the timer
// cannot take is told by the next Start, which leaves the timer stopped until
// the box holds one it can.
TEST_F(TempLogger, StopAlwaysStopsAndTheNextStartTellsABadInterval) {
  Form1 form;
  form.show();
  click(form.cmdStart);
  ASSERT_TRUE(form.tmrRead.timer()->isActive());
  form.txtInterval.set_text("-2");
  forms::BoxWatcher boxes;
  click(form.cmdStart);
  EXPECT_TRUE(boxes.seen().empty());
  EXPECT_FALSE(form.tmrRead.timer()->isActive()) << "the timer still runs after Stop";
  EXPECT_EQ(form.cmdStart.caption(), "&Start");

  click(form.cmdStart);
  ASSERT_EQ(boxes.seen().size(), 1u);
  EXPECT_TRUE(boxes.seen()[0].text.contains("\"-2\"")) << boxes.seen()[0].text.toStdString();
  EXPECT_FALSE(form.tmrRead.timer()->isActive());
  EXPECT_EQ(form.cmdStart.caption(), "&Start");

  form.txtInterval.set_text("2");
  click(form.cmdStart);
  EXPECT_TRUE(form.tmrRead.timer()->isActive());
  EXPECT_EQ(form.tmrRead.interval(), 2000);
  EXPECT_EQ(form.cmdStart.caption(), "&Stop");
  EXPECT_EQ(boxes.seen().size(), 1u);
}

TEST_F(TempLogger, AFullLogStopsTheTimerAndKeepsTheLog) {
  Form1 form;
  const QString full(forms::TextBox::kCapacity - 10, u'x');
  form.txtTemp.set_text(full);
  click(form.cmdStart);
  forms::BoxWatcher boxes;
  form.tmrRead.tick();
  EXPECT_FALSE(form.tmrRead.enabled());
  EXPECT_EQ(form.cmdStart.caption(), "&Start");
  ASSERT_EQ(boxes.seen().size(), 1u);
  EXPECT_EQ(boxes.seen()[0].text, kDataFullMessage);
  EXPECT_EQ(form.txtTemp.text(), full);
  click(form.cmdSave);
  EXPECT_EQ(file_bytes(data_log_path()).size(), full.size() + 2) << "the full log can be saved";
}

}  // namespace
}  // namespace korva::labs::temp_logger
