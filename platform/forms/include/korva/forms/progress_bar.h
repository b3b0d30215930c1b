// Progress bar: shows a value between a minimum and a maximum (single precision) as
// a filled bar, horizontal or vertical, in segments or as one continuous fill.
#pragma once

#include <QProgressBar>
#include <QString>

#include "korva/forms/form.h"

namespace korva::forms {

enum class Orientation { Horizontal = 0, Vertical = 1 };
enum class FillStyle { Segmented = 0, Continuous = 1 };

struct ProgressBarSpec {
  QString name;
  Place place;
  int tab = 0;
  float min = 0.0f;
  float max = 100.0f;
  Orientation orientation = Orientation::Horizontal;
  FillStyle fill = FillStyle::Segmented;
};

// The bar is empty at the minimum and full at the maximum, its filled length in
// proportion to the value in between; a vertical bar fills upwards. The value starts
// at the minimum. A value outside the range, or a minimum not below the maximum,
// raises run-time error 380 and changes nothing; narrowing the range moves the value
// inside it.
class ProgressBar {
 public:
  // Resolution of the fill: the bar has this many steps from empty to full.
  static constexpr int kSteps = 10000;

  ProgressBar(Container& container, const ProgressBarSpec& design);
  Q_DISABLE_COPY_MOVE(ProgressBar)

  float min() const { return min_; }
  float max() const { return max_; }
  float value() const { return value_; }
  void set_min(float min);
  void set_max(float max);
  void set_value(float value);

  Orientation orientation() const { return orientation_; }
  FillStyle fill() const { return fill_; }
  // The widget's own position, 0 (empty) to kSteps (full).
  int step() const { return bar_->value(); }

  QProgressBar* widget() const { return bar_; }

 private:
  void set_range(float min, float max);
  void show_value();

  QProgressBar* bar_;
  float min_;
  float max_;
  float value_;
  Orientation orientation_;
  FillStyle fill_;
};

}  // namespace korva::forms
