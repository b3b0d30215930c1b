// The window's analysis: the signal analysed, its statistics, a line or an
// exponential fitted to it over the range selected on the graph, the results'
// text, and the fits' curves for the graph to draw.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "graph.h"
#include "korva/recorder/analysis.h"
#include "korva/recorder/run.h"
#include "korva/recorder/session.h"

namespace korva::recorder {

// What an analysis looks at, as the window shows it: the run selected, the
// graph (the XY graph's axes), and the range selected on it.
struct AnalysisView {
  const Run* run = nullptr;
  bool xy = false;
  int x_signal = 0;
  int y_signal = 0;
  std::optional<std::pair<double, double>> range;
};

class AnalysisPanel : public QGroupBox {
  Q_OBJECT

 public:
  // Analyses in `setup`'s units what `view` tells at the time of the analysis.
  AnalysisPanel(const Setup& setup, std::function<AnalysisView()> view, QWidget* parent = nullptr);

  // The signal an analysis and the time graph's fits look at.
  int signal() const { return analysed_->currentIndex(); }
  void set_signal(int signal) { analysed_->setCurrentIndex(signal); }

  void statistics();
  void line();
  void exponential();
  // The text of the last analysis as shown, and its fits as numbers.
  const QString& text() const { return text_; }
  const std::optional<LinearFit>& fitted_line() const { return fitted_line_; }
  const std::optional<ExponentialFit>& fitted_exponential() const { return fitted_exponential_; }
  // The fits' curves, drawn over the runs until the runs or the graph change.
  const std::vector<Graph::Trace>& fits() const { return fits_; }
  void clear_fits() { fits_.clear(); }

 signals:
  // A fit was added: the graph draws it.
  void fitted();

 private:
  void show(const QString& text);
  // The y axis a fit is drawn against: the fitted signal's.
  QString fit_axis(const AnalysisView& view) const;

  const Setup& setup_;
  std::function<AnalysisView()> view_;
  std::vector<Graph::Trace> fits_;
  QString text_;
  std::optional<LinearFit> fitted_line_;
  std::optional<ExponentialFit> fitted_exponential_;
  QComboBox* analysed_;
  QLabel* results_;
};

}  // namespace korva::recorder
