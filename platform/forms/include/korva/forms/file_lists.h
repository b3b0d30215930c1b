// Drive list, folder list and file list: the three lists with which a user picks
// where a file goes. On Linux a drive is a mounted file system, named by its root
// path. At start each list shows the process's current folder (and its drive).
//
// Setting a drive or path from the program checks it first and raises a
// RuntimeError when it cannot be shown (68 Device unavailable for a drive that is
// not ready, 76 Path not found, 70 Permission denied for a folder that cannot be
// read), leaving the list as it was. The user's own choice is always taken and
// raises the list's event; whatever then fails to follow it raises its error in
// the program's handler, and restore() takes the list back to what it showed.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <functional>

#include "korva/forms/form.h"
#include "korva/forms/handler.h"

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

struct PathListSpec {
  QString name;
  Place place;
  int tab = 0;
};

class DriveList {
 public:
  DriveList(Container& container, const PathListSpec& design);
  Q_DISABLE_COPY_MOVE(DriveList)

  // The root path of the selected drive.
  const QString& drive() const { return drive_; }
  // Selects `root`; raises 68 when it is not a ready drive of the list. Change if
  // it differs.
  void set_drive(const QString& root);
  // Back to the drive shown before the last change, without raising Change.
  void restore();

  void on_change(std::function<void()> handler) { change_.set(std::move(handler)); }

  QComboBox* widget() const { return box_; }

 private:
  void select(const QString& root);
  void user_chose(int index);

  QComboBox* box_;
  QString drive_;
  QString previous_;
  Handler change_;
};

class DirList {
 public:
  DirList(Container& container, const PathListSpec& design);
  Q_DISABLE_COPY_MOVE(DirList)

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

  void on_change(std::function<void()> handler) { change_.set(std::move(handler)); }

  QTreeWidget* widget() const { return tree_; }

 private:
  void open(const QString& path);
  void rebuild();

  QTreeWidget* tree_;
  QString path_;
  QString previous_;
  QMap<QString, QString> drive_folders_;  // drive root -> the folder last shown there
  Handler change_;
};

class FileList {
 public:
  FileList(Container& container, const PathListSpec& design);
  Q_DISABLE_COPY_MOVE(FileList)

  // The folder whose files are listed.
  const QString& path() const { return path_; }
  // Lists the files of `path`, every name (no pattern), sorted; raises 76 or 70
  // when the folder cannot be read, leaving the list as it was.
  void set_path(const QString& path);
  // The name (without folder) of the file last clicked; empty before a click and
  // after the path changes.
  const QString& file_name() const { return file_name_; }

  // Raised by a click on a file or by moving to one with the keys.
  void on_click(std::function<void()> handler) { click_.set(std::move(handler)); }

  QListWidget* widget() const;

 private:
  class Files;
  void take(QListWidgetItem* item);

  Files* list_;
  QString path_;
  QString file_name_;
  Handler click_;
};

}  // namespace korva::forms
