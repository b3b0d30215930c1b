#include "korva/forms/slider.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

#include "korva/automation/runtime_error.h"
#include "korva/forms/look.h"

namespace korva::forms {

// The slider widget with its tip. Every movement the user makes goes through an
// action of the slider (a drag step, a track click, a key); the value it leads to
// is what Scroll reports. A value set by the program passes no action.
class Slider::Track : public QSlider {
 public:
  explicit Track(std::function<void()> scroll)
      : QSlider(Qt::Horizontal), scroll_(std::move(scroll)), tip_(new QLabel(this)) {
    setSingleStep(kSmallChange);
    setPageStep(kLargeChange);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    setTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    // A tool-tip window of its own, so that it follows the thumb while dragging
    // instead of waiting for the mouse to rest as an ordinary tool tip does.
    tip_->setWindowFlags(Qt::ToolTip);
    tip_->setForegroundRole(QPalette::ToolTipText);
    tip_->setBackgroundRole(QPalette::ToolTipBase);
    tip_->setAutoFillBackground(true);
    tip_->setFrameStyle(QFrame::Box | QFrame::Plain);
    tip_->setMargin(2);
    tip_->setFont(form_font());  // a window of its own does not inherit the form's
    tip_->hide();

    connect(this, &QAbstractSlider::actionTriggered, this, [this] { user_step_ = true; });
    connect(this, &QAbstractSlider::valueChanged, this, [this] {
      if (!user_step_) return;
      user_step_ = false;
      scroll_();
      if (isSliderDown()) show_tip();
    });
    connect(this, &QAbstractSlider::sliderPressed, this, [this] { show_tip(); });
    connect(this, &QAbstractSlider::sliderReleased, tip_, &QWidget::hide);
  }

  const QString& text() const { return text_; }
  void set_text(const QString& text) {
    text_ = text;
    tip_->setText(text_);
    if (tip_->isVisible()) place_tip();
  }
  QLabel* tip() const { return tip_; }

 protected:
  // The groove and the thumb come from the style; the tick marks are drawn here, a
  // short line under the thumb's centre for every value, just below the thumb, so
  // that they read as the track's scale however tall the slider is. The marks at
  // the two ends are longer.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);

    const int top = thumb_rect(option, option.sliderPosition).bottom() + 3;
    const int step = std::max(1, tickInterval());
    painter.setPen(palette().color(QPalette::WindowText));
    for (int v = minimum(); v <= maximum(); v += step) {
      const int x = thumb_rect(option, v).center().x();
      const int length = (v == minimum() || v == maximum()) ? 5 : 3;
      painter.drawLine(x, top, x, top + length - 1);
    }
  }

  // The whole height of the slider answers the mouse as the track does: a press
  // above or below the thin groove line pages towards it or takes the thumb.
  void mousePressEvent(QMouseEvent* event) override {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QPointF at(event->position().x(), groove.center().y());
    QMouseEvent on_track(event->type(), at, event->scenePosition(), event->globalPosition(),
                         event->button(), event->buttons(), event->modifiers());
    QSlider::mousePressEvent(&on_track);
    event->setAccepted(on_track.isAccepted());
  }

  bool event(QEvent* event) override {
    const bool handled = QSlider::event(event);
    // An action that did not change the value (a key at the end of the track)
    // leaves nothing pending for a later value set by the program.
    user_step_ = false;
    return handled;
  }

 private:
  // Where the style puts the thumb when the slider stands at `at`.
  QRect thumb_rect(QStyleOptionSlider option, int at) const {
    option.sliderPosition = at;
    option.sliderValue = at;
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  }

  void show_tip() {
    if (text_.isEmpty()) return;
    place_tip();
    tip_->show();
    tip_->raise();
  }

  // Above the thumb, centred on it, so that the track and its ticks stay in view;
  // below the slider when there is no room above it on the screen.
  void place_tip() {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect thumb = thumb_rect(option, option.sliderPosition);
    tip_->adjustSize();
    const QPoint above = mapToGlobal(QPoint(thumb.center().x(), thumb.top()));
    int y = above.y() - tip_->height() - 4;
    const QScreen* shown_on = screen();
    if (shown_on && y < shown_on->geometry().top()) y = mapToGlobal(QPoint(0, height())).y() + 4;
    tip_->move(above.x() - tip_->width() / 2, y);
  }

  std::function<void()> scroll_;
  QString text_;
  QLabel* tip_;
  bool user_step_ = false;
};

Slider::Slider(Container& container, const SliderSpec& design)
    : track_(new Track([this] { scroll_(); })) {
  track_->setRange(design.min, design.max);
  Form::place(container, track_, design.name, design.place, design.tab);
}

int Slider::min() const { return track_->minimum(); }
int Slider::max() const { return track_->maximum(); }
int Slider::value() const { return track_->value(); }

void Slider::set_value(int value) {
  if (value < min() || value > max())
    throw automation::RuntimeError(automation::err::InvalidPropertyValue);
  track_->setValue(value);
}

QString Slider::text() const { return track_->text(); }
void Slider::set_text(const QString& text) { track_->set_text(text); }

bool Slider::tip_visible() const { return track_->tip()->isVisible(); }
QString Slider::tip_text() const { return track_->tip()->text(); }

QSlider* Slider::widget() const { return track_; }

}  // namespace korva::forms
