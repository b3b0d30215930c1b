#include "temp_logger_files/form1.h"

#include "korva/labs/log_file.h"
#include "korva/labs/tell_error.h"

namespace korva::labs::temp_logger_files {

using automation::RuntimeError;

QString save_path(const QString& folder, const QString& name) {
  return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

Form1::Form1()
    : LabForm(kProgram, {.caption = "Read Temp Ch", .width = 6615, .height = 5175}) {
  Command1.on_click([this] { sampler_.toggle(); });
  Timer1.on_tick([this] { sampler_.tick_dropping_errors(); });
  Command2.on_click([this] {
    save_log(program(), save_path(File1.path(), Text3.text()), Text1.text(), SavePlace::Chosen);
  });
  Drive1.on_change([this] { follow_drive(); });
  Dir1.on_change([this] { follow_folder(); });
  File1.on_click([this] { Text3.set_text(File1.file_name()); });
}

// The folder list opens the chosen drive's current folder (and raises its own
// Change). A drive that is not ready, or whose folder cannot be read, is told and
// the drive list shows the drive it showed before. So does a folder that the file
// list then cannot read: the folder list goes back (and tells it), and the drive
// list follows it to the drive of the folder it shows.
void Form1::follow_drive() {
  try {
    Dir1.set_drive(Drive1.drive());
    if (drive_of(Dir1.path()) != Drive1.drive()) Drive1.restore();
  } catch (const RuntimeError& e) {
    const QString chosen = Drive1.drive();
    Drive1.restore();
    tell_error(program(), e,
               QStringLiteral("The drive %1 cannot be opened; the list shows %2 again. "
                              "Check that the drive is mounted and readable, then choose it again.")
                   .arg(chosen, Drive1.drive()));
  }
}

// The file list lists the chosen folder's files. A folder that cannot be read is
// told and the folder list shows the folder it showed before.
void Form1::follow_folder() {
  try {
    File1.set_path(Dir1.path());
  } catch (const RuntimeError& e) {
    const QString chosen = Dir1.path();
    Dir1.restore();
    tell_error(program(), e,
               QStringLiteral("The folder %1 cannot be read; the list shows %2 again. "
                              "Choose a folder you may read.")
                   .arg(chosen, Dir1.path()));
  }
}

}  // namespace korva::labs::temp_logger_files
