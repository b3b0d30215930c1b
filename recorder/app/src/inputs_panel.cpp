/*
 * Lets the user pick the inputs to record and the unit each is shown in, and shows their live
 * values. A unit choice goes straight into the set-up held by reference, then into the settings,
 * and is announced by units_changed; the ticks reach a set-up only through read_into. Going the
 * other way, show_setup puts the set-up into the widgets. Live values come from a run given to
 * show_last, or from poll, whose single reading ends in the finished handler and then in read().
 */
#include "inputs_panel.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QSettings>
#include <algorithm>

#include "display.h"

namespace korva::recorder {

// The set-up must outlive the panel. The stored units are loaded into it last, but the widgets
// show them only once show_setup has run.
InputsPanel::InputsPanel(Setup& setup, std::function<bool()> recording, QWidget* parent)
    : QGroupBox(tr("Inputs"), parent), setup_(setup), recording_(std::move(recording)) {
  auto* grid = new QGridLayout(this);
  for (int i = 0; i < kInputCount; ++i) {
    ticks_[i] = new QCheckBox(signal_title(i));
    ticks_[i]->setObjectName("tick_" + signal_text(i));
    live_[i] = new QLabel("-");
    live_[i]->setObjectName("live_" + signal_text(i));
    live_[i]->setMinimumWidth(90);
    live_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    units_[i] = new QComboBox;
    units_[i]->setObjectName("unit_" + signal_text(i));
    // The boxes differ in length, so an item is found by the unit in its data, not by its place.
    // The calibrated item must stay last: show_setup renames the one at count() - 1.
    units_[i]->addItem(tr("counts"), static_cast<int>(Unit::Counts));
    units_[i]->addItem(tr("volts"), static_cast<int>(Unit::Volts));
    if (i == kResistanceInput) units_[i]->addItem(tr("ohms"), static_cast<int>(Unit::Ohms));
    units_[i]->addItem(tr("calibrated..."), static_cast<int>(Unit::Calibrated));
    grid->addWidget(ticks_[i], i, 0);
    grid->addWidget(live_[i], i, 1);
    grid->addWidget(units_[i], i, 2);
    connect(ticks_[i], &QCheckBox::toggled, this, &InputsPanel::ticks_changed);
    // activated comes only from the user, also when the same item is chosen again, so a
    // calibration can be reopened and show_setup's setCurrentIndex does not end up here.
    connect(units_[i], &QComboBox::activated, this, [this, i] {
      const auto unit = static_cast<Unit>(units_[i]->currentData().toInt());
      if (unit == Unit::Calibrated) {
        calibrate(i);
      } else {
        setup_.quantities[static_cast<std::size_t>(i)].unit = unit;
        store_units();
      }
      // After a cancelled calibration the box still stands on the calibrated item; this puts it
      // back to the unit the set-up holds.
      show_setup();
      emit units_changed();
    });
  }
  load_units();
}

InputsPanel::~InputsPanel() = default;

// Walks the old order first, then appends ticked inputs that are not in the list yet: {3, 1}
// before, with 0, 1 and 3 ticked, becomes {3, 1, 0}. The result is built apart because the first
// loop still reads setup.inputs.
void InputsPanel::read_into(Setup& setup) const {
  std::vector<int> inputs;
  for (const int i : setup.inputs) {
    if (ticks_[i]->isChecked()) inputs.push_back(i);
  }
  for (int i = 0; i < kInputCount; ++i) {
    if (ticks_[i]->isChecked() && std::find(inputs.begin(), inputs.end(), i) == inputs.end()) inputs.push_back(i);
  }
  setup.inputs = inputs;
}

void InputsPanel::show_setup() {
  for (int i = 0; i < kInputCount; ++i) {
    // Without the blocker, setChecked would send ticks_changed as if the user had clicked.
    const QSignalBlocker quiet(ticks_[i]);
    ticks_[i]->setChecked(std::find(setup_.inputs.begin(), setup_.inputs.end(), i) != setup_.inputs.end());
    const Quantity& q = setup_.quantities[static_cast<std::size_t>(i)];
    const int at = units_[i]->findData(static_cast<int>(q.unit));
    const QSignalBlocker quiet_unit(units_[i]);
    units_[i]->setItemText(units_[i]->count() - 1,
                           q.unit == Unit::Calibrated
                               ? QString::fromStdString(q.calibration.name + " (" + q.calibration.unit + ")")
                               : tr("calibrated..."));
    // findData gives -1 for a unit the box does not offer, such as ohms on an input other than
    // kResistanceInput; the box then shows its first item, counts.
    units_[i]->setCurrentIndex(std::max(at, 0));
  }
}

// The run must hold a sample, since the last one is read at size() - 1. Columns whose signal is
// not below kInputCount have no label and are passed over.
void InputsPanel::show_last(const Run& run) {
  for (const Column c : run.columns()) {
    const int input = run.signal_of(c);
    if (input < kInputCount) {
      live_[input]->setText(value_text(setup_.quantities[static_cast<std::size_t>(input)], run.count(run.size() - 1, c)));
    }
  }
}

// Units and calibrations are the user's own, kept from one start to the next.
void InputsPanel::load_units() {
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, "korvalab", "recorder");
  for (int i = 0; i < kInputCount; ++i) {
    settings.beginGroup("unit_" + signal_text(i));
    Quantity& q = setup_.quantities[static_cast<std::size_t>(i)];
    const QString unit = settings.value("unit", "counts").toString();
    // Unknown text falls back to counts, and so does ohms on any input but kResistanceInput.
    q.unit = unit == "volts" ? Unit::Volts : unit == "ohms" && i == kResistanceInput ? Unit::Ohms
             : unit == "calibrated"                                                  ? Unit::Calibrated
                                                                                     : Unit::Counts;
    Calibration c;
    c.name = settings.value("name").toString().toStdString();
    c.unit = settings.value("symbol").toString().toStdString();
    c.count_a = settings.value("count_a", 0).toDouble();
    c.value_a = settings.value("value_a", 0).toDouble();
    c.count_b = settings.value("count_b", 255).toDouble();
    c.value_b = settings.value("value_b", 255).toDouble();
    // A stored calibration with a problem is not used and the input goes back to counts, but its
    // values still go into the quantity, so the dialog opens with them.
    if (q.unit == Unit::Calibrated && !c.problem().empty()) q.unit = Unit::Counts;
    q.calibration = c;
    settings.endGroup();
  }
}

void InputsPanel::store_units() {
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, "korvalab", "recorder");
  // Indexed by the value of Unit, so the order must follow its enumerators; the words must match
  // those load_units compares with.
  static const char* const kUnits[] = {"counts", "volts", "ohms", "calibrated"};
  for (int i = 0; i < kInputCount; ++i) {
    const Quantity& q = setup_.quantities[static_cast<std::size_t>(i)];
    settings.beginGroup("unit_" + signal_text(i));
    settings.setValue("unit", kUnits[static_cast<int>(q.unit)]);
    settings.setValue("name", QString::fromStdString(q.calibration.name));
    settings.setValue("symbol", QString::fromStdString(q.calibration.unit));
    settings.setValue("count_a", q.calibration.count_a);
    settings.setValue("value_a", q.calibration.value_a);
    settings.setValue("count_b", q.calibration.count_b);
    settings.setValue("value_b", q.calibration.value_b);
    settings.endGroup();
  }
}

void InputsPanel::set_unit(int input, const Quantity& quantity) {
  setup_.quantities[static_cast<std::size_t>(input)] = quantity;
  store_units();
  show_setup();
  emit units_changed();
}

void InputsPanel::calibrate(int input) {
  QDialog dialog(this);
  dialog.setWindowTitle(tr("Calibrate %1").arg(signal_title(input)));
  auto* form = new QFormLayout(&dialog);
  const Calibration& old = setup_.quantities[static_cast<std::size_t>(input)].calibration;
  auto* name = new QLineEdit(QString::fromStdString(old.name.empty() ? "Temperature" : old.name));
  auto* unit = new QLineEdit(QString::fromStdString(old.unit.empty() ? "\u00b0C" : old.unit));
  QDoubleSpinBox* boxes[4];
  const double values[4] = {old.count_a, old.value_a, old.count_b, old.value_b};
  for (int k = 0; k < 4; ++k) {
    boxes[k] = spin<NumberBox>(&dialog, -1e9, 1e9, values[k]);
    boxes[k]->setDecimals(3);
  }
  form->addRow(tr("What is measured"), name);
  form->addRow(tr("Unit"), unit);
  form->addRow(tr("First point: count"), boxes[0]);
  form->addRow(tr("First point: value"), boxes[1]);
  form->addRow(tr("Second point: count"), boxes[2]);
  form->addRow(tr("Second point: value"), boxes[3]);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // The dialog lives on between rounds, so a refused calibration comes back with the user's
  // entries still in the fields. Cancel ends the loop with nothing changed.
  while (dialog.exec() == QDialog::Accepted) {
    Calibration c{name->text().toStdString(), unit->text().toStdString(), boxes[0]->value(), boxes[1]->value(),
                  boxes[2]->value(), boxes[3]->value()};
    if (const std::string problem = c.problem(); !problem.empty()) {
      // The local string hides the signal of the same name, hence this->.
      emit this->problem(QCoreApplication::translate(Calibration::kTextContext, problem.c_str()));
      continue;
    }
    set_unit(input, Quantity::calibrated(std::move(c)));
    return;
  }
}

void InputsPanel::poll() {
  if (poller_) return;
  capture::ScanSettings s;
  s.port = kPort;
  for (int i = 0; i < kInputCount; ++i) s.inputs.push_back(i);
  try {
    poller_ = std::make_unique<Acquisition>(s);
  } catch (const std::exception& e) {
    emit status(QString::fromUtf8(e.what()));
    return;
  }
  connect(poller_.get(), &Acquisition::finished, this, [this](const QString& error) {
    // The list must cover every input below kInputCount, as column_of is dereferenced for each of
    // them further down.
    Run reading("inputs", {0, 1, 2, 3, 4, 5, 6, 7});
    poller_->take_into(reading);
    const bool no_answer = poller_->no_answer();
    // Its thread has ended; it goes after this signal (with the panel at the latest).
    Acquisition* done = poller_.release();
    done->setParent(this);
    done->deleteLater();
    if (!error.isEmpty() || reading.empty()) {
      for (QLabel* label : live_) label->setText("-");
      if (!error.isEmpty()) emit status(error);
    } else if (!recording_()) {
      // Whether a recording runs is asked when the reading ends, since one may have begun
      // meanwhile; its live values are then left alone.
      for (int i = 0; i < kInputCount; ++i) {
        live_[i]->setText(no_answer ? QStringLiteral("-")
                                    : value_text(setup_.quantities[static_cast<std::size_t>(i)], reading.count(0, *reading.column_of(i))));
      }
    }
    emit read();
  });
  poller_->start();
}

}  // namespace korva::recorder
