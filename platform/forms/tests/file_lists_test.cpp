#include "korva/forms/file_lists.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "korva/automation/runtime_error.h"
#include "support/file_permissions.h"

using korva::automation::RuntimeError;
using namespace korva::forms;

namespace {

// Two folders of a temporary tree stand for two drives:
//   a/            drive A, the process's current folder is a/work
//     work/  notes.txt  Beta.txt  alpha.txt  .hidden  sub1/  Sub2/  .cache/
//   b/            drive B
//     logs/
// and a drive that is listed but not there (not ready).
struct Drives {
  QTemporaryDir tmp;
  QString a, b, gone;

  Drives() {
    a = tmp.filePath("a");
    b = tmp.filePath("b");
    gone = tmp.filePath("gone");
    for (const char* d : {"a/work/sub1", "a/work/Sub2", "a/work/.cache", "b/logs"})
      EXPECT_TRUE(QDir(tmp.path()).mkpath(d));
    for (const char* f : {"notes.txt", "Beta.txt", "alpha.txt", ".hidden"})
      QFile(tmp.filePath(QString("a/work/") + f)).open(QIODevice::WriteOnly);
    const QStringList roots{a, b, gone};
    set_drive_source([roots] { return roots; });
    EXPECT_TRUE(QDir::setCurrent(work()));
  }
  ~Drives() {
    QDir::setCurrent(QDir::rootPath());
    set_drive_source({});
  }
  QString work() const { return a + "/work"; }
};

QStringList texts(const QListWidget& list) {
  QStringList out;
  for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
  return out;
}

// The folder list's rows from top to bottom, each indented by its depth.
QStringList rows(const DirList& list) {
  QStringList out;
  for (QTreeWidgetItemIterator it(const_cast<DirList*>(&list)); *it; ++it) {
    int depth = 0;
    for (auto* p = (*it)->parent(); p; p = p->parent()) ++depth;
    out << QString(depth, u' ') + (*it)->text(0);
  }
  return out;
}

QTreeWidgetItem* row_named(DirList& list, const QString& name) {
  const auto found = list.findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.first();
}

int error_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const RuntimeError& e) {
    return e.number();
  }
  return 0;
}

TEST(FileLists, AtStartAllThreeShowTheCurrentFolder) {
  Drives d;
  DriveList drive;
  DirList dir;
  FileList file;
  EXPECT_EQ(drive.drive(), d.a);
  EXPECT_EQ(drive.currentText(), d.a);
  EXPECT_EQ(drive.count(), 3);
  EXPECT_EQ(dir.path(), d.work());
  EXPECT_EQ(file.path(), d.work());
}

TEST(FileLists, FolderListShowsTheWayDownThenTheSubfolders) {
  Drives d;
  DirList dir;
  EXPECT_EQ(rows(dir), (QStringList{d.a, " work", "  sub1", "  Sub2"}));
  EXPECT_EQ(dir.currentItem()->text(0), "work");
}

TEST(FileLists, FileListShowsEveryVisibleFileSortedWithoutRegardToCase) {
  Drives d;
  FileList file;
  EXPECT_EQ(texts(file), (QStringList{"alpha.txt", "Beta.txt", "notes.txt"}));
}

TEST(FileLists, SettingThePathRaisesChangeOnlyWhenItDiffers) {
  Drives d;
  DirList dir;
  QSignalSpy change(&dir, &DirList::change);
  dir.set_path(d.work() + "/./sub1/");
  EXPECT_EQ(dir.path(), d.work() + "/sub1");
  dir.set_path(d.work() + "/sub1");
  EXPECT_EQ(change.count(), 1);
  EXPECT_EQ(rows(dir), (QStringList{d.a, " work", "  sub1"}));
}

TEST(FileLists, APathThatCannotBeShownRaisesAndLeavesTheListsAsTheyWere) {
  Drives d;
  DirList dir;
  FileList file;
  QSignalSpy change(&dir, &DirList::change);
  EXPECT_EQ(error_of([&] { dir.set_path(d.work() + "/nowhere"); }), 76);
  EXPECT_EQ(error_of([&] { dir.set_path(d.work() + "/notes.txt"); }), 76);
  EXPECT_EQ(error_of([&] { file.set_path(d.work() + "/nowhere"); }), 76);
  EXPECT_EQ(dir.path(), d.work());
  EXPECT_EQ(rows(dir).size(), 4);
  EXPECT_EQ(file.path(), d.work());
  EXPECT_EQ(file.count(), 3);
  EXPECT_EQ(change.count(), 0);
}

TEST(FileLists, AnUnreadableFolderIsRefusedByCodeButOpenedForTheUser) {
  korva::testing_support::obey_file_permissions();
  Drives d;
  ASSERT_EQ(::chmod(QFile::encodeName(d.work() + "/sub1").constData(), 0), 0);
  DirList dir;
  FileList file;
  QSignalSpy change(&dir, &DirList::change);

  EXPECT_EQ(error_of([&] { dir.set_path(d.work() + "/sub1"); }), 70);
  EXPECT_EQ(error_of([&] { file.set_path(d.work() + "/sub1"); }), 70);
  EXPECT_EQ(change.count(), 0);

  // The user double-clicks it: the list goes there and tells the program, whose
  // file list then cannot read it; restore() takes the list back quietly.
  QTreeWidgetItem* sub1 = row_named(dir, "sub1");
  ASSERT_NE(sub1, nullptr);
  emit dir.itemActivated(sub1, 0);
  EXPECT_EQ(change.count(), 1);
  EXPECT_EQ(dir.path(), d.work() + "/sub1");
  EXPECT_EQ(rows(dir), (QStringList{d.a, " work", "  sub1"}));
  dir.restore();
  EXPECT_EQ(dir.path(), d.work());
  EXPECT_EQ(rows(dir).size(), 4);
  EXPECT_EQ(change.count(), 1);
}

TEST(FileLists, OpeningAFolderByDoubleClickRaisesChange) {
  Drives d;
  DirList dir;
  dir.show();
  QSignalSpy change(&dir, &DirList::change);
  QTreeWidgetItem* sub2 = row_named(dir, "Sub2");
  ASSERT_NE(sub2, nullptr);
  const QPoint at = dir.visualItemRect(sub2).center();
  QTest::mouseClick(dir.viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(change.count(), 0) << "a single click only selects";
  QTest::mouseDClick(dir.viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(change.count(), 1);
  EXPECT_EQ(dir.path(), d.work() + "/Sub2");

  // Up again through an ancestor.
  emit dir.itemActivated(row_named(dir, d.a), 0);
  EXPECT_EQ(dir.path(), d.a);
  EXPECT_EQ(rows(dir), (QStringList{d.a, " work"}));
}

TEST(FileLists, EachDriveKeepsTheFolderLastShownOnIt) {
  Drives d;
  DirList dir;
  dir.set_drive(d.b);
  EXPECT_EQ(dir.path(), d.b) << "the current folder is not on B: its root";
  dir.set_path(d.b + "/logs");
  dir.set_drive(d.a);
  EXPECT_EQ(dir.path(), d.work()) << "the current folder, on A";
  dir.set_drive(d.b);
  EXPECT_EQ(dir.path(), d.b + "/logs");
}

TEST(FileLists, ADriveThatIsNotReadyIsDeviceUnavailable) {
  Drives d;
  DriveList drive;
  DirList dir;
  QSignalSpy drive_change(&drive, &DriveList::change);
  QSignalSpy dir_change(&dir, &DirList::change);
  EXPECT_EQ(error_of([&] { dir.set_drive(d.gone); }), 68);
  EXPECT_EQ(error_of([&] { drive.set_drive(d.gone); }), 68);
  EXPECT_EQ(dir.path(), d.work());
  EXPECT_EQ(drive.drive(), d.a);
  EXPECT_EQ(drive_change.count() + dir_change.count(), 0);
}

TEST(FileLists, TheUsersDriveChoiceRaisesChangeAndRestoreGoesBack) {
  Drives d;
  DriveList drive;
  QSignalSpy change(&drive, &DriveList::change);
  const int gone = drive.findText(d.gone);
  drive.setCurrentIndex(gone);
  emit drive.activated(gone);
  EXPECT_EQ(change.count(), 1);
  EXPECT_EQ(drive.drive(), d.gone);
  drive.restore();
  EXPECT_EQ(drive.drive(), d.a);
  EXPECT_EQ(drive.currentText(), d.a);
  EXPECT_EQ(change.count(), 1);
}

TEST(FileLists, AClickOrAnArrowKeyTakesTheFileNameAndRaisesClick) {
  Drives d;
  FileList file;
  file.show();
  QSignalSpy click(&file, &FileList::click);
  EXPECT_EQ(file.file_name(), "");
  QTest::mouseClick(file.viewport(), Qt::LeftButton, {}, file.visualItemRect(file.item(1)).center());
  EXPECT_EQ(file.file_name(), "Beta.txt");
  EXPECT_EQ(click.count(), 1);
  QTest::keyClick(&file, Qt::Key_Down);
  EXPECT_EQ(file.file_name(), "notes.txt");
  EXPECT_EQ(click.count(), 2);

  file.set_path(d.b + "/logs");
  EXPECT_EQ(file.file_name(), "");
  EXPECT_EQ(file.count(), 0);
}

TEST(FileLists, DriveOfAPathIsTheLongestRootItLiesIn) {
  Drives d;
  EXPECT_EQ(drive_of(d.work() + "/sub1"), d.a);
  EXPECT_EQ(drive_of(d.b), d.b);
  set_drive_source([] { return QStringList{"/", "/tmp"}; });
  EXPECT_EQ(drive_of("/tmp/x"), "/tmp");
  EXPECT_EQ(drive_of("/tmpx"), "/");
}

}  // namespace
