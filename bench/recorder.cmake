# The recorder (Qt parts only): its window from nothing to shown, one frame of the
# live graph of eight inputs ten minutes into a run at 1,000 samples a second,
# what a run and a session weigh, a session of 10,000 runs opened, the memory a
# long session or journal takes to read, the window's share of a long save and
# of a long run shared with the class, an hour of eight inputs at 1,000 a
# second fed into the experiment, and the data table over ten million samples.
if(KORVA_BUILD_GUI)
  # QTest waits for the window to be shown; found here, as a build without the
  # tests has not looked for it.
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(bench_recorder ${CMAKE_CURRENT_LIST_DIR}/recorder_bench.cpp)
  target_link_libraries(bench_recorder PRIVATE benchmark::benchmark korva_recorder_window Qt6::Test korva_warnings)
endif()

# A lesson's fits and a calculated column over long runs (the core only).
add_executable(bench_lesson ${CMAKE_CURRENT_LIST_DIR}/lesson_bench.cpp)
target_link_libraries(bench_lesson PRIVATE benchmark::benchmark korva_recorder_core korva_warnings)
