#include "korva/forms/text_file.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/acl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "korva/automation/runtime_error.h"
#include "korva/testing/failing_file_calls.h"
#include "korva/testing/file_permissions.h"
#include "korva/testing/unprivileged.h"

using korva::automation::RuntimeError;
using korva::forms::write_text_file;
using korva::testing::FileCall;
using korva::testing::kNobody;
using korva::testing::kOtherUser;
using korva::testing::kThirdUser;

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

// The same with the error's description after the number: "70 Permission denied: ...".
std::string save_told(const QString& path, const QString& text = QStringLiteral("log")) {
  try {
    write_text_file(path, text);
    return "0";
  } catch (const RuntimeError& e) {
    return std::to_string(e.number()) + " " + e.description();
  }
}

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// The file's ACL in short text form ("user::rw-,user:65533:r--,..."), or "none"
// where the file system keeps none.
std::string acl_of(const QString& path) {
  acl_t acl = ::acl_get_file(encoded(path).constData(), ACL_TYPE_ACCESS);
  if (acl == nullptr) return "none";
  char* text = ::acl_to_any_text(acl, nullptr, ',', TEXT_ABBREVIATE | TEXT_NUMERIC_IDS);
  std::string result = text != nullptr ? text : "?";
  ::acl_free(text);
  ::acl_free(acl);
  return result;
}

// Sets the ACL of `path` from its text, of type `type`; false where the file
// system takes no ACL.
bool set_acl(const QString& path, const char* text, acl_type_t type = ACL_TYPE_ACCESS) {
  acl_t acl = ::acl_from_text(text);
  EXPECT_NE(acl, nullptr) << text;
  const bool set = ::acl_set_file(encoded(path).constData(), type, acl) == 0;
  ::acl_free(acl);
  return set;
}

std::string attribute_of(const QString& path, const char* name) {
  char value[256];
  const ssize_t n = ::lgetxattr(encoded(path).constData(), name, value, sizeof value);
  return n < 0 ? std::string("(none)") : std::string(value, static_cast<std::size_t>(n));
}

// What a user who may get the file read from `path`: its bytes, or the error.
std::string read_as(uid_t uid, const QString& path) {
  return korva::testing::as_user(uid, [&] {
           QFile f(path);
           return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("refused");
         })
      .value_or("(could not become the user)");
}

bool root() { return ::geteuid() == 0; }

// What the link at `path` holds, as written.
QString link_of(const QString& path) {
  char target[4096];
  const ssize_t n = ::readlink(encoded(path).constData(), target, sizeof target);
  return n < 0 ? QString() : QFile::decodeName(QByteArray(target, static_cast<qsizetype>(n)));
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
      {"a folder's path that ends in ..", dir.path() + "/..", 75},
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
      {"a link to a link to a file, through a linked folder",
       [&] {
         write_bytes(other + "/log.txt", "old");
         ASSERT_EQ(::symlink("log.txt", QFile::encodeName(other + "/link").constData()), 0);
         ASSERT_EQ(::symlink("elsewhere", QFile::encodeName(dir.filePath("folder")).constData()), 0);
         ASSERT_EQ(::symlink("folder/link", encoded.constData()), 0);
       },
       [&] {
         EXPECT_TRUE(S_ISLNK(status_of(path).st_mode));
         EXPECT_TRUE(S_ISLNK(status_of(other + "/link").st_mode));
         EXPECT_EQ(read_all(other + "/log.txt"), QByteArray("new\r\n"));
         QFile::remove(dir.filePath("folder"));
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

// A name that is no regular file is refused with a message, at once: a device is
// not written to, and a pipe, with or without a reader, does not hold the save up
// (in the window, the program would freeze). Each save runs in a child process
// that an alarm ends, so that a save that waits fails the test.
TEST(TextFile, ANameThatIsNoRegularFileIsRefusedAtOnce) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("log.txt");
  ASSERT_EQ(::mkfifo(encoded(fifo).constData(), 0666), 0);
  struct Case {
    const char* what;
    QString path;
    bool with_reader;
  };
  const Case cases[] = {
      {"a device", QStringLiteral("/dev/full"), false},
      {"a pipe that nobody reads", fifo, false},
      {"a pipe with a reader", fifo, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int reader = c.with_reader ? ::open(encoded(c.path).constData(), O_RDONLY | O_NONBLOCK) : -1;
    const std::string said = korva::testing::in_child_process([&] {
      ::alarm(5);
      return save_told(c.path);
    });
    EXPECT_EQ(said.substr(0, 26), "75 Path/File access error:") << said;
    EXPECT_NE(said.find(c.path.toStdString() + " is not a regular file"), std::string::npos) << said;
    if (reader >= 0) {
      char byte;
      EXPECT_EQ(::read(reader, &byte, 1), 0) << "the pipe's reader got the log";
      ::close(reader);
    }
  }
  EXPECT_TRUE(S_ISFIFO(status_of(fifo).st_mode));
}

// A link to a file that does not exist makes no file: the save is refused and
// says so, and the link stays as it was.
TEST(TextFile, AFileIsNeverMadeThroughALink) {
  QTemporaryDir dir;
  const QString path = dir.filePath("log.txt");
  struct Case {
    const char* what;
    const char* target;
    const char* made;  // where the file would have been made
  };
  const Case cases[] = {
      {"a link to a file not made yet", "autostart.desktop", "autostart.desktop"},
      {"a link to a link to a file not made yet", "second", "autostart.desktop"},
      {"a link to an absolute path", "", "autostart.desktop"},
  };
  ASSERT_EQ(::symlink("autostart.desktop", encoded(dir.filePath("second")).constData()), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString target = *c.target != '\0' ? QString::fromUtf8(c.target) : dir.filePath(c.made);
    ASSERT_EQ(::symlink(encoded(target).constData(), encoded(path).constData()), 0);
    const std::string said = save_told(path);
    EXPECT_EQ(said.substr(0, 26), "75 Path/File access error:") << said;
    EXPECT_NE(said.find(path.toStdString() + " is a symbolic link to " + dir.filePath(c.made).toStdString() +
                        ", which does not exist"),
              std::string::npos)
        << said;
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(c.made)));
    EXPECT_EQ(link_of(path), target);
    QFile::remove(path);
  }
  // A link on the way to the file is no link to it: a new file in a folder
  // reached through one's own link is made there.
  ASSERT_TRUE(QDir().mkdir(dir.filePath("folder")));
  ASSERT_EQ(::symlink("folder", encoded(dir.filePath("via")).constData()), 0);
  EXPECT_EQ(save_told(dir.filePath("via/new.log")), "0");
  EXPECT_EQ(read_all(dir.filePath("folder/new.log")), QByteArray("log\r\n"));
}

// In a sticky folder that everyone may write (/tmp), a link is followed only when
// it is the saving user's own or the folder owner's, whatever fs.protected_symlinks
// says: another user's link there, to the victim's file or to one the victim does
// not have yet, is refused and nothing of the victim's changes. A folder that is
// not sticky, or not open to all, follows the links as any folder does. The other
// user makes the links; the victim saves; both are users of their own (uids
// 65533 and 65534), which only a root test process can become.
TEST(TextFile, ALinkInASharedFolderIsFollowedOnlyWhenItIsTheUsersOrTheFolderOwners) {
  if (!root()) GTEST_SKIP() << "needs root to act as two users (the victim and the other user)";
  QTemporaryDir dir;
  ASSERT_EQ(::chmod(encoded(dir.path()).constData(), 0755), 0);
  const uid_t victim = kNobody, other = kOtherUser;
  const QString home = dir.filePath("home");
  ASSERT_TRUE(QDir().mkpath(home + "/.config/autostart"));
  const QString bashrc = home + "/.bashrc_test", desktop = home + "/.config/autostart/evil.desktop";
  write_bytes(bashrc, "echo mine\n");
  for (const QString& p : {home, home + "/.config", home + "/.config/autostart", bashrc})
    ASSERT_EQ(::chown(encoded(p).constData(), victim, victim), 0);
  ASSERT_EQ(::chmod(encoded(home).constData(), 0700), 0);
  struct Case {
    const char* what;
    mode_t folder_mode;
    gid_t folder_group;  // of the folder, which root owns
    uid_t link_owner;    // the user who makes the link (0: root)
    QString target;
    const char* below;  // what the victim saves to below the link ("": the link itself)
    std::string said;   // the start of what the victim's save says
  };
  const QString autostart = home + "/.config/autostart";
  const Case cases[] = {
      {"the other user's link to the victim's file", 01777, 0, other, bashrc, "", "70 Permission denied: "},
      {"the other user's link to a file the victim does not have", 01777, 0, other, desktop, "",
       "70 Permission denied: "},
      {"the other user's link to a folder of the victim's", 01777, 0, other, autostart, "/evil.desktop",
       "70 Permission denied: "},
      {"the other user's link in a folder of their group (but root's)", 01777, other, other, bashrc, "",
       "70 Permission denied: "},
      {"the victim's own link", 01777, 0, victim, bashrc, "", "0"},
      {"the folder owner's link", 01777, 0, 0, bashrc, "", "0"},
      {"the other user's link in a folder open to all but not sticky", 0777, 0, other, bashrc, "", "0"},
      {"the other user's link in a sticky folder not open to all", 01775, other, other, bashrc, "", "0"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString shared = dir.filePath("shared" + QString::number(n++)), link = shared + "/link";
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(encoded(shared).constData(), c.folder_mode), 0);
    ASSERT_EQ(::chown(encoded(shared).constData(), 0, c.folder_group), 0);
    const auto made = korva::testing::as_user(c.link_owner, [&] {
      return std::to_string(::symlink(encoded(c.target).constData(), encoded(link).constData()));
    });
    ASSERT_EQ(made.value_or("?"), "0");
    write_bytes(bashrc, "echo mine\n");

    const QString saved = link + QString::fromUtf8(c.below);
    const std::string said = korva::testing::as_user(victim, [&] { return save_told(saved); }).value_or("?");
    EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
    if (c.said != "0") {
      EXPECT_NE(said.find(link.toStdString() + " is a symbolic link of another user"), std::string::npos) << said;
      EXPECT_EQ(read_all(bashrc), QByteArray("echo mine\n"));
    } else {
      EXPECT_EQ(read_all(bashrc), QByteArray("log\r\n"));
    }
    EXPECT_FALSE(QFileInfo::exists(desktop));
    EXPECT_EQ(link_of(link), c.target);
    EXPECT_EQ(names_in(home + "/.config/autostart"), QStringList{});
  }
}

// While the new text is written, only the user may open the new file, whatever
// the file it replaces or the umask allows; it gets its final mode once the text
// is in.
TEST(TextFile, TheNewFileIsTheUsersAloneUntilItsTextIsIn) {
  QTemporaryDir dir;
  const QString path = dir.filePath("DataLog.txt");
  struct Case {
    const char* what;
    mode_t earlier;  // the mode of the file replaced; 0 for none
    mode_t after;
  };
  const Case cases[] = {
      {"a file that all may read", 0644, 0644},
      {"a file that all may write", 0666, 0666},
      {"a new name, under umask 0", 0, 0666},
  };
  const mode_t umask_before = ::umask(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(path);
    if (c.earlier != 0) {
      write_bytes(path, "old");
      ASSERT_EQ(::chmod(encoded(path).constData(), c.earlier), 0);
    }
    std::vector<mode_t> while_written;
    korva::testing::watch_writes(path.toStdString(), [&](int fd) {
      struct stat st{};
      if (::fstat(fd, &st) == 0) while_written.push_back(st.st_mode & 07777);
    });
    write_text_file(path, QStringLiteral("new"));
    korva::testing::stop_failing_file_calls();
    EXPECT_EQ(while_written, std::vector<mode_t>{0600});
    EXPECT_EQ(status_of(path).st_mode & 07777, c.after);
    EXPECT_EQ(read_all(path), QByteArray("new\r\n"));
  }
  ::umask(umask_before);
}

// A private log that one teacher may read, and an attribute of the user's: the
// saved file keeps its ACL and its extended attributes, so the teacher still
// reads it and the group (whose members include the other user) still may not.
TEST(TextFile, AReplacedFileKeepsItsAclAndExtendedAttributes) {
  QTemporaryDir dir;
  const QString path = dir.filePath("DataLog.txt");
  write_bytes(path, "old");
  ASSERT_EQ(::chmod(encoded(path).constData(), 0640), 0);
  const std::string acl = "u::rw-,u:" + std::to_string(kOtherUser) + ":r--,g::---,m::r--,o::---";
  if (!set_acl(path, acl.c_str())) GTEST_SKIP() << "the file system of " << dir.path().toStdString() << " keeps no ACL";
  const bool attributes = ::setxattr(encoded(path).constData(), "user.note", "week 3", 6, 0) == 0;
  if (!attributes) std::cout << "[ SKIPPED  ] the attribute: the file system keeps no user attributes\n";
  const std::string kept = acl_of(path);
  const ino_t inode = status_of(path).st_ino;

  write_text_file(path, QStringLiteral("new"));
  EXPECT_EQ(read_all(path), QByteArray("new\r\n"));
  EXPECT_NE(status_of(path).st_ino, inode) << "replaced, not written in place";
  EXPECT_EQ(acl_of(path), kept);
  EXPECT_EQ(status_of(path).st_mode & 07777, 0640u);
  if (attributes) {
    EXPECT_EQ(attribute_of(path, "user.note"), "week 3");
  }
  if (root()) {
    // The group of the file is the third user's: a member of it, not named in the ACL.
    ASSERT_EQ(::chmod(encoded(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chown(encoded(path).constData(), 0, kThirdUser), 0);
    write_text_file(path, QStringLiteral("newer"));
    EXPECT_EQ(read_as(kOtherUser, path), "newer\r\n") << "the teacher named in the ACL";
    EXPECT_EQ(read_as(kThirdUser, path), "refused") << "a member of the file's group";
    EXPECT_EQ(read_as(kNobody, path), "refused") << "anyone else";
  }
}

// A new file gets what any file made in that folder gets: the folder's default
// ACL, as the kernel gives it to a file made with mode 0666.
TEST(TextFile, ANewFileGetsTheFoldersDefaultAcl) {
  QTemporaryDir dir;
  const std::string inherited = "u::rwx,u:" + std::to_string(kOtherUser) + ":rwx,g::r-x,m::rwx,o::r-x";
  if (!set_acl(dir.path(), inherited.c_str(), ACL_TYPE_DEFAULT))
    GTEST_SKIP() << "the file system of " << dir.path().toStdString() << " keeps no ACL";
  const QString made_plainly = dir.filePath("plain.txt");
  const int fd = ::open(encoded(made_plainly).constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  ASSERT_GE(fd, 0);
  ::close(fd);

  write_text_file(dir.filePath("DataLog.txt"), QStringLiteral("new"));
  EXPECT_EQ(acl_of(dir.filePath("DataLog.txt")), acl_of(made_plainly));
  EXPECT_EQ(status_of(dir.filePath("DataLog.txt")).st_mode & 07777, status_of(made_plainly).st_mode & 07777);
}

// An attribute the user may not set (a security.* one, which root gave the file)
// cannot be kept on a new file: the file is written in place, and keeps it.
TEST(TextFile, AFileWithAnAttributeTheUserMayNotSetIsWrittenInPlace) {
  if (!root()) GTEST_SKIP() << "needs root to give the file an attribute its user may not set";
  QTemporaryDir dir;
  ASSERT_EQ(::chmod(encoded(dir.path()).constData(), 0755), 0);
  const QString folder = dir.filePath("mine"), path = folder + "/DataLog.txt";
  ASSERT_TRUE(QDir().mkdir(folder));
  write_bytes(path, "old");
  if (::setxattr(encoded(path).constData(), "security.korva_note", "kept", 4, 0) != 0)
    GTEST_SKIP() << "the file system of " << dir.path().toStdString() << " keeps no security attributes";
  for (const QString& p : {folder, path}) ASSERT_EQ(::chown(encoded(p).constData(), kNobody, kNobody), 0);
  const ino_t inode = status_of(path).st_ino;

  EXPECT_EQ(korva::testing::as_user(kNobody, [&] { return save_told(path, QStringLiteral("new")); }).value_or("?"),
            "0");
  EXPECT_EQ(read_all(path), QByteArray("new\r\n"));
  EXPECT_EQ(status_of(path).st_ino, inode);
  EXPECT_EQ(attribute_of(path, "security.korva_note"), "kept");
  EXPECT_EQ(names_in(folder), QStringList{"DataLog.txt"});
}

}  // namespace
