# The chart control's share of a light chart's tick, and of a repaint (Qt parts only).
if(KORVA_BUILD_GUI)
  add_executable(bench_chart ${CMAKE_CURRENT_LIST_DIR}/chart_bench.cpp)
  target_link_libraries(bench_chart PRIVATE benchmark::benchmark korva_chart korva_automation korva_warnings)
endif()
