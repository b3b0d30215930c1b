# The lab programs: the one list that the build (labs/), the launcher korvalab
# (tools/) and the desktop entries (packaging/) take them from.
# With the names a menu shows.
# Items: "program|name|what a student does with it".
set(KORVA_LAB_PROGRAMS
  "board_test|Korvalab Board Test|Read the temperature, light, resistance and voltage inputs at a click"
  "volt_reader|Korvalab Volt Reader|Log the voltage input in volts at each click"
  "volt_logger|Korvalab Volt Logger|Log the voltage input in volts once a minute"
  "ohm_reader|Korvalab Ohm Reader|List the resistance input converted to ohms"
  "light_meter|Korvalab Light Meter|Show the light input live, as a number and a bar"
  "light_chart|Korvalab Light Chart|Chart the last ten light readings"
  "light_chart_copy|Korvalab Light Chart (Copy)|Chart the last ten light readings and copy the chart to the clipboard"
  "light_chart_ring|Korvalab Light Chart (Ring)|Chart the last ten light readings, kept in a ring"
  "temp_monitor|Korvalab Temperature Monitor|Log the temperature at a typed interval"
  "temp_logger|Korvalab Temperature Logger|Log the temperature and save the log to DataLog.txt in your home folder"
  "temp_logger_files|Korvalab Temperature Logger (Files)|Log the temperature and save the log to a file you choose"
  "analog_slider|Korvalab Analog Out Slider|Drive the first analog output from a slider"
  "analog_switch|Korvalab Analog Out Switch|Switch the first analog output between 0 and 5 V"
  "recorder|Korvalab Recorder|Record, graph and analyse the board's inputs: time and XY graphs, a triggered capture, fits, export")
# The programs whose folder is not labs/<program>: the recorder, an experiment
# window of its own design beside the thirteen, lives in recorder/ (its build
# puts the program where the launcher finds the others, labs/<program>/).
set(KORVA_PROGRAMS_OF_THEIR_OWN recorder)
# The programs the launcher opens that are not windows of a lab: no desktop
# entry, a folder of their own (serve/: the board in a browser; share/: the
# board and its runs shared with the class over an MQTT broker).
set(KORVA_SERVER_PROGRAMS
  "serve|Korvalab in the Browser|Show the board live in the browsers of the room: the inputs, a graph, a recording, the outputs"
  "share|Korvalab Class Share|Share the board live and its runs with the class through the class's MQTT broker")
set(KORVA_LAB_PROGRAM_NAMES)
foreach(item IN LISTS KORVA_LAB_PROGRAMS)
  string(REPLACE "|" ";" fields "${item}")
  list(GET fields 0 program)
  list(APPEND KORVA_LAB_PROGRAM_NAMES ${program})
endforeach()

