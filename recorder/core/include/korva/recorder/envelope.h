// What a graph draws of a long run: at most two points per pixel column.
//
// A run of ten minutes at 1,000 samples a second is 600,000 samples an input; a
// graph 1,000 pixels wide can show 1,000 columns of them. Each column shows the
// lowest and the highest value that fall in it, in the order they came, so a
// spike or a fast wave keeps its height however far the graph is zoomed out, and
// a frame costs one pass over the samples in view instead of a drawing of each.
#pragma once

#include <cstddef>
#include <vector>

#include "korva/recorder/quantity.h"
#include "korva/recorder/run.h"

namespace korva::recorder {

struct Point {
  double x, y;
};

// Column `column` of `run` against time, over the samples whose time lies in
// [from, to], in `columns` pixel columns. Where the samples are fewer than two a
// column, every sample is a point.
std::vector<Point> time_envelope(const Run& run, Column column, const Quantity& quantity, double from, double to,
                                 std::size_t columns);

// The same for every column of the run at once, in one pass over its samples (the
// counts of a sample lie side by side): `quantities` has one entry per column.
std::vector<std::vector<Point>> time_envelopes(const Run& run, const std::vector<Quantity>& quantities, double from,
                                               double to, std::size_t columns);

// Column `y_column` against column `x_column` (an XY graph), every sample, or
// an even pick of at most `most` of them.
std::vector<Point> xy_points(const Run& run, Column x_column, const Quantity& x_quantity, Column y_column,
                             const Quantity& y_quantity, std::size_t most);

}  // namespace korva::recorder
