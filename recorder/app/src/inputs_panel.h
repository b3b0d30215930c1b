// The window's inputs: a tick per input to record it, its live value, and the
// unit it is shown in (counts, volts, ohms, or a calibration of the user's own,
// kept from one start to the next).
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <array>
#include <functional>
#include <memory>

#include "acquisition.h"
#include "korva/recorder/session.h"

namespace korva::recorder {

class InputsPanel : public QGroupBox {
  Q_OBJECT

 public:
  // Shows and edits `setup`'s inputs and units; `recording` tells whether a
  // recording shows the live values (a reading of the inputs then does not).
  InputsPanel(Setup& setup, std::function<bool()> recording, QWidget* parent = nullptr);
  ~InputsPanel() override;
  Q_DISABLE_COPY_MOVE(InputsPanel)

  // The ticked inputs into the set-up. They keep the order they were chosen in (a
  // command line's --inputs v,light records v first); newly ticked ones come last.
  void read_into(Setup& setup) const;
  // The set-up's ticks and units into the widgets.
  void show_setup();
  // An input's unit, kept for the next start.
  void set_unit(int input, const Quantity& quantity);
  // The live values of the inputs of `run`'s last sample.
  void show_last(const Run& run);

  // Reads every input once, a session of its own: the window goes on while
  // another program holds the bus, and shows the values (or why there are none)
  // when the reading ends; read() follows. A reading still waiting for the bus is
  // not doubled.
  void poll();
  bool polling() const { return poller_ != nullptr; }

 signals:
  // The user ticked or unticked an input.
  void ticks_changed();
  // An input's unit changed: what is drawn in it is drawn anew.
  void units_changed();
  // A reading of the inputs ended: the live values show it, or "-".
  void read();
  // What the status bar says, and an error for the user to see.
  void status(const QString& text);
  void problem(const QString& text);

 private:
  void load_units();
  void store_units();
  void calibrate(int input);

  Setup& setup_;
  std::function<bool()> recording_;
  std::unique_ptr<Acquisition> poller_;  // a reading of the inputs
  std::array<QCheckBox*, kInputCount> ticks_{};
  std::array<QLabel*, kInputCount> live_{};
  std::array<QComboBox*, kInputCount> units_{};
};

}  // namespace korva::recorder
