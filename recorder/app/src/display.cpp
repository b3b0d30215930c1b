/*
 * Turns signal numbers, units and raw counts into the texts the window's panels show. A panel gets
 * a signal's Quantity from shown_as and hands it to value_text or unit_text, which pick the
 * wording by its unit. Fractional values are written in one locale without group separators, while
 * signal descriptions and "counts" are looked up in the window's translation context.
 */
#include "display.h"

#include <QCoreApplication>

#include "korva/recorder/numbers.h"

namespace korva::recorder {

namespace {
// The window's context: the names of the signals and units are its texts.
constexpr const char* kContext = "korva::recorder::RecorderWindow";
}  // namespace

QString signal_text(int signal) {
  const std::string_view name = signal_name(signal);
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// An input's reference points into `setup` and must not outlive it; the outputs share one static
// Quantity. `signal` must be 0 or more.
const Quantity& shown_as(const Setup& setup, int signal) {
  static const Quantity counts = Quantity::of(Unit::Counts);
  return signal < kInputCount ? setup.quantities[static_cast<std::size_t>(signal)] : counts;
}

QString signal_title(int signal) {
  // In the order of the signal numbers, since `signal` is the index: 0 is temperature, 8 is output
  // 1. The macro only marks the texts; they are translated at each call.
  static const char* const kWhat[] = {
      QT_TRANSLATE_NOOP("korva::recorder::RecorderWindow", "temperature"),
      QT_TRANSLATE_NOOP("korva::recorder::RecorderWindow", "light"),
      QT_TRANSLATE_NOOP("korva::recorder::RecorderWindow", "resistance"),
      QT_TRANSLATE_NOOP("korva::recorder::RecorderWindow", "voltage"),
      QT_TRANSLATE_NOOP("korva::recorder::RecorderWindow", "external 1"),
      QT_TRANSLATE_NOOP("korva::recorder::RecorderWindow", "external 2"),
      QT_TRANSLATE_NOOP("korva::recorder::RecorderWindow", "external 3"),
      QT_TRANSLATE_NOOP("korva::recorder::RecorderWindow", "external 4"),
      QT_TRANSLATE_NOOP("korva::recorder::RecorderWindow", "output 1"),
      QT_TRANSLATE_NOOP("korva::recorder::RecorderWindow", "output 2")};
  return signal_text(signal) + " (" + QCoreApplication::translate(kContext, kWhat[signal]) + ")";
}

QLocale shown() {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale;
}

QString number(double value, int digits) { return significant(value, digits, shown()); }

QString unit_text(const Quantity& quantity) {
  return quantity.unit == Unit::Counts ? QCoreApplication::translate("korva::recorder::RecorderWindow", "counts")
                                       : QString::fromStdString(quantity.symbol());
}

QString value_text(const Quantity& quantity, int count) {
  switch (quantity.unit) {
    case Unit::Counts: return QString::number(count);
    case Unit::Volts: return shown().toString(volts(count), 'f', 3) + " V";
    case Unit::Ohms: return number(ohms(count), 5) + " Ohm";
    // Leaves the switch for the return below, which writes the calibrated value with number's
    // default of 4 digits.
    case Unit::Calibrated: break;
  }
  return number(quantity.value(count)) + " " + QString::fromStdString(quantity.symbol());
}

void fill_signals(QComboBox* box, int count) {
  for (int s = 0; s < count; ++s) box->addItem(signal_title(s), s);
}

QString NumberBox::textFromValue(double value) const {
  // Rounded to the field's decimals, then written without the zeros after them.
  QLocale shown_locale = locale();
  // Set on a copy, so the widget's own locale stays as it is.
  shown_locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return plain(value, decimals(), shown_locale);
}

}  // namespace korva::recorder
