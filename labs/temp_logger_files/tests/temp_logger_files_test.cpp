// temp_logger_files on the virtual board: its window, the save to the chosen file,
// the navigation between drive, folder and file, the mended failures, the full log.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "korva/forms/date_text.h"
#include "korva/forms/message_box.h"
#include "korva/labs/lab_test.h"
#include "korva/labs/patterns.h"
#include "korva/labs/window_checks.h"
#include "korva/testing/file_permissions.h"
#include "temp_logger_files/form1.h"

namespace korva::labs::temp_logger_files {
namespace {

using sim::Input;

QByteArray file_bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Two folders of a temporary tree stand for the drives, and the process starts in
// a folder on the first:
//   c/            drive c, with c/LOGS/old.txt; the current folder is c/LOGS
//   d/            drive d, with d/data/
//   gone          a drive that is listed but not ready
class TempLoggerFiles : public korva::testing::LabTest {
 protected:
  void SetUp() override {
    LabTest::SetUp();
    c_ = tree_.filePath("c");
    d_ = tree_.filePath("d");
    for (const char* folder : {"c/LOGS", "d/data"}) ASSERT_TRUE(QDir(tree_.path()).mkpath(folder));
    QFile old(logs() + "/old.txt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const QStringList roots{c_, d_, gone()};
    forms::set_drive_source([roots] { return roots; });
    ASSERT_TRUE(QDir::setCurrent(logs()));
    forms::set_clock([] { return QDateTime(QDate(2024, 12, 21), QTime(14, 5, 3)); });
    board().set_input(Input::Temp, 87);
  }
  void TearDown() override {
    forms::set_clock({});
    forms::set_drive_source({});
    QDir::setCurrent(QDir::rootPath());
    LabTest::TearDown();
  }

  QString logs() const { return c_ + "/LOGS"; }
  QString gone() const { return tree_.filePath("gone"); }
  void choose_drive(Form1& form, const QString& root) {
    QComboBox& box = *form.Drive1.widget();
    box.setCurrentIndex(box.findText(root));
    emit box.activated(box.currentIndex());
  }
  void open_folder(Form1& form, const QString& name) {
    const auto found =
        form.Dir1.widget()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty()) << name.toStdString();
    emit form.Dir1.widget()->itemActivated(found.first(), 0);
  }
  void click_file(Form1& form, int row) {
    QListWidget& list = *form.File1.widget();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
  }
  // The whole state the user sees of the three lists.
  QStringList lists(const Form1& form) const {
    return {form.Drive1.drive(), form.Dir1.path(), form.File1.path()};
  }

  QTemporaryDir tree_;
  QString c_, d_;
};

TEST_F(TempLoggerFiles, WindowAsItsTableGivesIt) {
  Form1 form;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Read Temp Ch");
  EXPECT_EQ(form.size(), forms::to_pixels({0, 0, 6615, 5175}).size());
  korva::testing::expect_texts_fit(form);
  korva::testing::expect_places(form, {{"Frame1", {120, 120, 3135, 4935}},
                             {"Command1", {1080, 3720, 1215, 495}},
                             {"Text1", {600, 360, 2415, 3255}},
                             {"Text2", {1320, 4440, 1695, 315}},
                             {"ProgressBar1", {120, 360, 375, 4455}},
                             {"Label1", {600, 4320, 555, 450}},
                             {"Frame2", {3360, 120, 3135, 4935}},
                             {"Drive1", {120, 360, 2895, 330}},
                             {"Dir1", {120, 840, 2895, 1530}},
                             {"File1", {120, 2520, 2895, 1140}},
                             {"Text3", {840, 3720, 2175, 315}},
                             {"Command2", {960, 4200, 1215, 495}}});
  EXPECT_EQ(korva::testing::tab_order(form), (QStringList{"Text3", "Command2", "File1", "Drive1", "Dir1",
                                                "Text2", "Text1", "Command1"}));
  EXPECT_EQ(form.Frame2.caption(), "Save File");
  EXPECT_EQ(form.Label2.caption(), "Filename");
  EXPECT_EQ(form.Command1.caption(), "Start Timer");
  EXPECT_EQ(form.Command2.caption(), "Save File");
  EXPECT_EQ(form.Text2.text(), "1");
  EXPECT_EQ(lists(form), (QStringList{c_, logs(), logs()})) << "the current drive and folder";
}

TEST_F(TempLoggerFiles, TheButtonShowsTheTimersCaptions) {
  Form1 form;
  form.Text2.set_text("2.5");
  click(form.Command1);
  EXPECT_EQ(form.Command1.caption(), "Stop Timer");
  EXPECT_EQ(form.Timer1.interval(), 2500);
  click(form.Command1);
  EXPECT_EQ(form.Command1.caption(), "Start Timer");
  EXPECT_FALSE(form.Timer1.enabled());
}

TEST_F(TempLoggerFiles, TheSavePathIsTheFolderASeparatorUnlessItEndsInOneAndTheNameAsTyped) {
  struct Case {
    const char* folder;
    const char* name;
    const char* path;
  };
  const Case cases[] = {{"/", "a.txt", "/a.txt"},
                        {"/media/usb", "a.txt", "/media/usb/a.txt"},
                        {"/home/s/LOGS", "a.txt", "/home/s/LOGS/a.txt"},
                        {"/home/s", "LOGS/a.txt", "/home/s/LOGS/a.txt"},
                        {"/home/s", "", "/home/s/"}};
  for (const Case& c : cases) EXPECT_EQ(save_path(c.folder, c.name), c.path) << c.folder;
}

TEST_F(TempLoggerFiles, SaveWritesTheLogAtADriveRootAndInAFolder) {
  Form1 form;
  click(form.Command1);
  form.Timer1.tick();
  form.Text3.set_text("a.txt");
  click(form.Command2);
  EXPECT_EQ(file_bytes(logs() + "/a.txt"), "\r\n21 Dec 2024 14:05:03 = 87\r\n");

  open_folder(form, c_);
  EXPECT_EQ(form.File1.path(), c_);
  click(form.Command2);
  EXPECT_EQ(file_bytes(c_ + "/a.txt"), "\r\n21 Dec 2024 14:05:03 = 87\r\n");
  EXPECT_TRUE(form.Timer1.enabled());
}

TEST_F(TempLoggerFiles, AClickedFileGivesItsBareNameAndTheSaveOverwritesIt) {
  Form1 form;
  form.show();
  ASSERT_EQ(form.File1.widget()->count(), 1);
  click_file(form, 0);
  EXPECT_EQ(form.Text3.text(), "old.txt");
  form.Text1.set_text("new");
  click(form.Command2);
  EXPECT_EQ(file_bytes(logs() + "/old.txt"), "new\r\n");
  EXPECT_EQ(form.File1.widget()->count(), 1);
}

TEST_F(TempLoggerFiles, NavigationFollowsDriveThenFolderThenFile) {
  Form1 form;
  choose_drive(form, d_);
  EXPECT_EQ(lists(form), (QStringList{d_, d_, d_})) << "the drive's root: no folder of d was shown";
  open_folder(form, "data");
  EXPECT_EQ(lists(form), (QStringList{d_, d_ + "/data", d_ + "/data"}));
  choose_drive(form, c_);
  EXPECT_EQ(lists(form), (QStringList{c_, logs(), logs()})) << "c's current folder";
  choose_drive(form, d_);
  EXPECT_EQ(lists(form), (QStringList{d_, d_ + "/data", d_ + "/data"})) << "d's last folder";
}

// Each failing save tells the error and the path; the log and the timer go on.
TEST_F(TempLoggerFiles, FailingSavesAreToldAndKeepTheLog) {
  korva::testing::obey_file_permissions();
  QFile locked(logs() + "/locked.txt");
  ASSERT_TRUE(locked.open(QIODevice::WriteOnly));
  locked.close();
  ASSERT_EQ(::chmod(QFile::encodeName(locked.fileName()).constData(), 0444), 0);
  struct Case {
    const char* name;
    const char* error;
  };
  // A pipe that another user made, which nobody reads: a save that waited on it
  // would freeze the window (the alarm ends the test instead).
  ASSERT_EQ(::mkfifo(QFile::encodeName(logs() + "/pipe.txt").constData(), 0666), 0);
  ::alarm(60);
  const Case cases[] = {{"", "Run-time error '75':\n\nPath/File access error\n\n"},
                        {"nowhere/a.txt", "Run-time error '76':\n\nPath not found\n\n"},
                        {"locked.txt", "Run-time error '70':\n\nPermission denied\n\n"},
                        {"pipe.txt", "Run-time error '75':\n\nPath/File access error: "}};
  Form1 form;
  click(form.Command1);
  form.Timer1.tick();
  const QString log = form.Text1.text();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form.Text3.set_text(c.name);
    forms::BoxWatcher boxes;
    click(form.Command2);
    ASSERT_EQ(boxes.seen().size(), 1u) << c.name;
    const auto& box = boxes.seen()[0];
    EXPECT_TRUE(box.text.startsWith(c.error)) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(save_path(logs(), c.name))) << box.text.toStdString();
    EXPECT_TRUE(box.text.endsWith("choose a folder that exists and a file you may write, then save again."))
        << box.text.toStdString();
    EXPECT_EQ(boxes.exit_status(), -1);
    EXPECT_EQ(form.Text1.text(), log);
    EXPECT_TRUE(form.Timer1.enabled());
  }
  EXPECT_EQ(file_bytes(locked.fileName()), "");
}

TEST_F(TempLoggerFiles, ADriveThatIsNotReadyIsToldAndTheDriveListGoesBack) {
  Form1 form;
  forms::BoxWatcher boxes;
  choose_drive(form, gone());
  ASSERT_EQ(boxes.seen().size(), 1u);
  EXPECT_TRUE(boxes.seen()[0].text.startsWith("Run-time error '68':\n\nDevice unavailable\n\n"));
  EXPECT_TRUE(boxes.seen()[0].text.contains(gone()));
  EXPECT_EQ(boxes.exit_status(), -1);
  EXPECT_EQ(lists(form), (QStringList{c_, logs(), logs()}));
  EXPECT_EQ(form.Drive1.widget()->currentText(), c_);
}

TEST_F(TempLoggerFiles, AFolderThatCannotBeReadIsToldAndTheFolderListGoesBack) {
  korva::testing::obey_file_permissions();
  ASSERT_TRUE(QDir(logs()).mkdir("private"));
  ASSERT_EQ(::chmod(QFile::encodeName(logs() + "/private").constData(), 0), 0);
  Form1 form;
  forms::BoxWatcher boxes;
  open_folder(form, "private");
  ASSERT_EQ(boxes.seen().size(), 1u);
  EXPECT_TRUE(boxes.seen()[0].text.startsWith("Run-time error '70':\n\nPermission denied\n\n"));
  EXPECT_EQ(boxes.exit_status(), -1);
  EXPECT_EQ(lists(form), (QStringList{c_, logs(), logs()}));
  EXPECT_EQ(form.File1.widget()->count(), 1);
}

TEST_F(TempLoggerFiles, AFullLogStopsTheTimerAndStartResumesAfterTextIsDeleted) {
  Form1 form;
  const QString full(forms::TextBox::kCapacity - 10, u'x');
  form.Text1.set_text(full);
  click(form.Command1);
  forms::BoxWatcher boxes;
  form.Timer1.tick();
  EXPECT_FALSE(form.Timer1.enabled());
  EXPECT_EQ(form.Command1.caption(), "Start Timer");
  ASSERT_EQ(boxes.seen().size(), 1u);
  EXPECT_EQ(boxes.seen()[0].text, kDataFullMessage);
  EXPECT_EQ(boxes.seen()[0].caption, "temp_logger_files");
  EXPECT_EQ(form.Text1.text(), full);

  form.Text1.set_text("");
  click(form.Command1);
  form.Timer1.tick();
  EXPECT_EQ(form.Text1.text(), "\r\n21 Dec 2024 14:05:03 = 87");
}

// The interval box may hold an interval the timer cannot take by the time the log
// fills up; the timer stops all the same.
TEST_F(TempLoggerFiles, AFullLogStopsTheTimerEvenWithARefusedInterval) {
  Form1 form;
  form.Text1.set_text(QString(forms::TextBox::kCapacity - 10, u'x'));
  click(form.Command1);
  form.Text2.set_text("-1");
  {
    forms::BoxWatcher boxes;
    form.Timer1.tick();
    EXPECT_FALSE(form.Timer1.enabled());
    EXPECT_EQ(form.Command1.caption(), "Start Timer");
    EXPECT_EQ(form.Timer1.interval(), 1000) << "the refused interval is not taken";
    // One message: the log is full. Nothing says the timer was left as it was.
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, kDataFullMessage);
  }
  // The next click of Start tells the interval it cannot take.
  forms::BoxWatcher boxes;
  click(form.Command1);
  ASSERT_EQ(boxes.seen().size(), 1u);
  EXPECT_TRUE(boxes.seen()[0].text.startsWith("Run-time error '380':")) << boxes.seen()[0].text.toStdString();
  EXPECT_FALSE(form.Timer1.enabled());
}

TEST_F(TempLoggerFiles, OtherErrorsOfTheTickAreDroppedAndTheTimerGoesOn) {
  korva::testing::register_control_without_driver();
  Form1 form;
  click(form.Command1);
  forms::BoxWatcher boxes;
  form.Timer1.tick();
  EXPECT_TRUE(boxes.seen().empty());
  EXPECT_EQ(boxes.exit_status(), -1);
  EXPECT_TRUE(form.Timer1.enabled());
  EXPECT_EQ(form.Text1.text(), "");
}

}  // namespace
}  // namespace korva::labs::temp_logger_files
