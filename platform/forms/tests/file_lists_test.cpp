#include "korva/forms/file_lists.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

#include "korva/automation/runtime_error.h"
#include "korva/testing/file_permissions.h"
#include "korva/testing/unprivileged.h"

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

// The three lists on a form, as temp_logger_files places them, with a count of
// each list's events.
struct Lists {
  Form form{{"Lists", 3135, 4935}};
  DriveList drive{form, {"Drive1", {120, 360, 2895, 330}, 4}};
  DirList dir{form, {"Dir1", {120, 840, 2895, 1530}, 5}};
  FileList file{form, {"File1", {120, 2520, 2895, 1140}, 3}};
  int drive_changes = 0, dir_changes = 0, clicks = 0;

  Lists() {
    drive.on_change([this] { ++drive_changes; });
    dir.on_change([this] { ++dir_changes; });
    file.on_click([this] { ++clicks; });
  }
};

QStringList texts(const QListWidget& list) {
  QStringList out;
  for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
  return out;
}

// The folder list's rows from top to bottom, each indented by its depth.
QStringList rows(const DirList& list) {
  QStringList out;
  for (QTreeWidgetItemIterator it(list.widget()); *it; ++it) {
    int depth = 0;
    for (auto* p = (*it)->parent(); p; p = p->parent()) ++depth;
    out << QString(depth, u' ') + (*it)->text(0);
  }
  return out;
}

QTreeWidgetItem* row_named(const DirList& list, const QString& name) {
  const auto found = list.widget()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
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
  Lists l;
  EXPECT_EQ(l.drive.drive(), d.a);
  EXPECT_EQ(l.drive.widget()->currentText(), d.a);
  EXPECT_EQ(l.drive.widget()->count(), 3);
  EXPECT_EQ(l.dir.path(), d.work());
  EXPECT_EQ(l.file.path(), d.work());
}

TEST(FileLists, FolderListShowsTheWayDownThenTheSubfolders) {
  Drives d;
  Lists l;
  EXPECT_EQ(rows(l.dir), (QStringList{d.a, " work", "  sub1", "  Sub2"}));
  EXPECT_EQ(l.dir.widget()->currentItem()->text(0), "work");
}

TEST(FileLists, FileListShowsEveryVisibleFileSortedWithoutRegardToCase) {
  Drives d;
  Lists l;
  EXPECT_EQ(texts(*l.file.widget()), (QStringList{"alpha.txt", "Beta.txt", "notes.txt"}));
}

TEST(FileLists, SettingThePathRaisesChangeOnlyWhenItDiffers) {
  Drives d;
  Lists l;
  l.dir.set_path(d.work() + "/./sub1/");
  EXPECT_EQ(l.dir.path(), d.work() + "/sub1");
  l.dir.set_path(d.work() + "/sub1");
  EXPECT_EQ(l.dir_changes, 1);
  EXPECT_EQ(rows(l.dir), (QStringList{d.a, " work", "  sub1"}));
}

TEST(FileLists, APathThatCannotBeShownRaisesAndLeavesTheListsAsTheyWere) {
  Drives d;
  Lists l;
  EXPECT_EQ(error_of([&] { l.dir.set_path(d.work() + "/nowhere"); }), 76);
  EXPECT_EQ(error_of([&] { l.dir.set_path(d.work() + "/notes.txt"); }), 76);
  EXPECT_EQ(error_of([&] { l.file.set_path(d.work() + "/nowhere"); }), 76);
  EXPECT_EQ(l.dir.path(), d.work());
  EXPECT_EQ(rows(l.dir).size(), 4);
  EXPECT_EQ(l.file.path(), d.work());
  EXPECT_EQ(l.file.widget()->count(), 3);
  EXPECT_EQ(l.dir_changes, 0);
}

TEST(FileLists, AnUnreadableFolderIsRefusedByCodeButOpenedForTheUser) {
  korva::testing::obey_file_permissions();
  Drives d;
  ASSERT_EQ(::chmod(QFile::encodeName(d.work() + "/sub1").constData(), 0), 0);
  Lists l;

  EXPECT_EQ(error_of([&] { l.dir.set_path(d.work() + "/sub1"); }), 70);
  EXPECT_EQ(error_of([&] { l.file.set_path(d.work() + "/sub1"); }), 70);
  EXPECT_EQ(l.dir_changes, 0);

  // The user opens it: the list goes there and tells the program, whose file
  // list then cannot read it; restore() takes the list back quietly.
  QTreeWidgetItem* sub1 = row_named(l.dir, "sub1");
  ASSERT_NE(sub1, nullptr);
  emit l.dir.widget()->itemActivated(sub1, 0);
  EXPECT_EQ(l.dir_changes, 1);
  EXPECT_EQ(l.dir.path(), d.work() + "/sub1");
  EXPECT_EQ(rows(l.dir), (QStringList{d.a, " work", "  sub1"}));
  l.dir.restore();
  EXPECT_EQ(l.dir.path(), d.work());
  EXPECT_EQ(rows(l.dir).size(), 4);
  EXPECT_EQ(l.dir_changes, 1);
}

TEST(FileLists, OpeningAFolderByDoubleClickRaisesChange) {
  Drives d;
  Lists l;
  l.form.show();
  QTreeWidget& tree = *l.dir.widget();
  QTreeWidgetItem* sub2 = row_named(l.dir, "Sub2");
  ASSERT_NE(sub2, nullptr);
  const QPoint at = tree.visualItemRect(sub2).center();
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(l.dir_changes, 0) << "a single click only selects";
  QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(l.dir_changes, 1);
  EXPECT_EQ(l.dir.path(), d.work() + "/Sub2");

  // Up again through an ancestor.
  emit tree.itemActivated(row_named(l.dir, d.a), 0);
  EXPECT_EQ(l.dir.path(), d.a);
  EXPECT_EQ(rows(l.dir), (QStringList{d.a, " work"}));
}

TEST(FileLists, EachDriveKeepsTheFolderLastShownOnIt) {
  Drives d;
  Lists l;
  l.dir.set_drive(d.b);
  EXPECT_EQ(l.dir.path(), d.b) << "the current folder is not on B: its root";
  l.dir.set_path(d.b + "/logs");
  l.dir.set_drive(d.a);
  EXPECT_EQ(l.dir.path(), d.work()) << "the current folder, on A";
  l.dir.set_drive(d.b);
  EXPECT_EQ(l.dir.path(), d.b + "/logs");
}

TEST(FileLists, ADriveThatIsNotReadyIsDeviceUnavailable) {
  Drives d;
  Lists l;
  EXPECT_EQ(error_of([&] { l.dir.set_drive(d.gone); }), 68);
  EXPECT_EQ(error_of([&] { l.drive.set_drive(d.gone); }), 68);
  EXPECT_EQ(l.dir.path(), d.work());
  EXPECT_EQ(l.drive.drive(), d.a);
  EXPECT_EQ(l.drive_changes + l.dir_changes, 0);
}

TEST(FileLists, TheUsersDriveChoiceRaisesChangeAndRestoreGoesBack) {
  Drives d;
  Lists l;
  QComboBox& box = *l.drive.widget();
  const int gone = box.findText(d.gone);
  box.setCurrentIndex(gone);
  emit box.activated(gone);
  EXPECT_EQ(l.drive_changes, 1);
  EXPECT_EQ(l.drive.drive(), d.gone);
  l.drive.restore();
  EXPECT_EQ(l.drive.drive(), d.a);
  EXPECT_EQ(box.currentText(), d.a);
  EXPECT_EQ(l.drive_changes, 1);
}

TEST(FileLists, AClickOrAnArrowKeyTakesTheFileNameAndRaisesClick) {
  Drives d;
  Lists l;
  l.form.show();
  QListWidget& list = *l.file.widget();
  EXPECT_EQ(l.file.file_name(), "");
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(1)).center());
  EXPECT_EQ(l.file.file_name(), "Beta.txt");
  EXPECT_EQ(l.clicks, 1);
  QTest::keyClick(&list, Qt::Key_Down);
  EXPECT_EQ(l.file.file_name(), "notes.txt");
  EXPECT_EQ(l.clicks, 2);

  l.file.set_path(d.b + "/logs");
  EXPECT_EQ(l.file.file_name(), "");
  EXPECT_EQ(list.count(), 0);
}

TEST(FileLists, DriveOfAPathIsTheLongestRootItLiesIn) {
  Drives d;
  EXPECT_EQ(drive_of(d.work() + "/sub1"), d.a);
  EXPECT_EQ(drive_of(d.b), d.b);
  set_drive_source([] { return QStringList{"/", "/tmp"}; });
  EXPECT_EQ(drive_of("/tmp/x"), "/tmp");
  EXPECT_EQ(drive_of("/tmpx"), "/");
}

// A root whose mount table has no line for `/`, as a chroot of a plain folder
// has: the process (a child of the test) gets a mount namespace of its own and
// changes its root to a folder that is no mount point, with /proc bound into it
// so that the mount table is there to read. Returns false where the process may
// not (neither root nor user namespaces).
bool enter_unlisted_root(const QString& folder) {
  const QByteArray root = QFile::encodeName(folder);
  const QByteArray proc = root + "/proc";
  const bool own_namespace = ::unshare(CLONE_NEWNS) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
  return own_namespace && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mkdir(proc.constData(), 0755) == 0 &&
         ::mount("/proc", proc.constData(), nullptr, MS_BIND, nullptr) == 0 &&
         ::chroot(root.constData()) == 0 && ::chdir("/") == 0;
}

TEST(FileLists, TheRootIsAReadyDriveWhereTheMountTableDoesNotListIt) {
  QTemporaryDir tmp;
  ASSERT_TRUE(QDir(tmp.path()).mkpath("logs"));
  const std::string said = korva::testing::in_child_process([&]() -> std::string {
    { Lists warm_up; }  // the style and the fonts, read while the machine's files are there
    if (!enter_unlisted_root(tmp.path())) return "may not";
    if (QStorageInfo(QDir::rootPath()).isValid()) return "the mount table still lists /";
    QDir::setCurrent("/logs");
    Lists l;
    const QStringList roots = drive_roots();
    std::string out = (roots.contains("/") ? "/ listed" : "/ not in " + roots.join(",").toStdString()) +
                      "; shown " + l.drive.drive().toStdString() + "; ";
    try {
      l.dir.set_drive("/");
      l.drive.set_drive("/");
      l.dir.set_path("/");
      out += "folder " + l.dir.path().toStdString();
    } catch (const RuntimeError& e) {
      out += "error " + std::to_string(e.number());
    }
    return out;
  });
  if (said == "may not") GTEST_SKIP() << "no mount namespace or chroot here (needs root or user namespaces)";
  EXPECT_EQ(said, "/ listed; shown /; folder /");
}

}  // namespace
