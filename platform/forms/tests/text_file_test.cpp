#include "korva/forms/text_file.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

#include "korva/automation/runtime_error.h"
#include "korva/testing/failing_close.h"
#include "korva/testing/file_permissions.h"

using korva::automation::RuntimeError;
using korva::forms::write_text_file;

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
    korva::testing::fail_close_of(path.toStdString(), c.error);
    try {
      write_text_file(path, QStringLiteral("log"));
      ADD_FAILURE() << "a save whose close failed was taken as done";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), c.number);
      EXPECT_EQ(e.description(), c.description);
    }
    korva::testing::stop_failing_close();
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

}  // namespace
