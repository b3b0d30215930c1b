#include "korva/forms/progress_bar.h"

#include <QPainter>
#include <QStyleOptionProgressBar>
#include <algorithm>
#include <cmath>

#include "korva/automation/runtime_error.h"

namespace korva::forms {

namespace {

// The bar draws its groove with the style, as a grey trough so that an empty bar does
// not pass for a text box, then its fill: nothing at the minimum (an empty bar shows
// no fill at all), otherwise one continuous fill by the style, or separate blocks
// inside the groove.
class Bar : public QProgressBar {
 public:
  explicit Bar(FillStyle fill) : fill_(fill) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    QStyleOptionProgressBar trough = option;
    trough.palette.setColor(QPalette::Base, palette().color(QPalette::Window).darker(108));
    style()->drawControl(QStyle::CE_ProgressBarGroove, &trough, &painter, this);
    if (value() <= minimum()) return;
    if (fill_ == FillStyle::Continuous) {
      option.rect = style()->subElementRect(QStyle::SE_ProgressBarContents, &option, this);
      style()->drawControl(QStyle::CE_ProgressBarContents, &option, &painter, this);
    } else {
      paint_blocks(painter);
    }
  }

 private:
  void paint_blocks(QPainter& painter) {
    const bool vertical = orientation() == Qt::Vertical;
    const QRect inner = rect().adjusted(3, 3, -3, -3);
    const int across = vertical ? inner.width() : inner.height();
    const int along = vertical ? inner.height() : inner.width();
    if (across <= 0 || along <= 0) return;
    constexpr int kGap = 2;
    const int block = std::max(2, across * 2 / 3);
    const double fraction =
        maximum() > minimum() ? double(value() - minimum()) / (maximum() - minimum()) : 0.0;
    // Blocks cover the filled length, the last one drawn whole once it is started.
    const int filled = static_cast<int>(std::lround(fraction * along));
    const QColor colour = palette().color(QPalette::Highlight);
    for (int offset = 0; offset < filled; offset += block + kGap) {
      const int length = std::min(block, along - offset);
      const QRect r = vertical ? QRect(inner.left(), inner.bottom() + 1 - offset - length,
                                       inner.width(), length)
                               : QRect(inner.left() + offset, inner.top(), length, inner.height());
      painter.fillRect(r, colour);
    }
  }

  FillStyle fill_;
};

[[noreturn]] void invalid_value() {
  throw automation::RuntimeError(automation::err::InvalidPropertyValue, "ProgressBar");
}

}  // namespace

ProgressBar::ProgressBar(Container& container, const ProgressBarSpec& design)
    : bar_(new Bar(design.fill)),
      min_(design.min),
      max_(design.max),
      value_(design.min),
      orientation_(design.orientation),
      fill_(design.fill) {
  if (!(min_ < max_)) invalid_value();
  bar_->setTextVisible(false);
  bar_->setOrientation(design.orientation == Orientation::Vertical ? Qt::Vertical : Qt::Horizontal);
  bar_->setRange(0, kSteps);
  Form::place(container, bar_, design.name, design.place, design.tab);
  show_value();
}

void ProgressBar::set_min(float min) { set_range(min, max_); }
void ProgressBar::set_max(float max) { set_range(min_, max); }

void ProgressBar::set_range(float min, float max) {
  if (!(min < max)) invalid_value();
  min_ = min;
  max_ = max;
  value_ = std::clamp(value_, min_, max_);
  show_value();
}

void ProgressBar::set_value(float value) {
  if (!(value >= min_ && value <= max_)) invalid_value();
  value_ = value;
  show_value();
}

void ProgressBar::show_value() {
  const double fraction = (double(value_) - min_) / (double(max_) - min_);
  bar_->setValue(static_cast<int>(std::lround(fraction * kSteps)));
}

}  // namespace korva::forms
