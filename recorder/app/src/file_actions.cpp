/*
 * Builds the File menu and carries out its actions on the experiment and the graph, reaching the
 * rest of the window through the hooks. An export is made in memory on the window's thread and
 * written at the end. A save takes a snapshot on the window's thread, writes it on saver_, and
 * comes back through a queued call to written(), which joins the thread and reports the result.
 * Until that join saving() stays true, and this is what keeps two saves from overlapping. Failures
 * arrive as exceptions and are turned into a message for the user, except in export_to, which
 * leaves them to its caller.
 */
#include "file_actions.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QStatusBar>
#include <QSvgGenerator>
#include <stdexcept>

#include "korva/forms/text_file.h"
#include "korva/recorder/export.h"

namespace korva::recorder {

namespace {
QByteArray bytes_of(const std::string& text) { return QByteArray::fromStdString(text); }
}  // namespace

FileActions::FileActions(QMainWindow& window, Experiment& experiment, Graph& graph, Hooks hooks)
    : QObject(&window), window_(window), experiment_(experiment), graph_(graph), hooks_(std::move(hooks)) {
  QMenu* file = window_.menuBar()->addMenu(tr("&File"));
  file->addAction(tr("&Open session..."), QKeySequence::Open, this, [this] {
    const QString path =
        QFileDialog::getOpenFileName(&window_, tr("Open session"), {}, tr("Recorder sessions (*.korvarec)"));
    if (!path.isEmpty()) open(path);
  });
  file->addAction(tr("&Save session..."), QKeySequence::Save, this, [this] {
    const QString path = ask_where_to_save();
    if (!path.isEmpty()) save(path);
  });
  QMenu* exports = file->addMenu(tr("&Export"));
  // The labels are only marked for translation here and translated by tr() in the loop. `table`
  // matters to the two CSV entries alone; export_to ignores it for the other formats.
  const struct {
    const char* name;
    const char* label;
    const char* filter;
    const char* extension;
    Table table;
  } kFormats[] = {
      {"export_csv", QT_TR_NOOP("Table (CSV)..."), "CSV (*.csv)", "csv", Table::DecimalPoint},
      {"export_csv_comma", QT_TR_NOOP("Table for a spreadsheet with a decimal comma (CSV)..."), "CSV (*.csv)", "csv",
       Table::DecimalComma},
      {"export_xlsx", QT_TR_NOOP("Spreadsheet (.xlsx)..."), "Excel (*.xlsx)", "xlsx", Table::DecimalPoint},
      {"export_png", QT_TR_NOOP("Graph as a picture (PNG)..."), "PNG (*.png)", "png", Table::DecimalPoint},
      {"export_svg", QT_TR_NOOP("Graph as a drawing (SVG)..."), "SVG (*.svg)", "svg", Table::DecimalPoint}};
  for (const auto& format : kFormats) {
    // Copies for the lambda to capture: kFormats is local to the constructor, but the action runs
    // long after it has returned.
    const QString filter = format.filter, extension = format.extension;
    const Table table = format.table;
    QAction* action = exports->addAction(tr(format.label), this, [this, filter, extension, table] {
      const QString path = ask_where_to_export(filter, extension);
      if (path.isEmpty()) return;
      // export_to reports failure by throwing, and an exception must not leave a slot and pass
      // through Qt's event loop.
      try {
        export_to(path, table);
        window_.statusBar()->showMessage(tr("Exported to %1").arg(path));
      } catch (const std::exception& e) {
        hooks_.tell(QString::fromUtf8(e.what()));
      }
    });
    // A fixed name by which the action can be found, whatever language its label is in.
    action->setObjectName(format.name);
  }
  file->addAction(tr("Copy &graph"), this, [this] { QApplication::clipboard()->setPixmap(graph_.grab()); });
  file->addAction(tr("Copy &table"), QKeySequence::Copy, this, [this] {
    if (const Run* run = hooks_.shown_run()) {
      try {
        QString text = QString::fromStdString(csv_text(*run, experiment_.setup().quantities));
        // Tabs make a spreadsheet put pasted text into separate cells: "0.5,21" becomes 0.5, a tab
        // and 21.
        text.replace(',', '\t');
        QApplication::clipboard()->setText(text);
      } catch (const std::exception& e) {
        hooks_.tell(QString::fromUtf8(e.what()));
      }
    }
  });
  file->addSeparator();
  // Closes the window instead of ending the application directly, so the window's close event
  // still comes first.
  file->addAction(tr("&Quit"), QKeySequence::Quit, &window_, &QWidget::close);
}

FileActions::~FileActions() {
  // Destroying a std::thread that is still joinable ends the program, so this waits until a
  // running save has finished with its file.
  if (saver_.joinable()) saver_.join();
}

// A session's file name, asked of the user; ".korvarec" added when it lacks it.
QString FileActions::ask_where_to_save() {
  const QString path = QFileDialog::getSaveFileName(&window_, tr("Save session"),
                                                    QFile::decodeName(experiment_.file().c_str()),
                                                    tr("Recorder sessions (*.korvarec)"));
  if (path.isEmpty()) return path;
  return path.endsWith(".korvarec") ? path : path + ".korvarec";
}

// Where to export, asked of the user: the dialog suggests a name made from the
// run shown, in the session's folder (or the home folder), and a name typed bare
// gets the filter's extension.
QString FileActions::ask_where_to_export(const QString& filter, const QString& extension) {
  QFileDialog dialog(&window_, tr("Export"));
  dialog.setObjectName("export_dialog");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(filter);
  dialog.setDefaultSuffix(extension);
  dialog.setDirectory(experiment_.file().empty() ? QDir::homePath()
                                                 : QFileInfo(QFile::decodeName(experiment_.file().c_str())).absolutePath());
  if (const Run* run = hooks_.shown_run()) {
    dialog.selectFile(QString::fromStdString(suggested_file_name(*run, extension.toStdString())));
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return QString::fromStdString(with_export_extension(dialog.selectedFiles().front().toStdString(), extension.toStdString()));
}

// When the runs the graph shows started, for a picture's description:
// "Run 1 started 2027-01-05T08:30:12.345+01:00; ...".
QString FileActions::starts() const {
  QStringList said;
  for (const Run* run : experiment_.runs()) {
    // Leaves out hidden runs, as the graph does not show them, and runs with no start time. With
    // none left the result is empty.
    if (run->hidden() || run->started().empty()) continue;
    said << tr("%1 started %2").arg(QString::fromStdString(run->name()), QString::fromStdString(run->started()));
  }
  return said.join("; ");
}

// Chooses the format by the suffix in lower case, so "RUN.CSV" is a CSV table too. Each branch
// only fills `bytes`, and the file is written after them all; an export that fails while being
// made therefore leaves a file already at `path` untouched.
void FileActions::export_to(const QString& path, Table table) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  QByteArray bytes;
  if (suffix == "csv") {
    const Run* run = hooks_.shown_run();
    if (run == nullptr) throw std::runtime_error(tr("There is no run to export.").toStdString());
    const Quantities& units = experiment_.setup().quantities;
    bytes = bytes_of(table == Table::DecimalComma ? csv_text_decimal_comma(*run, units, experiment_.analyses().columns) : csv_text(*run, units));
  } else if (suffix == "xlsx") {
    // Takes every run of the experiment, hidden ones included, where the CSV branch takes just the
    // shown one.
    const std::vector<const Run*> all = experiment_.runs();
    if (all.empty()) throw std::runtime_error(tr("There is no run to export.").toStdString());
    bytes = bytes_of(xlsx_bytes(all, experiment_.setup().quantities, experiment_.analyses().columns));
  } else if (suffix == "png") {
    QBuffer buffer(&bytes);
    QImage picture = graph_.grab().toImage();
    // The texts must be set before the picture is saved, since they are stored inside the PNG.
    // "Creation Time" and "Description" are keywords the PNG standard defines.
    if (const Run* run = hooks_.shown_run(); run != nullptr && !run->started().empty()) {
      picture.setText("Creation Time", QString::fromStdString(run->started()));
    }
    if (const QString said = starts(); !said.isEmpty()) picture.setText("Description", said);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) {
      throw std::runtime_error(tr("%1: the graph could not be made into a picture").arg(path).toStdString());
    }
  } else if (suffix == "svg") {
    QBuffer buffer(&bytes);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(graph_.size());
    // The same size as the drawing, so one pixel of the graph is one unit of the SVG.
    svg.setViewBox(QRect(QPoint(0, 0), graph_.size()));
    svg.setTitle(window_.windowTitle());
    svg.setDescription(starts());
    QPainter painter(&svg);
    graph_.render(&painter);
    // Ending the painter completes the SVG document in the buffer, which has to happen before
    // `bytes` is written out.
    painter.end();
  } else {
    throw std::runtime_error(
        tr("%1: the recorder exports .csv, .xlsx, .png and .svg files").arg(path).toStdString());
  }
  forms::write_file(path, bytes);
}

// Returns as soon as the thread is started. A second save is refused until written() has joined
// the first, even if that thread has already finished its work: assigning to a joinable saver_
// would end the program.
void FileActions::save(const QString& path) {
  if (saving()) {
    hooks_.tell(tr("A session is being saved: save again once it is."));
    return;
  }
  // Comes before the snapshot, so that what the widgets hold now is in the saved set-up. While a
  // recording runs, the snapshot is also given the index of the last run, which still grows: 2
  // when there are three runs.
  hooks_.read_setup();
  // The saving thread writes a copy: the window goes on recording, renaming and
  // deleting runs meanwhile. Taking it costs a copy of the samples, a few tens of
  // milliseconds for ten million.
  auto snapshot = std::make_shared<const Experiment::Snapshot>(experiment_.snapshot(
      hooks_.recording() ? std::optional<std::size_t>(experiment_.size() - 1) : std::nullopt));
  window_.statusBar()->showMessage(tr("Saving %1...").arg(path));
  // The thread works from its own copy of the path and its share of the snapshot, and does not
  // touch experiment_ or the hooks. An error is carried back as text, because an exception leaving
  // the thread's function would end the program.
  saver_ = std::thread([this, snapshot, path] {
    QString error;
    try {
      QByteArray bytes;
      write_session(*snapshot->session, [&](std::string_view text) {
        bytes.append(text.data(), static_cast<qsizetype>(text.size()));
        // Checked after each piece, so a session that is too large stops soon after it passes the
        // limit instead of being built whole. Exactly kSessionMostBytes is still accepted, the
        // same limit open() has.
        if (static_cast<std::uint64_t>(bytes.size()) > kSessionMostBytes) {
          throw std::runtime_error(tr("%1 is not saved: its runs take more than the 2 GiB a session file may hold; "
                                      "export the longest to .csv or .xlsx and delete them, then save again")
                                       .arg(path)
                                       .toStdString());
        }
      });
      forms::write_file(path, bytes);
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
    // Queued, so written() runs on the window's thread, where it may use the hooks, the status bar
    // and the experiment. The lambda holds the snapshot until then.
    QMetaObject::invokeMethod(
        this, [this, path, error, snapshot] { written(path, error, *snapshot); }, Qt::QueuedConnection);
  });
}

void FileActions::written(const QString& path, const QString& error, const Experiment::Snapshot& snapshot) {
  // Joined first, so saving() is already false when the user is told or saved() is emitted, and a
  // slot may start the next save. The wait is short: queuing this call was the thread's last step.
  if (saver_.joinable()) saver_.join();
  // After a failure the experiment is not told of a save, so its runs do not count as saved.
  if (!error.isEmpty()) {
    hooks_.tell(error);
    emit saved(error);
    return;
  }
  // The saved runs need their journals no more.
  experiment_.saved(snapshot, QFile::encodeName(path).toStdString());
  window_.statusBar()->showMessage(tr("Saved %1").arg(path));
  emit saved({});
}

bool FileActions::open(const QString& path) {
  try {
    experiment_.open(QFile::encodeName(path).toStdString());
  } catch (const std::exception& e) {
    hooks_.tell(tr("%1 cannot be opened: %2").arg(path, QString::fromUtf8(e.what())));
    return false;
  }
  emit opened();
  return true;
}

void FileActions::take_back_abandoned_runs() {
  std::vector<Recovered> found = experiment_.abandoned();
  if (found.empty()) return;
  const auto answer =
      hooks_.unattended()
          ? QMessageBox::No
          : QMessageBox::question(&window_, tr("Korvalab Recorder"),
                                  tr("The recorder ended last time before %n run(s) were saved. Take them back?",
                                     nullptr, static_cast<int>(found.size())));
  // Any answer but Yes leaves the experiment as it is; the runs found are just dropped from memory
  // here.
  if (answer != QMessageBox::Yes) return;
  experiment_.recover(std::move(found));
}

FileActions::Closing FileActions::ask_to_save() {
  // Asks nothing when there are no changes or no runs.
  if (!experiment_.dirty() || experiment_.empty()) return Closing::Close;
  const auto answer = QMessageBox::question(&window_, tr("Korvalab Recorder"), tr("Save the runs before closing?"),
                                            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
  if (answer == QMessageBox::Cancel) return Closing::Stay;
  if (answer == QMessageBox::Save) {
    const QString path = ask_where_to_save();
    // Cancelling the file dialog keeps the window open too, so the runs are not lost by backing
    // out halfway.
    if (path.isEmpty()) return Closing::Stay;
    save(path);
    return saving() ? Closing::Saving : Closing::Stay;
  }
  // Reached only when the user chose Discard.
  experiment_.discard();
  return Closing::Close;
}

}  // namespace korva::recorder
