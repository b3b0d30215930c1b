/*
 * Works on whatever the view callback reports at the moment an analysis is asked for. The run's
 * counts become x and y values in the shown units, a free analysis function gives an optional
 * result, and a missing one becomes a message in the result label. Buttons and reopened sessions
 * share one path for fits, which appends a curve for the graph and a matching description for the
 * session. Tangents and the area are kept apart from those lists, and fitted() tells the graph
 * when there is something new to draw.
 */
#include "analysis_panel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QPushButton>
#include <algorithm>

#include "display.h"
#include "korva/recorder/numbers.h"

namespace korva::recorder {

namespace {

// A fit's curve over the samples' x, at 200 points.
template <typename Fit>
std::vector<Point> curve_of(const Fit& fit, double x0, double x1) {
  // k runs from 0 to 200 inclusive, so both ends of the range lie on the curve. With x0 = 2 and x1
  // = 6, k = 50 gives 2 + 4 * 50 / 200 = 3.
  std::vector<Point> curve;
  for (int k = 0; k <= 200; ++k) {
    const double x = x0 + (x1 - x0) * k / 200;
    curve.push_back({x, fit.value(x)});
  }
  return curve;
}

// The x and y of the analysed run and signal over the selected range, as the
// graph shows them.
struct Analysed {
  Series series;
  QString what;
};

// Gives nullopt when no run is selected or the run has no column for a signal needed. A range
// without samples still gives a result, with an empty series, which the analysis called next must
// handle.
std::optional<Analysed> analysed_series(const AnalysisView& view, int signal, const Setup& setup) {
  const Run* run = view.run;
  if (run == nullptr) return std::nullopt;
  const std::optional<Column> column = run->column_of(signal);
  if (!column) return std::nullopt;
  const auto quantity = [&](int s) { return shown_as(setup, s); };
  const auto& range = view.range;
  Analysed a;
  if (view.xy) {
    const std::optional<Column> x_column = run->column_of(view.x_signal);
    if (!x_column) return std::nullopt;
    // In the XY graph the range is one of x values, not of time, so its samples need not be
    // neighbours and each is tested, both ends included. They stay in the run's order: x values 1,
    // 3, 2 with a range of 1.5 to 3 leave 3, 2.
    for (std::size_t s = 0; s < run->size(); ++s) {
      const double x = quantity(view.x_signal).value(run->count(s, *x_column));
      if (range && (x < range->first || x > range->second)) continue;
      a.series.x.push_back(x);
      a.series.y.push_back(quantity(signal).value(run->count(s, *column)));
    }
  } else {
    auto [first, last] = range ? run->range(range->first, range->second)
                               : std::pair<std::size_t, std::size_t>{0, run->size()};
    a.series = series(*run, *column, quantity(signal), first, last);
  }
  // What was taken: the run, the signal, and the range of the graph's x.
  const QLocale locale = shown();
  const QString x_name = view.xy ? signal_text(view.x_signal) : QStringLiteral("t");
  const QString x_unit = view.xy ? unit_text(quantity(view.x_signal)) : QStringLiteral("s");
  a.what = QString::fromStdString(run->name()) + ": " + signal_text(signal) + ", " +
           (range ? AnalysisPanel::tr("%1 from %2 to %3 %4")
                        .arg(x_name, significant(range->first, 4, locale), significant(range->second, 4, locale), x_unit)
                  : AnalysisPanel::tr("the whole run"));
  return a;
}

}  // namespace

// Keeps a reference to setup, which must outlive the panel. The view callback is called anew for
// each analysis, so nothing about the run or range is stored here.
AnalysisPanel::AnalysisPanel(const Setup& setup, std::function<AnalysisView()> view, QWidget* parent)
    : QGroupBox(tr("Analysis of the selected run (drag on the graph to choose a range)"), parent),
      setup_(setup),
      view_(std::move(view)) {
  // The signal and the analyses in a row, the result under them across the
  // whole panel (beside the buttons it had no width left).
  auto* column = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  column->addLayout(row);
  analysed_ = new QComboBox;
  analysed_->setObjectName("analysed");
  // signal() returns the box's index as the signal number, so the entries have to stand in signal
  // order from 0.
  fill_signals(analysed_, kSignalCount);
  analysed_->setCurrentIndex(3);
  row->addWidget(new QLabel(tr("Of")));
  row->addWidget(analysed_);
  auto* stats = new QPushButton(tr("Statistics"));
  auto* line = new QPushButton(tr("Fit a line"));
  auto* exponential = new QPushButton(tr("Fit an exponential"));
  auto* quadratic = new QPushButton(tr("Fit a quadratic"));
  auto* sine = new QPushButton(tr("Fit a sine"));
  auto* slope = new QPushButton(tr("Slope at a point"));
  slope->setToolTip(tr("Click the point on the graph next: the tangent there is drawn"));
  auto* area = new QPushButton(tr("Area"));
  area->setToolTip(tr("The area under the curve over the selected range (or the whole run)"));
  quadratic->setObjectName("fit_quadratic");
  sine->setObjectName("fit_sine");
  slope->setObjectName("slope");
  area->setObjectName("area");
  for (QPushButton* button : {stats, line, exponential, quadratic, sine, slope, area}) row->addWidget(button);
  row->addStretch(1);
  results_ = new QLabel;
  results_->setObjectName("results");
  results_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  results_->setWordWrap(true);
  results_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // a long result never widens the window
  column->addWidget(results_);
  connect(stats, &QPushButton::clicked, this, &AnalysisPanel::statistics);
  connect(line, &QPushButton::clicked, this, &AnalysisPanel::line);
  connect(exponential, &QPushButton::clicked, this, &AnalysisPanel::exponential);
  connect(quadratic, &QPushButton::clicked, this, &AnalysisPanel::quadratic);
  connect(sine, &QPushButton::clicked, this, &AnalysisPanel::sine);
  connect(slope, &QPushButton::clicked, this, [this] {
    show(tr("Click the point on the graph whose slope you want."));
    emit point_wanted();
  });
  connect(area, &QPushButton::clicked, this, &AnalysisPanel::area);
}

// Having this name, it hides QWidget::show() for calls made through an AnalysisPanel. The text is
// kept in text_ as well, so text() and the label agree.
void AnalysisPanel::show(const QString& text) {
  text_ = text;
  results_->setText(text_);
}

QString AnalysisPanel::fit_axis(const AnalysisView& view) const {
  // The axis of the fitted signal's traces: its unit against time, the y signal's
  // title in the XY graph.
  if (view.xy) return signal_text(view.y_signal) + " (" + unit_text(shown_as(setup_, view.y_signal)) + ")";
  return unit_text(shown_as(setup_, signal()));
}

void AnalysisPanel::statistics() {
  const auto a = analysed_series(view_(), signal(), setup_);
  // The recorder:: is needed: inside the class the plain name finds this member function, not the
  // free one.
  const auto s = a ? recorder::statistics(a->series.y) : std::nullopt;
  if (!s) {
    show(tr("No samples of that signal in the range."));
    return;
  }
  show(tr("%1: n = %2, min %3, max %4, mean %5, standard deviation %6")
           .arg(a->what)
           .arg(s->n)
           .arg(number(s->min, 4), number(s->max, 4), number(s->mean, 4), number(s->stddev, 3)));
}

void AnalysisPanel::quadratic() {
  if (add_fit("quadratic", view_(), signal())) emit fitted();
}

void AnalysisPanel::sine() {
  if (add_fit("sine", view_(), signal())) emit fitted();
}

void AnalysisPanel::line() {
  if (add_fit("line", view_(), signal())) emit fitted();
}

void AnalysisPanel::exponential() {
  if (add_fit("exponential", view_(), signal())) emit fitted();
}

// Each branch returns false before the end when its fit gives nothing, so a failure changes only
// the text: curves already drawn stay, and fits_ and shown_ keep the same length. fitted() is left
// to the callers, so a reopened session does not emit it for each fit.
bool AnalysisPanel::add_fit(const std::string& fit, const AnalysisView& view, int signal) {
  const auto a = analysed_series(view, signal, setup_);
  Graph::Trace trace;
  QString text;
  if (fit == "line") {
    const auto line = a ? fit_line(a->series.x, a->series.y) : std::nullopt;
    if (!line) {
      show(tr("A line needs two or more points at different places."));
      return false;
    }
    // The ends are searched for because x is not sorted in the XY graph: x values 4, 1, 3 draw the
    // line from 1 to 4, not from 4 to 3.
    const auto [lo, hi] = std::minmax_element(a->series.x.begin(), a->series.x.end());
    fitted_line_ = line;
    trace = {tr("line fit"), 0, 0, fit_axis(view), {{*lo, line->value(*lo)}, {*hi, line->value(*hi)}}, true};
    text = tr("%1: slope %2, intercept %3, R\u00b2 = %4")
               .arg(a->what, number(line->slope, 4), number(line->intercept, 4), number(line->r2, 5));
  } else if (fit == "exponential") {
    const auto exponential = a ? fit_exponential(a->series.x, a->series.y) : std::nullopt;
    if (!exponential) {
      show(tr("No exponential fits these samples."));
      return false;
    }
    fitted_exponential_ = exponential;
    trace = {tr("exponential fit"), 0, 0, fit_axis(view),
             curve_of(*exponential, a->series.x.front(), a->series.x.back()), true};
    text = tr("%1: time constant %2 s, towards %3, R\u00b2 = %4")
               .arg(a->what, number(exponential->tau, 4), number(exponential->asymptote, 4), number(exponential->r2, 5));
  } else if (fit == "quadratic") {
    const auto quadratic = a ? fit_quadratic(a->series.x, a->series.y) : std::nullopt;
    if (!quadratic) {
      show(tr("A quadratic needs three or more points at different places."));
      return false;
    }
    const auto [lo, hi] = std::minmax_element(a->series.x.begin(), a->series.x.end());
    fitted_quadratic_ = quadratic;
    trace = {tr("quadratic fit"), 0, 0, fit_axis(view), curve_of(*quadratic, *lo, *hi), true};
    text = tr("%1: y = a x\u00b2 + b x + c with a = %2, b = %3, c = %4, R\u00b2 = %5")
               .arg(a->what, number(quadratic->a, 4), number(quadratic->b, 4), number(quadratic->c, 4),
                    number(quadratic->r2, 5));
  } else if (fit == "sine") {
    // Not tried in the XY graph, since a frequency in Hz and a period in s need x to be time. On a
    // time graph the samples are in order, so the first and last x are the curve's ends.
    const auto sine = a && !view.xy ? fit_sine(a->series.x, a->series.y) : std::nullopt;
    if (!sine) {
      show(view.xy ? tr("A sine is fitted on a time graph.") : tr("No sine fits these samples."));
      return false;
    }
    fitted_sine_ = sine;
    trace = {tr("sine fit"), 0, 0, fit_axis(view), curve_of(*sine, a->series.x.front(), a->series.x.back()), true};
    text = tr("%1: frequency %2 Hz (period %3 s), amplitude %4, phase %5 rad, offset %6, R\u00b2 = %7")
               .arg(a->what, number(sine->frequency, 5), number(sine->period(), 5), number(sine->amplitude, 5),
                    number(sine->phase, 4), number(sine->offset, 5), number(sine->r2, 5));
  } else {
    return false;  // a fit this recorder does not make
  }
  // The two lists are parallel: entry i of shown_ describes curve i of fits_. It holds no
  // coefficients, only what show_fits() needs to work the fit out again; the x signal is set only
  // for an XY graph.
  fits_.push_back(std::move(trace));
  shown_.push_back({fit, view.run_index, signal, view.xy ? std::optional<int>(view.x_signal) : std::nullopt, view.range});
  show(text);
  return true;
}

// Clears first, since add_fit() appends. For that reason shown must not be the panel's own
// shown_fits(), which would be emptied before the loop reads it. No signal is emitted, so the
// caller has to see to the redraw.
void AnalysisPanel::show_fits(const std::vector<ShownFit>& shown, const std::vector<const Run*>& runs) {
  clear_fits();
  for (const ShownFit& f : shown) {
    if (f.run >= runs.size()) continue;
    const AnalysisView view{runs[f.run], f.run, f.against.has_value(), f.against.value_or(0), f.signal, f.range};
    add_fit(f.fit, view, f.signal);
  }
}

void AnalysisPanel::slope_at(double x) {
  AnalysisView view = view_();
  view.range.reset();  // the point's own neighbours, wherever the range is
  const auto a = analysed_series(view, signal(), setup_);
  // Samples either side: more for a dense run, so that the noise of single
  // counts does not decide the slope.
  const std::size_t half = a ? std::max<std::size_t>(2, a->series.x.size() / 100) : 2;
  // Half the window is a hundredth of the samples but at least 2: 150 samples give 1, raised to 2,
  // and 5000 give 50 on each side.
  const auto tangent = a ? tangent_at(a->series.x, a->series.y, x, half) : std::nullopt;
  if (!tangent) {
    show(tr("No slope there: the samples around it are too few or not at different places."));
    return;
  }
  tangent_ = tangent;
  const auto [lo, hi] = std::minmax_element(a->series.x.begin(), a->series.x.end());
  // The line reaches 15 % of the run's x extent to either side of the sample: with x from 0 to 10
  // and the tangent at 4, it is drawn from 2.5 to 5.5.
  const double reach = (*hi - *lo) * 0.15;
  marks_.push_back({tr("tangent"), 0, 0, fit_axis(view),
                   {{tangent->x - reach, tangent->value(tangent->x - reach)},
                    {tangent->x + reach, tangent->value(tangent->x + reach)}},
                   true});
  const QString unit = unit_text(shown_as(setup_, signal()));
  const QString per = view.xy ? unit_text(shown_as(setup_, view.x_signal)) : tr("s");
  show(view.xy ? tr("%1: slope at x = %2: %3 %4 per %5 (y = %6)")
                     .arg(a->what, number(tangent->x, 5), number(tangent->slope, 5), unit, per,
                          number(tangent->y, 5))
               : tr("%1: slope at t = %2 s: %3 %4/s (value %5)")
                     .arg(a->what, number(tangent->x, 5), number(tangent->slope, 5), unit, number(tangent->y, 5)));
  emit fitted();
}

void AnalysisPanel::area() {
  const AnalysisView view = view_();
  const auto a = analysed_series(view, signal(), setup_);
  const auto found = a ? area_under(a->series.x, a->series.y) : std::nullopt;
  if (!found) {
    show(tr("An area needs two or more samples in the range."));
    return;
  }
  area_ = found;
  // One area is shaded at a time. The former outline is dropped only after the check above, so an
  // area that cannot be found leaves it as it was.
  shading_.clear();
  for (std::size_t i = 0; i < a->series.x.size(); ++i) shading_.push_back({a->series.x[i], a->series.y[i]});
  shading_axis_ = fit_axis(view);
  const QString unit = unit_text(shown_as(setup_, signal()));
  const QString per = view.xy ? unit_text(shown_as(setup_, view.x_signal)) : tr("s");
  // The unit is the product of both axes' units, as volts over seconds give V × s. The limits
  // named are the first and last sample's x, in the XY graph not necessarily the lowest and
  // highest.
  show(tr("%1: area from %2 to %3: %4 %5 \u00d7 %6")
           .arg(a->what, number(a->series.x.front(), 5), number(a->series.x.back(), 5), number(*found, 5), unit, per));
  emit fitted();
}

}  // namespace korva::recorder
