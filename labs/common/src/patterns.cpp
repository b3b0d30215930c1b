#include "korva/labs/patterns.h"

#include <QLocale>
#include <QStringBuilder>

#include "korva/automation/runtime_error.h"
#include "korva/forms/message_box.h"

namespace korva::labs {

void toggle_timer(forms::Timer& timer, forms::CommandButton& button,
                  const ToggleCaptions& captions) {
  if (timer.enabled()) {
    timer.set_enabled(false);
    button.set_caption(captions.start);
  } else {
    timer.set_enabled(true);
    button.set_caption(captions.stop);
  }
}

void append_log(forms::TextBox& log, const QString& entry) {
  // The box adds the new line to what it holds, in time proportional to the entry.
  log.append_text(u"\r\n" % entry);
  log.set_sel_length(log.text().size());
}

bool append_log_unless_full(forms::TextBox& log, const QString& entry) {
  try {
    append_log(log, entry);
    return true;
  } catch (const automation::RuntimeError& e) {
    if (e.number() != automation::err::OutOfMemory) throw;
    return false;
  }
}

void tell_log_full(const QString& program) {
  forms::message_box(QString::fromUtf8(kDataFullMessage), forms::box::OkOnly, program);
}

void stop_for_full_log(forms::Timer& timer, forms::CommandButton& button, const QString& program,
                       const ToggleCaptions& captions) {
  if (timer.enabled()) toggle_timer(timer, button, captions);
  tell_log_full(program);
}

QString number_text(int count) { return QString::number(count); }

QString number_text(double value) {
  if (value == 0.0) return QStringLiteral("0");  // no "-0"
  QString text = QString::number(value, 'g', 15).toUpper();
  const QString point = QLocale::system().decimalPoint();
  if (point != QLatin1String(".")) text.replace(u'.', point);
  return text;
}

}  // namespace korva::labs
