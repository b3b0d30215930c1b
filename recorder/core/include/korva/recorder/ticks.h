// An axis's ticks as a class reads them off a projected graph: steps of 1, 2 or 5
// times a power of ten, the axis's range widened to whole steps, and labels as
// the window's locale writes numbers (a decimal comma in German).
#pragma once

#include <QLocale>
#include <QString>
#include <cstddef>

namespace korva::recorder {

struct Ticks {
  double from = 0, to = 1;  // the axis's range: the first and the last tick
  double step = 0.2;        // 1, 2 or 5 times a power of ten
  // How the labels write a value: 'f' with `precision` decimals, or 'e' with
  // `precision` decimals of the mantissa for very small or very large values.
  char format = 'f';
  int precision = 1;

  std::size_t count() const;         // how many ticks from `from` to `to`
  double at(std::size_t i) const;    // the i-th tick's value, a whole multiple of the step
  QString label(double value, const QLocale& locale) const;  // a tick's label
  // A value read off the graph (a readout, a selection's bound): one digit finer
  // than the ticks, so that it tells apart what lies between two of them.
  QString reading(double value, const QLocale& locale) const;
};

// The ticks of an axis showing [low, high], at most `most` steps apart from end
// to end. A range of zero width (a constant signal) is widened around its value,
// one that is not finite becomes 0 to 1.
Ticks nice_ticks(double low, double high, int most = 8);

}  // namespace korva::recorder
