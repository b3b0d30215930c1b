#include "korva/forms/slider.h"

#include <QLabel>
#include <QStyle>
#include <QStyleOptionSlider>

namespace korva::forms {

Slider::Slider(QWidget* parent) : QSlider(Qt::Horizontal, parent), tip_(new QLabel(this)) {
  setSingleStep(kSmallChange);
  setPageStep(kLargeChange);
  setTickPosition(QSlider::TicksBelow);
  setTickInterval(1);
  setTracking(true);
  setFocusPolicy(Qt::StrongFocus);

  // The tip is a tool-tip window of its own so that it follows the thumb while
  // dragging, without waiting for the mouse to rest as an ordinary tool tip does.
  tip_->setWindowFlags(Qt::ToolTip);
  tip_->setForegroundRole(QPalette::ToolTipText);
  tip_->setBackgroundRole(QPalette::ToolTipBase);
  tip_->setAutoFillBackground(true);
  tip_->setFrameStyle(QFrame::Box | QFrame::Plain);
  tip_->setMargin(2);
  tip_->hide();

  // Every movement the user makes goes through an action (a drag step, a track
  // click, a key); the value it leads to is what Scroll reports. A value set by
  // the program passes no action and raises no Scroll.
  connect(this, &QAbstractSlider::actionTriggered, this, [this] { user_step_ = true; });
  connect(this, &QAbstractSlider::valueChanged, this, [this] {
    if (!user_step_) return;
    user_step_ = false;
    emit scroll();
    if (isSliderDown()) show_tip();
  });
  connect(this, &QAbstractSlider::sliderPressed, this, &Slider::show_tip);
  connect(this, &QAbstractSlider::sliderReleased, this, &Slider::hide_tip);
}

Slider::~Slider() = default;

void Slider::set_text(const QString& text) {
  text_ = text;
  tip_->setText(text_);
  if (tip_->isVisible()) place_tip();
}

bool Slider::tip_visible() const { return tip_->isVisible(); }
QString Slider::tip_text() const { return tip_->text(); }

bool Slider::event(QEvent* event) {
  const bool handled = QSlider::event(event);
  // An action that did not change the value (a key at the end of the track)
  // leaves nothing pending for a later value set by the program.
  user_step_ = false;
  return handled;
}

void Slider::show_tip() {
  if (text_.isEmpty()) return;
  tip_->setText(text_);
  place_tip();
  tip_->show();
  tip_->raise();
}

void Slider::hide_tip() { tip_->hide(); }

// Above the thumb, centred on it: the track and its ticks stay in view below.
void Slider::place_tip() {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect thumb =
      style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  tip_->adjustSize();
  const QPoint anchor = mapToGlobal(QPoint(thumb.center().x(), thumb.top()));
  tip_->move(anchor.x() - tip_->width() / 2, anchor.y() - tip_->height() - 4);
}

}  // namespace korva::forms
