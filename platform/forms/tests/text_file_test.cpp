#include "korva/forms/text_file.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <iostream>
#include <string>

#include "korva/automation/runtime_error.h"
#include "korva/testing/failing_file_calls.h"
#include "korva/testing/file_permissions.h"
#include "korva/testing/unprivileged.h"

using korva::automation::RuntimeError;
using korva::forms::write_text_file;
using korva::testing::FileCall;

namespace {

QByteArray read_all(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll();
}

int error_number_of(const QString& path) {
  try {
    write_text_file(path, QStringLiteral("log"));
  } catch (const RuntimeError& e) {
    return e.number();
  }
  return 0;
}

// Every name in `folder`, hidden ones included: a save leaves no file of its own.
QStringList names_in(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

struct stat status_of(const QString& path) {
  struct stat st{};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return st;
}

void write_bytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// The number of the error a save of `text` to `path` raises, as text ("0" when it
// is saved): what a child process hands back.
std::string save_result(const QString& path, const QString& text) {
  try {
    write_text_file(path, text);
    return "0";
  } catch (const RuntimeError& e) {
    return std::to_string(e.number());
  }
}

TEST(TextFile, WritesTheTextThenCrLfInUtf8) {
  QTemporaryDir dir;
  const QString path = dir.filePath("DataLog.txt");
  write_text_file(path, QStringLiteral("\r\n12/21/2024 2:05:03 PM = 87\r\n21 \u00B0C"));
  EXPECT_EQ(read_all(path), QByteArray("\r\n12/21/2024 2:05:03 PM = 87\r\n21 \xC2\xB0" "C\r\n"));
}

TEST(TextFile, TruncatesALongerFileAndAnEmptyTextLeavesOnlyTheLineBreak) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.txt");
  write_text_file(path, QString(500, u'x'));
  write_text_file(path, QString());
  EXPECT_EQ(read_all(path), QByteArray("\r\n"));
}

TEST(TextFile, FailuresRaiseTheStandardFileErrors) {
  QTemporaryDir dir;
  QFile(dir.filePath("plain")).open(QIODevice::WriteOnly);
  struct Case {
    const char* what;
    QString path;
    int number;
  };
  const Case cases[] = {
      {"no such folder", dir.filePath("missing/a.txt"), 76},
      {"a file used as a folder", dir.filePath("plain/a.txt"), 76},
      {"an empty name leaves a folder's path", dir.path() + "/", 75},
      {"an empty path", QString(), 76},
      {"a device that takes no more data", QStringLiteral("/dev/full"), 61},
  };
  for (const Case& c : cases) EXPECT_EQ(error_number_of(c.path), c.number) << c.what;
}

// A network or FUSE file system may take every write and tell only at close that
// the data could not be kept: that close is the save's failure.
TEST(TextFile, AFailingCloseRaisesTheFileError) {
  QTemporaryDir dir;
  const QString path = dir.filePath("DataLog.txt");
  struct Case {
    const char* what;
    int error;
    int number;
    const char* description;
  };
  const Case cases[] = {
      {"the disk is full", ENOSPC, 61, "Disk full"},
      {"the quota is used up", EDQUOT, 61, "Disk full"},
      {"the server is lost", EIO, 57, "Device I/O error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    korva::testing::fail_file_call(FileCall::Close, path.toStdString(), c.error);
    try {
      write_text_file(path, QStringLiteral("log"));
      ADD_FAILURE() << "a save whose close failed was taken as done";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), c.number);
      EXPECT_EQ(e.description(), c.description);
    }
    korva::testing::stop_failing_file_calls();
  }
  write_text_file(path, QStringLiteral("log"));
  EXPECT_EQ(read_all(path), QByteArray("log\r\n")) << "another save to the same path, with a close that works";
}

TEST(TextFile, AReadOnlyFileIsPermissionDeniedAndKeepsItsContent) {
  korva::testing::obey_file_permissions();
  QTemporaryDir dir;
  const QString path = dir.filePath("kept.txt");
  write_text_file(path, QStringLiteral("before"));
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);

  try {
    write_text_file(path, QStringLiteral("after"));
    FAIL() << "a read-only file was written";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 70);
    EXPECT_EQ(e.description(), "Permission denied");
  }
  EXPECT_EQ(read_all(path), QByteArray("before\r\n"));
}

TEST(TextFile, AFolderWithoutWriteRightIsPermissionDenied) {
  korva::testing::obey_file_permissions();
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
  ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("locked")).constData(), 0555), 0);
  EXPECT_EQ(error_number_of(dir.filePath("locked/a.txt")), 70);
}

// Whatever call of the save fails, the earlier file is left byte for byte and
// the new one is gone.
TEST(TextFile, AFailingWriteFsyncCloseOrRenameKeepsTheEarlierFileByteForByte) {
  QTemporaryDir dir;
  const QString path = dir.filePath("DataLog.txt");
  const QByteArray earlier("\r\n21 Dec 2024 14:05:03 = 87\r\n");
  write_bytes(path, earlier);
  struct Case {
    const char* what;
    FileCall call;
    int error;
    int number;
  };
  const Case cases[] = {
      {"a write that cannot be flushed to a full disk", FileCall::Write, ENOSPC, 61},
      {"an fsync that meets a failing disk", FileCall::Fsync, EIO, 57},
      {"a close that finds the quota used up", FileCall::Close, EDQUOT, 61},
      {"a rename that meets a failing disk", FileCall::Rename, EIO, 57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    korva::testing::fail_file_call(c.call, path.toStdString(), c.error);
    const std::string result = save_result(path, QString(20000, u'y'));
    korva::testing::stop_failing_file_calls();
    EXPECT_EQ(result, std::to_string(c.number));
    EXPECT_EQ(read_all(path), earlier);
    EXPECT_EQ(names_in(dir.path()), QStringList{"DataLog.txt"});
  }
}

// A disk that is really full, too small for the new text: a file-size limit (the
// writes past it fail with EFBIG once SIGXFSZ is ignored), and a small tmpfs in a
// mount namespace of the child's own.
TEST(TextFile, AFullDiskKeepsTheEarlierFileByteForByte) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("disk");
  ASSERT_TRUE(QDir().mkdir(folder));
  const QString path = folder + "/DataLog.txt";
  const QByteArray earlier(40 * 1024, 'e');
  const auto write_earlier = [&] {
    QFile old(path);
    return old.open(QIODevice::WriteOnly) && old.write(earlier) == earlier.size();
  };
  struct Case {
    const char* what;
    std::function<bool()> make_the_disk_full;  // with the earlier file; false where the test may not
  };
  const Case cases[] = {
      {"a file-size limit of 16 KiB",
       [&] {
         std::signal(SIGXFSZ, SIG_IGN);
         const rlimit limit{16 * 1024, 16 * 1024};
         return write_earlier() && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
       }},
      {"a 64 KiB tmpfs",
       [&] {
         const bool own_namespace = ::unshare(CLONE_NEWNS) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
         const QByteArray where = QFile::encodeName(folder);
         return own_namespace && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                ::mount("tmpfs", where.constData(), "tmpfs", 0, "size=64k") == 0 && write_earlier();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string said = korva::testing::in_child_process([&]() -> std::string {
      if (!c.make_the_disk_full()) return "may not";
      const std::string result = save_result(path, QString(80 * 1024, u'n'));
      return result + (read_all(path) == earlier ? " kept " : " lost ") + names_in(folder).join(",").toStdString();
    });
    if (said == "may not") {
      std::cout << "[ SKIPPED  ] " << c.what << ": no mount namespace here (needs root or user namespaces)\n";
      continue;
    }
    EXPECT_EQ(said, "61 kept DataLog.txt");
  }
}

// A replaced file keeps what it was: its permissions, its owner (where the caller
// may give it), and a symbolic link stays a link to the file that gets the text.
TEST(TextFile, AReplacedFileKeepsItsPermissionsAndOwnerAndALinkStaysALink) {
  QTemporaryDir dir;
  const QString other = dir.filePath("elsewhere");
  ASSERT_TRUE(QDir().mkdir(other));
  const QString path = dir.filePath("DataLog.txt");
  const QByteArray encoded = QFile::encodeName(path);
  struct Case {
    const char* what;
    std::function<void()> before;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"a file that only its owner and group may read",
       [&] {
         write_bytes(path, "old");
         ASSERT_EQ(::chmod(encoded.constData(), 0640), 0);
       },
       [&] { EXPECT_EQ(status_of(path).st_mode & 07777, 0640u); }},
      {"a new file gets what the umask leaves",
       [&] { ::umask(027); },
       [&] {
         ::umask(022);
         EXPECT_EQ(status_of(path).st_mode & 07777, 0640u);
       }},
      {"a file of another user, saved by root",
       [&] {
         write_bytes(path, "old");
         if (::geteuid() == 0) {
           ASSERT_EQ(::chown(encoded.constData(), 65534, 65534), 0);
         }
       },
       [&] {
         if (::geteuid() != 0) return;  // a user's save writes another's file in place (below)
         EXPECT_EQ(status_of(path).st_uid, 65534u);
         EXPECT_EQ(status_of(path).st_gid, 65534u);
       }},
      {"a link to a file in another folder",
       [&] {
         write_bytes(other + "/log.txt", "old");
         ASSERT_EQ(::symlink("elsewhere/log.txt", encoded.constData()), 0);
       },
       [&] {
         EXPECT_TRUE(S_ISLNK(status_of(path).st_mode));
         EXPECT_EQ(QFile::symLinkTarget(path), other + "/log.txt");
         EXPECT_EQ(read_all(other + "/log.txt"), QByteArray("new\r\n"));
         EXPECT_EQ(names_in(other), QStringList{"log.txt"});
       }},
      {"a link to a link to a file not made yet",
       [&] {
         ASSERT_EQ(::symlink((other + "/log.txt").toUtf8().constData(), (other + "/link").toUtf8().constData()), 0);
         ASSERT_EQ(::symlink("elsewhere/link", encoded.constData()), 0);
       },
       [&] {
         EXPECT_TRUE(S_ISLNK(status_of(path).st_mode));
         EXPECT_TRUE(S_ISLNK(status_of(other + "/link").st_mode));
         EXPECT_EQ(read_all(other + "/log.txt"), QByteArray("new\r\n"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    write_text_file(path, QStringLiteral("new"));
    EXPECT_EQ(read_all(path), QByteArray("new\r\n"));
    c.check();
    EXPECT_EQ(names_in(dir.path()), (QStringList{"DataLog.txt", "elsewhere"}));
    QFile::remove(path);
    for (const QString& name : names_in(other)) QFile::remove(other + "/" + name);
  }
}

// Where the file cannot be replaced, it is written in place, as a plain save
// writes it: the same file (the same inode) then holds the new text. The save runs
// as a user who owns nothing here but the folder and the file given to them.
TEST(TextFile, WhereTheFileCannotBeReplacedItIsWrittenInPlace) {
  QTemporaryDir dir;
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  const bool root = ::geteuid() == 0;
  const uid_t user = root ? 65534 : ::geteuid();
  struct Case {
    const char* what;
    mode_t folder_mode;  // of the user's folder that holds the file
    bool others_file;    // the file is root's, open to all, not the user's
    bool second_name;    // a hard link beside it
  };
  const Case cases[] = {
      {"a folder that takes no new file", 0555, false, false},
      {"a file with a second name", 0755, false, true},
      {"another user's file that all may write", 0755, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.others_file && !root) {
      std::cout << "[ SKIPPED  ] " << c.what << ": needs root to give the file to another user\n";
      continue;
    }
    const QString folder = dir.filePath(c.what);
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + "/DataLog.txt";
    const QByteArray file = QFile::encodeName(path);
    write_bytes(path, QByteArray(100, 'o'));
    ASSERT_EQ(::chmod(file.constData(), 0666), 0);
    if (c.second_name) {
      ASSERT_EQ(::link(file.constData(), QFile::encodeName(folder + "/copy").constData()), 0);
    }
    if (root) {
      ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), user, user), 0);
      if (!c.others_file) {
        ASSERT_EQ(::chown(file.constData(), user, user), 0);
      }
    }
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folder_mode), 0);
    const ino_t inode = status_of(path).st_ino;
    const uid_t owner = status_of(path).st_uid;

    const auto said = korva::testing::as_unprivileged_user([&] { return save_result(path, QStringLiteral("new")); });
    EXPECT_EQ(said.value_or("could not leave root"), "0");
    EXPECT_EQ(read_all(path), QByteArray("new\r\n"));
    EXPECT_EQ(status_of(path).st_ino, inode);
    EXPECT_EQ(status_of(path).st_uid, owner);
    if (c.second_name) {
      EXPECT_EQ(read_all(folder + "/copy"), QByteArray("new\r\n"));
    }
    EXPECT_EQ(names_in(folder).size(), c.second_name ? 2 : 1) << names_in(folder).join(",").toStdString();
    ::chmod(QFile::encodeName(folder).constData(), 0755);
  }
}

}  // namespace
