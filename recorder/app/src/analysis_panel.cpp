#include "analysis_panel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <algorithm>

#include "display.h"

namespace korva::recorder {

namespace {

// The x and y of the analysed run and signal over the selected range, as the
// graph shows them.
struct Analysed {
  Series series;
  QString what;
};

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
  a.what = QString::fromStdString(run->name()) + ": " + signal_text(signal);
  return a;
}

}  // namespace

AnalysisPanel::AnalysisPanel(const Setup& setup, std::function<AnalysisView()> view, QWidget* parent)
    : QGroupBox(tr("Analysis of the selected run (drag on the graph to choose a range)"), parent),
      setup_(setup),
      view_(std::move(view)) {
  auto* row = new QHBoxLayout(this);
  analysed_ = new QComboBox;
  analysed_->setObjectName("analysed");
  fill_signals(analysed_, kSignalCount);
  analysed_->setCurrentIndex(3);
  row->addWidget(new QLabel(tr("Of")));
  row->addWidget(analysed_);
  auto* stats = new QPushButton(tr("Statistics"));
  auto* line = new QPushButton(tr("Fit a line"));
  auto* exponential = new QPushButton(tr("Fit an exponential"));
  row->addWidget(stats);
  row->addWidget(line);
  row->addWidget(exponential);
  results_ = new QLabel;
  results_->setObjectName("results");
  results_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  results_->setWordWrap(true);
  results_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // a long result never widens the window
  row->addWidget(results_, 1);
  connect(stats, &QPushButton::clicked, this, &AnalysisPanel::statistics);
  connect(line, &QPushButton::clicked, this, &AnalysisPanel::line);
  connect(exponential, &QPushButton::clicked, this, &AnalysisPanel::exponential);
}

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
  const auto s = a ? recorder::statistics(a->series.y) : std::nullopt;
  if (!s) {
    show(tr("No samples of that signal in the range."));
    return;
  }
  show(tr("%1: n = %2, min %3, max %4, mean %5, standard deviation %6")
           .arg(a->what)
           .arg(s->n)
           .arg(number(s->min, 6), number(s->max, 6), number(s->mean, 6), number(s->stddev, 4)));
}

void AnalysisPanel::line() {
  if (add_fit("line", view_(), signal())) emit fitted();
}

void AnalysisPanel::exponential() {
  if (add_fit("exponential", view_(), signal())) emit fitted();
}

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
    const auto [lo, hi] = std::minmax_element(a->series.x.begin(), a->series.x.end());
    fitted_line_ = line;
    trace = {tr("line fit"), 0, 0, fit_axis(view), {{*lo, line->value(*lo)}, {*hi, line->value(*hi)}}, true};
    text = tr("%1: slope %2, intercept %3, R\u00b2 = %4")
               .arg(a->what, number(line->slope, 6), number(line->intercept, 6), number(line->r2, 5));
  } else if (fit == "exponential") {
    const auto exponential = a ? fit_exponential(a->series.x, a->series.y) : std::nullopt;
    if (!exponential) {
      show(tr("No exponential fits these samples."));
      return false;
    }
    std::vector<Point> curve;
    const double x0 = a->series.x.front(), x1 = a->series.x.back();
    for (int k = 0; k <= 200; ++k) {
      const double x = x0 + (x1 - x0) * k / 200;
      curve.push_back({x, exponential->value(x)});
    }
    fitted_exponential_ = exponential;
    trace = {tr("exponential fit"), 0, 0, fit_axis(view), std::move(curve), true};
    text = tr("%1: time constant %2 s, towards %3, R\u00b2 = %4")
               .arg(a->what, number(exponential->tau, 5), number(exponential->asymptote, 5), number(exponential->r2, 5));
  } else {
    return false;  // a fit this recorder does not make
  }
  fits_.push_back(std::move(trace));
  shown_.push_back({fit, view.run_index, signal, view.xy ? std::optional<int>(view.x_signal) : std::nullopt, view.range});
  show(text);
  return true;
}

void AnalysisPanel::show_fits(const std::vector<ShownFit>& shown, const std::vector<const Run*>& runs) {
  clear_fits();
  for (const ShownFit& f : shown) {
    if (f.run >= runs.size()) continue;
    const AnalysisView view{runs[f.run], f.run, f.against.has_value(), f.against.value_or(0), f.signal, f.range};
    add_fit(f.fit, view, f.signal);
  }
}

}  // namespace korva::recorder
