/*
 * Builds a mode selector over three stacked pages of settings, carries their values to and from a
 * Setup, and turns a Setup into what the board is asked for. The usual path runs from the widgets
 * into a Setup and from there into capture or sweep settings; loading a Setup goes the other way.
 * The last conversion still leans on the widgets: capture() takes the mode and the run's length
 * from the panel itself, so the Setup given to it should match what the panel shows.
 */
#include "mode_panel.h"

#include <QFormLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "display.h"

namespace korva::recorder {

// The selector's items, the pages and the Mode enumerators share one order, because mode() casts
// the selector's index to Mode and the same index picks the page. A new mode has to take the same
// position in all three.
ModePanel::ModePanel(QWidget* parent) : QGroupBox(tr("Mode"), parent) {
  auto* column = new QVBoxLayout(this);
  mode_ = new QComboBox;
  mode_->setObjectName("mode");
  mode_->addItems({tr("Time graph"), tr("XY graph and sweep"), tr("Triggered capture")});
  column->addWidget(mode_);
  pages_ = new QStackedWidget;
  column->addWidget(pages_);

  auto* time = new QWidget;
  auto* time_form = new QFormLayout(time);
  rate_ = spin<NumberBox>(time, 0.0002, 100000, 10);
  rate_->setDecimals(4);
  rate_->setObjectName("rate");
  rate_->setSuffix(tr(" /s"));
  rate_->setToolTip(tr("Samples a second: 0.0003 is about one an hour"));
  bus_pace_ = new QCheckBox(tr("At the bus's pace (one chip's inputs)"));
  seconds_ = spin<NumberBox>(time, 0, 1e7, 0);
  seconds_->setObjectName("seconds");
  seconds_->setSuffix(tr(" s"));
  // The special text replaces the number at the box's minimum, so a length of 0 reads as until
  // Stop.
  seconds_->setSpecialValueText(tr("until Stop"));
  window_ = spin<NumberBox>(time, 0, 1e7, 0);
  window_->setSuffix(tr(" s"));
  window_->setSpecialValueText(tr("all"));
  time_form->addRow(tr("Rate"), rate_);
  time_form->addRow(bus_pace_);
  time_form->addRow(tr("Length"), seconds_);
  time_form->addRow(tr("Show the last"), window_);
  pages_->addWidget(time);

  auto* xy = new QWidget;
  auto* xy_form = new QFormLayout(xy);
  x_signal_ = new QComboBox;
  x_signal_->setObjectName("x_signal");
  y_signal_ = new QComboBox;
  y_signal_->setObjectName("y_signal");
  // The box's index doubles as the signal number: x_signal() and y_signal() return it as it is,
  // and the starting indices set below are signal numbers too.
  fill_signals(x_signal_, kSignalCount);
  fill_signals(y_signal_, kSignalCount);
  x_signal_->setCurrentIndex(kOut1);
  y_signal_->setCurrentIndex(3);
  sweep_output_ = new QComboBox;
  sweep_output_->setObjectName("sweep_output");
  sweep_output_->addItems({signal_title(kOut1), signal_title(kOut2)});
  sweep_from_ = spin<QSpinBox>(xy, 0, 255, 0);
  sweep_from_->setObjectName("sweep_from");
  sweep_to_ = spin<QSpinBox>(xy, 0, 255, 255);
  sweep_to_->setObjectName("sweep_to");
  // The step starts at 1 because the loop in sweep() adds it until the end is passed; with 0 that
  // loop would not finish.
  sweep_step_ = spin<QSpinBox>(xy, 1, 255, 5);
  sweep_step_->setObjectName("sweep_step");
  sweep_settle_ = spin<NumberBox>(xy, 0, 60, 0.05);
  sweep_settle_->setObjectName("sweep_settle");
  sweep_settle_->setSuffix(tr(" s"));
  xy_form->addRow(tr("Across (x)"), x_signal_);
  xy_form->addRow(tr("Up (y)"), y_signal_);
  xy_form->addRow(tr("Sweep"), sweep_output_);
  xy_form->addRow(tr("From"), sweep_from_);
  xy_form->addRow(tr("To"), sweep_to_);
  xy_form->addRow(tr("Step"), sweep_step_);
  xy_form->addRow(tr("Settle"), sweep_settle_);
  pages_->addWidget(xy);

  auto* trigger = new QWidget;
  auto* trigger_form = new QFormLayout(trigger);
  trigger_input_ = new QComboBox;
  trigger_input_->setObjectName("trigger_input");
  fill_signals(trigger_input_, kInputCount);
  trigger_input_->setCurrentIndex(3);
  trigger_level_ = spin<QSpinBox>(trigger, 0, 255, 128);
  trigger_level_->setObjectName("trigger_level");
  trigger_edge_ = new QComboBox;
  trigger_edge_->setObjectName("trigger_edge");
  trigger_edge_->addItems({tr("rising"), tr("falling")});
  trigger_pre_ = spin<QSpinBox>(trigger, 0, 100000, 100);
  trigger_pre_->setObjectName("trigger_pre");
  trigger_count_ = spin<QSpinBox>(trigger, 2, 1000000, 1000);
  trigger_count_->setObjectName("trigger_count");
  trigger_rate_ = spin<NumberBox>(trigger, 0, 100000, 1000);
  trigger_rate_->setObjectName("trigger_rate");
  trigger_rate_->setSuffix(tr(" /s"));
  // Here the bus's pace is the box's own minimum, 0, while the time page has a separate tick for
  // it. Both reach the Setup as a rate of 0.
  trigger_rate_->setSpecialValueText(tr("the bus's pace"));
  trigger_timeout_ = spin<NumberBox>(trigger, 0, 3600, 10);
  trigger_timeout_->setObjectName("trigger_timeout");
  trigger_timeout_->setSuffix(tr(" s"));
  trigger_timeout_->setSpecialValueText(tr("none"));
  trigger_form->addRow(tr("Input"), trigger_input_);
  trigger_form->addRow(tr("Level"), trigger_level_);
  trigger_form->addRow(tr("Edge"), trigger_edge_);
  trigger_form->addRow(tr("Before the trigger"), trigger_pre_);
  trigger_form->addRow(tr("Samples"), trigger_count_);
  trigger_form->addRow(tr("Rate"), trigger_rate_);
  trigger_form->addRow(tr("Give up after"), trigger_timeout_);
  pages_->addWidget(trigger);

  // Connected last, so the starting indices chosen above raise none of the panel's signals. The
  // page changes before mode_changed() goes out, so a receiver finds the new page in place.
  connect(mode_, &QComboBox::currentIndexChanged, this, [this](int index) {
    pages_->setCurrentIndex(index);
    emit mode_changed();
  });
  for (QComboBox* axis : {x_signal_, y_signal_}) connect(axis, &QComboBox::currentIndexChanged, this, &ModePanel::axes_changed);
  connect(window_, &QDoubleSpinBox::valueChanged, this, &ModePanel::span_changed);
}

// Overwrites the rate, mode, sweep and trigger and leaves the Setup's other fields, its inputs
// among them, as they were. The run's length, the span shown and the XY axes are not stored by it.
void ModePanel::read_into(Setup& setup) const {
  // A ticked box is stored as rate 0 whatever the rate box holds, and show_setup() turns 0 back
  // into the tick.
  setup.rate = bus_pace_->isChecked() ? 0.0 : rate_->value();
  setup.mode = mode();
  // The sweep's output is kept as a signal number, kOut1 plus the index, while the trigger's input
  // below is the plain index.
  setup.sweep = {.output = kOut1 + sweep_output_->currentIndex(),
                 .from = sweep_from_->value(),
                 .to = sweep_to_->value(),
                 .step = sweep_step_->value(),
                 .settle_s = sweep_settle_->value()};
  setup.trigger = {.input = trigger_input_->currentIndex(),
                   .level = trigger_level_->value(),
                   .rising = trigger_edge_->currentIndex() == 0,
                   .before = trigger_pre_->value(),
                   .count = trigger_count_->value(),
                   .rate = trigger_rate_->value(),
                   .timeout_s = trigger_timeout_->value()};
}

void ModePanel::show_setup(const Setup& setup) {
  bus_pace_->setChecked(setup.rate == 0);
  // With a rate of 0 the rate box keeps its last number, ready for when the tick is taken off.
  if (setup.rate > 0) rate_->setValue(setup.rate);
  // A different mode passes through the selector's signal, so mode_changed() is emitted here,
  // before the sweep and trigger boxes below hold the new values.
  set_mode(setup.mode);
  sweep_output_->setCurrentIndex(setup.sweep.output == kOut2 ? 1 : 0);
  sweep_from_->setValue(setup.sweep.from);
  sweep_to_->setValue(setup.sweep.to);
  sweep_step_->setValue(setup.sweep.step);
  sweep_settle_->setValue(setup.sweep.settle_s);
  trigger_input_->setCurrentIndex(setup.trigger.input);
  trigger_level_->setValue(setup.trigger.level);
  trigger_edge_->setCurrentIndex(setup.trigger.rising ? 0 : 1);
  trigger_pre_->setValue(setup.trigger.before);
  trigger_count_->setValue(setup.trigger.count);
  trigger_rate_->setValue(setup.trigger.rate);
  trigger_timeout_->setValue(setup.trigger.timeout_s);
}

capture::Settings ModePanel::capture(const Setup& setup) const {
  capture::Settings s;
  s.port = kPort;
  s.inputs = setup.inputs;
  if (mode() == Mode::Trigger) {
    const TriggerSettings& t = setup.trigger;
    // Appended at the end, so the set-up's own inputs keep their places: inputs 0 and 1 with a
    // trigger on 3 give 0, 1, 3. The Setup itself is not changed, as s.inputs is a copy.
    if (std::find(s.inputs.begin(), s.inputs.end(), t.input) == s.inputs.end()) s.inputs.push_back(t.input);
    s.rate = t.rate;
    s.count = static_cast<std::uint64_t>(t.count);
    s.trigger = capture::Trigger{t.input, static_cast<double>(t.level),
                                 t.rising ? capture::Edge::Rising : capture::Edge::Falling,
                                 static_cast<std::size_t>(t.before), t.timeout_s};
  } else {
    s.rate = setup.rate;
    // The duration is set only for a length above 0; otherwise it is left as the settings start
    // out, and the run goes on until Stop.
    if (seconds_->value() > 0) s.duration_s = seconds_->value();
  }
  return s;
}

capture::SweepSettings ModePanel::sweep(const Setup& setup) const {
  capture::SweepSettings s;
  s.port = kPort;
  // Back from a signal number to the output's own number, 0 for kOut1.
  s.output = setup.sweep.output - kOut1;
  s.settle_s = setup.sweep.settle_s;
  s.inputs = setup.inputs;
  const int from = setup.sweep.from, to = setup.sweep.to, step = setup.sweep.step;
  // Runs up or down depending on which end is larger. From 0 to 255 by 5 gives 52 values; from 10
  // to 0 by 4 gives 10, 6, 2, so the end value is included only when the step divides the span.
  // Equal ends give one value. The counter is an int, so a step past 255 or below 0 ends the loop
  // instead of wrapping as a byte would.
  for (int v = from; from <= to ? v <= to : v >= to; v += from <= to ? step : -step) {
    s.values.push_back(static_cast<std::uint8_t>(v));
  }
  return s;
}

}  // namespace korva::recorder
