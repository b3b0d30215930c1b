// How the recorder's window writes signals, units and numbers, shared by its
// panels: a signal's name and what it is wired to, a count in its unit, numbers
// in the user's locale.
#pragma once

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLocale>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "korva/recorder/quantity.h"
#include "korva/recorder/session.h"

namespace korva::recorder {

// The board's parallel port.
inline constexpr std::uint16_t kPort = 888;
// The outputs' places among the signals: after the eight inputs.
inline constexpr int kOut1 = kInputCount, kOut2 = kInputCount + 1;

// A signal's name as a window text ("v", "out1").
QString signal_text(int signal);
// A signal's name and what it is wired to on the board ("v (voltage)"), in the
// window's language.
QString signal_title(int signal);
// How a signal is shown: an input in its unit, an output's value in counts.
const Quantity& shown_as(const Setup& setup, int signal);
// Numbers as the user's locale writes them, without thousands separators (a
// reading of 1000 ohms is "1000").
QLocale shown();
// `digits` significant digits, the zeros after them dropped, whole digits kept
// ("37.29", "255000", never "2.55e+05" or "37.2857").
QString number(double value, int digits = 4);
// A unit as the window writes it, "counts" in the window's language.
QString unit_text(const Quantity& quantity);
// A count in its unit, with the unit's symbol.
QString value_text(const Quantity& quantity, int count);
// The first `count` signals as a list's items, each with its number as data.
void fill_signals(QComboBox* box, int count);

// A number field that writes its value as people read it: its decimals up to the
// last that is not zero ("10 /s", "0.5 s", "0.0003 /s"), not "10.0000 /s".
class NumberBox : public QDoubleSpinBox {
 public:
  using QDoubleSpinBox::QDoubleSpinBox;
  QString textFromValue(double value) const override;
};

template <typename Box>
Box* spin(QWidget* parent, double from, double to, double value) {
  auto* box = new Box(parent);
  box->setRange(from, to);
  box->setValue(value);
  return box;
}

}  // namespace korva::recorder
