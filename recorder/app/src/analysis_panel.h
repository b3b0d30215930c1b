// The window's analysis: the signal analysed, its statistics, a line, an
// exponential, a quadratic or a sine fitted to it over the range selected on the
// graph, the slope at a point clicked, the area under it over the range, the
// results' text, and the fits' curves for the graph to draw.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <functional>
#include <optional>
#include <string>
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
  std::size_t run_index = 0;  // the run's place in the experiment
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
  void quadratic();
  void sine();
  // The tangent at the sample nearest x (an x of the graph's axis), drawn as a line.
  void slope_at(double x);
  // The area under the analysed signal over the range, shaded on the graph.
  void area();
  // The text of the last analysis as shown, and its fits as numbers.
  const QString& text() const { return text_; }
  const std::optional<LinearFit>& fitted_line() const { return fitted_line_; }
  const std::optional<ExponentialFit>& fitted_exponential() const { return fitted_exponential_; }
  const std::optional<QuadraticFit>& fitted_quadratic() const { return fitted_quadratic_; }
  const std::optional<SineFit>& fitted_sine() const { return fitted_sine_; }
  const std::optional<Tangent>& tangent() const { return tangent_; }
  const std::optional<double>& area_found() const { return area_; }
  // The area's curve to shade and the unit of its axis (none when no area is shown).
  const std::vector<Point>& shading() const { return shading_; }
  const QString& shading_axis() const { return shading_axis_; }
  // The tangents drawn (not kept in a session: a click's).
  const std::vector<Graph::Trace>& marks() const { return marks_; }
  // The fits' curves, drawn over the runs until the runs or the graph change,
  // and which fit each is, of which run, signal and range, for a session to keep.
  const std::vector<Graph::Trace>& fits() const { return fits_; }
  const std::vector<ShownFit>& shown_fits() const { return shown_; }
  // The fits and marks no longer drawn (a mode switched, a run deleted), and
  // the result that told of them: no text stays for a line no longer there.
  void clear_fits() {
    fits_.clear();
    shown_.clear();
    marks_.clear();
    shading_.clear();
    text_.clear();
    results_->clear();
  }
  // The fits `shown` of an opened session drawn again over `runs`, each worked
  // out anew from its run's samples; the last one's result is shown. One whose
  // run or signal is not there, or that fits no more, is left out.
  void show_fits(const std::vector<ShownFit>& shown, const std::vector<const Run*>& runs);

 signals:
  // A fit, a tangent or an area was added: the graph draws it.
  void fitted();
  // "Slope at a point": the graph is to pick the next point clicked.
  void point_wanted();

 private:
  void show(const QString& text);
  // Fits `fit` ("line", "exponential") to `signal` as `view` shows it; false,
  // with the reason shown, when it fits not.
  bool add_fit(const std::string& fit, const AnalysisView& view, int signal);
  // The y axis a fit is drawn against: the fitted signal's.
  QString fit_axis(const AnalysisView& view) const;

  const Setup& setup_;
  std::function<AnalysisView()> view_;
  std::vector<Graph::Trace> fits_;
  std::vector<ShownFit> shown_;  // one a fit in fits_
  QString text_;
  std::optional<LinearFit> fitted_line_;
  std::optional<ExponentialFit> fitted_exponential_;
  std::optional<QuadraticFit> fitted_quadratic_;
  std::optional<SineFit> fitted_sine_;
  std::optional<Tangent> tangent_;
  std::optional<double> area_;
  std::vector<Point> shading_;
  QString shading_axis_;
  std::vector<Graph::Trace> marks_;
  QComboBox* analysed_;
  QLabel* results_;
};

}  // namespace korva::recorder
