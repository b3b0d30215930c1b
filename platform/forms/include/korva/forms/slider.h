// Slider: a horizontal track with a thumb, Min to Max, a tick mark at every value
// below the track. Scroll is raised at every step the user moves it (dragging the
// thumb, clicking the track, the keys); a value set by the program raises nothing.
// Text is shown as a tip beside the thumb while the thumb is being dragged.
#pragma once

#include <QSlider>
#include <QString>
#include <functional>

#include "korva/forms/form.h"
#include "korva/forms/handler.h"

namespace korva::forms {

struct SliderSpec {
  QString name;
  Place place;
  int tab = 0;
  int min = 0;
  int max = 10;
};

class Slider {
 public:
  // Small step 1 (arrow keys), large step 5 (Page keys, a click on the track).
  static constexpr int kSmallChange = 1;
  static constexpr int kLargeChange = 5;

  Slider(Container& container, const SliderSpec& design);
  Q_DISABLE_COPY_MOVE(Slider)

  int min() const;
  int max() const;
  int value() const;
  // Moves the thumb; raises run-time error 380 for a value outside Min..Max.
  void set_value(int value);

  QString text() const;
  void set_text(const QString& text);

  void on_scroll(std::function<void()> handler) { scroll_.set(std::move(handler)); }

  // The tip beside the thumb: shown while the thumb is held, hidden otherwise.
  bool tip_visible() const;
  QString tip_text() const;

  QSlider* widget() const;

 private:
  class Track;
  Track* track_;
  Handler scroll_;
};

}  // namespace korva::forms
