#include "korva/forms/file_lists.h"

#include <dirent.h>
#include <sys/statvfs.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStorageInfo>
#include <QStyle>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "korva/automation/runtime_error.h"
#include "korva/forms/file_errors.h"

namespace korva::forms {

namespace err = automation::err;
using automation::RuntimeError;

namespace {

DriveSource& drive_source() {
  static DriveSource source;
  return source;
}

// The mounted file systems, and always `/`: every path lies on the root file
// system, and a chroot or a container whose root is not itself a mount point
// has no line for `/` in its mount table.
QStringList mounted_roots() {
  QStringList roots{QDir::rootPath()};
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
    if (volume.isValid() && QFileInfo(volume.rootPath()).isDir()) roots << volume.rootPath();
  return roots;
}

QString absolute_clean(const QString& path) {
  return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

// `path` is `folder` or lies below it (both absolute and clean).
bool lies_in(const QString& path, const QString& folder) {
  if (path == folder) return true;
  const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
  return path.startsWith(prefix);
}

// The entries of a folder that the lists show: no hidden (dot) names, sorted
// without regard to case. Raises the file error of a folder that cannot be read.
enum class Entries { Folders, Files };

QStringList read_folder(const QString& folder, Entries which) {
  const QFileInfo info(folder);
  if (!info.exists() || !info.isDir()) throw RuntimeError(err::PathNotFound);
  const QByteArray name = QFile::encodeName(folder);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(name.constData()), &::closedir);
  if (!dir) throw file_system_error(errno);

  QStringList names;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (entry->d_name[0] == '.') continue;
    const QString entry_name = QFile::decodeName(entry->d_name);
    // Links count as what they point to, as they open as that.
    const bool is_folder = QFileInfo(QDir(folder).filePath(entry_name)).isDir();
    if (is_folder == (which == Entries::Folders)) names << entry_name;
  }
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
  });
  return names;
}

// Checks that `folder` can be opened and read, raising its error if not.
void check_folder(const QString& folder) { read_folder(folder, Entries::Folders); }

constexpr int kPathRole = Qt::UserRole;

}  // namespace

QStringList drive_roots() {
  const DriveSource& source = drive_source();
  QStringList roots = source ? source() : mounted_roots();
  for (QString& root : roots) root = absolute_clean(root);
  roots.removeDuplicates();
  roots.sort();
  return roots;
}

void set_drive_source(DriveSource source) { drive_source() = std::move(source); }

QString drive_of(const QString& path) {
  const QString where = absolute_clean(path);
  QString best;
  for (const QString& root : drive_roots())
    if (lies_in(where, root) && root.size() > best.size()) best = root;
  return best.isEmpty() ? QStorageInfo(where).rootPath() : best;
}

namespace {
// Icons one text line high, so that rows are as high as the form font's lines.
template <class View>
void fit_icons_to_text(View* view) {
  const int line = view->fontMetrics().height();
  view->setIconSize(QSize(line, line));
}
}  // namespace

// Asked of the file system itself rather than of the mount table, which may not
// list the volume that holds `root` (see mounted_roots()).
bool drive_ready(const QString& root) {
  if (!QFileInfo(root).isDir()) return false;
  struct statvfs volume {};
  return ::statvfs(QFile::encodeName(root).constData(), &volume) == 0;
}

// ---- DriveList ---------------------------------------------------------------

DriveList::DriveList(Container& container, const PathListSpec& design) : box_(new QComboBox) {
  QStringList roots = drive_roots();
  drive_ = previous_ = drive_of(QDir::currentPath());
  if (!roots.contains(drive_)) roots << drive_;
  const QIcon icon = box_->style()->standardIcon(QStyle::SP_DriveHDIcon);
  for (const QString& root : roots) box_->addItem(icon, root, root);
  select(drive_);
  Form::place(container, box_, design.name, design.place, design.tab);
  fit_icons_to_text(box_);
  QObject::connect(box_, &QComboBox::activated, box_, [this](int index) { user_chose(index); });
}

void DriveList::set_drive(const QString& root) {
  const QString wanted = absolute_clean(root);
  if (box_->findData(wanted) < 0 || !drive_ready(wanted))
    throw RuntimeError(err::DeviceUnavailable);
  if (wanted == drive_) return;
  previous_ = std::exchange(drive_, wanted);
  select(drive_);
  change_();
}

void DriveList::restore() {
  drive_ = previous_;
  select(drive_);
}

void DriveList::select(const QString& root) {
  const QSignalBlocker quiet(box_);
  box_->setCurrentIndex(box_->findData(root));
}

void DriveList::user_chose(int index) {
  const QString root = box_->itemData(index).toString();
  if (root == drive_) return;
  previous_ = std::exchange(drive_, root);
  change_();
}

// ---- DirList -----------------------------------------------------------------

namespace {
// The folder tree. The way down is always open: it draws no branch marks to open or
// close it by.
class FolderTree : public QTreeWidget {
 protected:
  void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
};
}  // namespace

DirList::DirList(Container& container, const PathListSpec& design) : tree_(new FolderTree) {
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->setRootIsDecorated(false);
  tree_->setItemsExpandable(false);
  tree_->setUniformRowHeights(true);
  tree_->setIndentation(12);
  path_ = previous_ = absolute_clean(QDir::currentPath());
  drive_folders_[drive_of(path_)] = path_;
  rebuild();
  Form::place(container, tree_, design.name, design.place, design.tab);
  fit_icons_to_text(tree_);
  // A double click (or Enter) opens a folder; a single click only selects it.
  QObject::connect(tree_, &QTreeWidget::itemActivated, tree_, [this](QTreeWidgetItem* item) {
    if (item) open(item->data(0, kPathRole).toString());
  });
}

void DirList::set_path(const QString& path) {
  const QString wanted = absolute_clean(path);
  check_folder(wanted);
  open(wanted);
}

void DirList::set_drive(const QString& root) {
  const QString drive = absolute_clean(root);
  if (!drive_ready(drive)) throw RuntimeError(err::DeviceUnavailable);
  QString folder = drive_folders_.value(drive);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    const QString here = absolute_clean(QDir::currentPath());
    folder = drive_of(here) == drive ? here : drive;
  }
  set_path(folder);
}

void DirList::restore() {
  path_ = previous_;
  drive_folders_[drive_of(path_)] = path_;
  rebuild();
}

void DirList::open(const QString& path) {
  if (path == path_) return;
  previous_ = std::exchange(path_, path);
  drive_folders_[drive_of(path_)] = path_;
  rebuild();
  change_();
}

// The drive root, each folder on the way down to the open one, then the open
// folder's subfolders one step further in.
void DirList::rebuild() {
  const QIcon open_icon = tree_->style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed_icon = tree_->style()->standardIcon(QStyle::SP_DirClosedIcon);
  tree_->clear();

  const QString root = drive_of(path_);
  auto* item = new QTreeWidgetItem(tree_, QStringList{root});
  item->setData(0, kPathRole, root);
  item->setIcon(0, open_icon);
  QString walked = root;
  for (const QString& part : path_.mid(root.size()).split(u'/', Qt::SkipEmptyParts)) {
    walked = QDir(walked).filePath(part);
    item = new QTreeWidgetItem(item, QStringList{part});
    item->setData(0, kPathRole, walked);
    item->setIcon(0, open_icon);
  }
  QTreeWidgetItem* current = item;

  QStringList subfolders;
  try {
    subfolders = read_folder(path_, Entries::Folders);
  } catch (const RuntimeError&) {
    // An unreadable folder shows no subfolders; the program hears of it from the
    // file list, which cannot read it either.
  }
  for (const QString& name : subfolders) {
    auto* sub = new QTreeWidgetItem(current, QStringList{name});
    sub->setData(0, kPathRole, QDir(path_).filePath(name));
    sub->setIcon(0, closed_icon);
  }
  tree_->expandAll();
  tree_->setCurrentItem(current);
  tree_->scrollToItem(current);
}

// ---- FileList ----------------------------------------------------------------

// The list widget; moving to a file with the keys counts as clicking it.
class FileList::Files : public QListWidget {
 public:
  explicit Files(FileList& owner) : owner_(owner) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    QListWidgetItem* before = currentItem();
    QListWidget::keyPressEvent(event);
    if (currentItem() && currentItem() != before) owner_.take(currentItem());
  }

 private:
  FileList& owner_;
};

FileList::FileList(Container& container, const PathListSpec& design) : list_(new Files(*this)) {
  try {
    set_path(QDir::currentPath());
  } catch (const RuntimeError&) {
    path_ = absolute_clean(QDir::currentPath());  // an unreadable current folder lists nothing
  }
  Form::place(container, list_, design.name, design.place, design.tab);
  QObject::connect(list_, &QListWidget::itemClicked, list_,
                   [this](QListWidgetItem* item) { take(item); });
}

void FileList::set_path(const QString& path) {
  const QString wanted = absolute_clean(path);
  const QStringList files = read_folder(wanted, Entries::Files);
  path_ = wanted;
  file_name_.clear();
  list_->clear();
  list_->addItems(files);
}

QListWidget* FileList::widget() const { return list_; }

void FileList::take(QListWidgetItem* item) {
  if (!item) return;
  file_name_ = item->text();
  click_();
}

}  // namespace korva::forms
