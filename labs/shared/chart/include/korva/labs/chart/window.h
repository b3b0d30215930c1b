// The window the three light trend charts share (light_chart, light_chart_copy,
// light_chart_ring): the light meter's reading as a number and as a bar over the
// top of the light scale (200 to 255), beside a line chart of the last ten
// readings, and the start/stop button.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "korva/forms/chart.h"
#include "korva/forms/command_button.h"
#include "korva/forms/progress_bar.h"
#include "korva/forms/text_box.h"
#include "korva/forms/timer.h"
#include "korva/labs/lab_form.h"

namespace korva::labs {

// What a chart program's load handler sets up, before its window first shows: one
// line of ten points (one column of ten rows), a two-dimensional line chart, no
// category labels, a blank value-axis title, no second value axis, and a fixed
// value scale up to 255 with `minimum` and `major_divisions`. The rest is what
// light_chart_ring adds; left at their defaults they keep the chart's own look.
struct ChartSettings {
  double minimum;                                  // of the value axis
  std::int16_t major_divisions;                    // of the value axis
  bool show_markers = false;                       // a dot on every point
  std::optional<float> line_width = std::nullopt;  // of the line, in points
  bool category_grid = true;                       // the category axis's grid lines
};

// Sets `chart` up as `settings` says.
void apply_chart_settings(forms::Chart& chart, const ChartSettings& settings);

// Where the start/stop button sits: light_chart_copy moves it left to make room
// for its "Copy" button.
inline constexpr forms::Place kCommand1Place{4320, 4920, 975, 375};

// What differs between the three windows: the caption and the start button's place.
struct ChartWindowDesign {
  QString caption;
  forms::Place command1 = kCommand1Place;
};

class ChartWindow : public LabForm {
 public:
  ChartWindow(const char* program, const ChartWindowDesign& design);

 private:
  const forms::Place command1_place_;  // set before the controls are made

 public:
  forms::Timer Timer1{*this, {.name = "Timer1", .interval = 100}};
  forms::CommandButton Command1{*this, {.name = "Command1", .caption = "&Start",
                                        .place = command1_place_, .tab = 0}};
  forms::Chart MSChart1{*this, {.name = "MSChart1", .place = {1200, 120, 7095, 4935}, .tab = 1}};
  forms::TextBox Text1{*this, {.name = "Text1", .text = "", .place = {840, 4800, 735, 375},
                               .tab = 2}};
  forms::ProgressBar ProgressBar1{*this, {.name = "ProgressBar1", .place = {840, 480, 375, 4215},
                                          .tab = 3, .min = 200, .max = 255,
                                          .orientation = forms::Orientation::Vertical,
                                          .fill = forms::FillStyle::Continuous}};

 protected:
  // Reads the light once and shows the count in Text1 and on the bar; returns it.
  std::int16_t show_light();

 private:
  void start_or_stop();  // Command1 click
};

}  // namespace korva::labs
