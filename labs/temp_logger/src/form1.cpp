#include "temp_logger/form1.h"

#include <QDir>

#include "korva/labs/log_file.h"

namespace korva::labs::temp_logger {

QString data_log_path() { return QDir(QDir::homePath()).filePath(QStringLiteral("DataLog.txt")); }

Form1::Form1() : LabForm(kProgram, {.caption = "Read Temp Ch", .width = 3345, .height = 5145}) {
  cmdStart.on_click([this] { sampler_.toggle(); });
  tmrRead.on_tick([this] { sampler_.tick(); });
  cmdSave.on_click([this] { save_log(program(), data_log_path(), txtTemp.text(), SavePlace::Fixed); });
}

}  // namespace korva::labs::temp_logger
