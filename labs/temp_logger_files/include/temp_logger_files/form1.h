// temp_logger_files: the temperature log with a second frame in which the user
// picks a drive, a folder and a file name, and saves the log there.
#pragma once

#include <QString>

#include "korva/forms/command_button.h"
#include "korva/forms/file_lists.h"
#include "korva/forms/frame.h"
#include "korva/forms/label.h"
#include "korva/forms/progress_bar.h"
#include "korva/forms/text_box.h"
#include "korva/forms/timer.h"
#include "korva/labs/lab_form.h"
#include "korva/labs/temperature/sampling.h"

namespace korva::labs::temp_logger_files {

using namespace korva::forms;

// The file a save writes: the folder, a separator unless the folder already ends
// in one (the root "/"), then the name as typed ("" names the folder itself,
// "logs/a.txt" a file in a subfolder).
QString save_path(const QString& folder, const QString& name);

class Form1 : public LabForm {
 public:
  static constexpr char kProgram[] = "temp_logger_files";
  Form1();

  Frame Frame1{*this, {.name = "Frame1", .caption = "Temperature Data",
                       .place = {120, 120, 3135, 4935}, .tab = 7}};
  CommandButton Command1{Frame1, {.name = "Command1", .caption = "Start Timer",
                                  .place = {1080, 3720, 1215, 495}, .tab = 10}};
  TextBox Text1{Frame1, {.name = "Text1", .place = {600, 360, 2415, 3255}, .tab = 9,
                         .multi_line = true, .scroll_bars = ScrollBars::Both}};
  Timer Timer1{Frame1, {.name = "Timer1", .interval = 1000, .enabled = false}};
  TextBox Text2{Frame1, {.name = "Text2", .text = "1", .place = {1320, 4440, 1695, 315}, .tab = 8}};
  ProgressBar ProgressBar1{Frame1, {.name = "ProgressBar1", .place = {120, 360, 375, 4455},
                                    .tab = 11, .min = 0, .max = 255,
                                    .orientation = Orientation::Vertical,
                                    .fill = FillStyle::Continuous}};
  Label Label1{Frame1, {.name = "Label1", .caption = "Interval  (sec)",
                        .place = {600, 4320, 555, 450}, .tab = 12,
                        .alignment = Alignment::Center}};

  Frame Frame2{*this, {.name = "Frame2", .caption = "Save File",
                       .place = {3360, 120, 3135, 4935}, .tab = 0}};
  DriveList Drive1{Frame2, {.name = "Drive1", .place = {120, 360, 2895, 330}, .tab = 4}};
  DirList Dir1{Frame2, {.name = "Dir1", .place = {120, 840, 2895, 1530}, .tab = 5}};
  FileList File1{Frame2, {.name = "File1", .place = {120, 2520, 2895, 1140}, .tab = 3}};
  Label Label2{Frame2, {.name = "Label2", .caption = "Filename",
                        .place = {120, 3720, 630, 210}, .tab = 6, .auto_size = true}};
  TextBox Text3{Frame2, {.name = "Text3", .place = {840, 3720, 2175, 315}, .tab = 1}};
  CommandButton Command2{Frame2, {.name = "Command2", .caption = "Save File",
                                  .place = {960, 4200, 1215, 495}, .tab = 2}};

 private:
  void follow_drive();
  void follow_folder();

  TemperatureSampler sampler_{{*this, Timer1, Command1, Text2, Text1, ProgressBar1,
                               {.start = "Start Timer", .stop = "Stop Timer"}}};
};

}  // namespace korva::labs::temp_logger_files
