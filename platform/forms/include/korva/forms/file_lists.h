// Drive list, folder list and file list: the three lists with which a user picks
// where a file goes. On Linux a drive is a mounted file system, named by its root
// path. At start each list shows the process's current folder (and its drive).
//
// Setting a drive or path from the program checks it first and raises a
// RuntimeError when it cannot be shown (68 Device unavailable for a drive that is
// not ready, 76 Path not found, 70 Permission denied for a folder that cannot be
// read), leaving the list as it was. A user who opens a folder in the folder list
// always gets there; whatever then fails to read it raises the error in the
// program's Change handler, and restore() takes the list back.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <functional>

namespace korva::forms {

// The root paths of the drives, sorted: the mounted file systems that are folders.
QStringList drive_roots();

// Replaces where drive_roots() comes from; an empty function brings back the
// mounted file systems. For tests, which use folders of their own as drives.
using DriveSource = std::function<QStringList()>;
void set_drive_source(DriveSource source);

// The drive that holds `path`: the longest drive root that `path` lies in.
QString drive_of(const QString& path);

// A drive is ready when its root is a folder of a mounted file system that answers.
bool drive_ready(const QString& root);

class DriveList : public QComboBox {
  Q_OBJECT

 public:
  explicit DriveList(QWidget* parent = nullptr);

  // The root path of the selected drive.
  const QString& drive() const { return drive_; }
  // Selects `root`; raises 68 when it is not a ready drive. Change if it differs.
  void set_drive(const QString& root);
  // Back to the drive shown before the last change, without raising Change.
  void restore();

 signals:
  void change();

 private:
  void select(const QString& root);
  void user_chose(int index);

  QString drive_;
  QString previous_;
};

class DirList : public QTreeWidget {
  Q_OBJECT

 public:
  explicit DirList(QWidget* parent = nullptr);

  // The folder shown as open, as an absolute clean path ("/" for the root).
  const QString& path() const { return path_; }
  // Opens `path` (relative paths against the process's current folder); raises 76
  // or 70 when it is not a readable folder. Change if it differs.
  void set_path(const QString& path);
  // Opens the drive's current folder: the folder this list last showed on that
  // drive, else the process's current folder when it lies there, else the root.
  // Raises 68 when the drive is not ready.
  void set_drive(const QString& root);
  // Back to the folder shown before the last change, without raising Change.
  void restore();

 signals:
  void change();

 private:
  void open(const QString& path);
  void rebuild();

  QString path_;
  QString previous_;
  QMap<QString, QString> drive_folders_;  // drive root -> the folder last shown there
};

class FileList : public QListWidget {
  Q_OBJECT

 public:
  explicit FileList(QWidget* parent = nullptr);

  // The folder whose files are listed.
  const QString& path() const { return path_; }
  // Lists the files of `path`, every name (no pattern), sorted; raises 76 or 70
  // when the folder cannot be read, leaving the list as it was.
  void set_path(const QString& path);
  // The name (without folder) of the file last clicked; empty before a click and
  // after the path changes.
  const QString& file_name() const { return file_name_; }

 signals:
  void click();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void take(QListWidgetItem* item);

  QString path_;
  QString file_name_;
};

}  // namespace korva::forms
