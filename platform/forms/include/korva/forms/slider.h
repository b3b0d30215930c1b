// Slider: a horizontal track with a thumb, Min to Max, a tick mark at every value
// below the track. Scroll is raised at every step the user moves it (dragging the
// thumb, clicking the track, the keys); the value set by the program raises nothing.
// Text is shown as a tip beside the thumb while the thumb is being dragged.
#pragma once

#include <QSlider>
#include <QString>

class QLabel;

namespace korva::forms {

class Slider : public QSlider {
  Q_OBJECT

 public:
  // Small step 1 (arrow keys), large step 5 (Page keys, a click on the track).
  static constexpr int kSmallChange = 1;
  static constexpr int kLargeChange = 5;

  explicit Slider(QWidget* parent = nullptr);
  ~Slider() override;

  int min() const { return minimum(); }
  int max() const { return maximum(); }
  void set_min(int min) { setMinimum(min); }
  void set_max(int max) { setMaximum(max); }

  const QString& text() const { return text_; }
  void set_text(const QString& text);

  // The tip beside the thumb: shown while the thumb is held, hidden otherwise.
  bool tip_visible() const;
  QString tip_text() const;

 signals:
  void scroll();

 protected:
  bool event(QEvent* event) override;

 private:
  void place_tip();
  void show_tip();
  void hide_tip();

  QString text_;
  QLabel* tip_;
  bool user_step_ = false;  // an action of the user is moving the thumb
};

}  // namespace korva::forms
