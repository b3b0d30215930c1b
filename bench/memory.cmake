# The lab programs' memory over 10,000 ticks each on the virtual board (heap and
# resident size after 1,000 and after 10,000 ticks). Needs the Qt parts and the
# test support.
if(NOT KORVA_BUILD_GUI OR NOT KORVA_BUILD_TESTS)
  return()
endif()
set(korva_memory_libs)
foreach(program IN ITEMS light_meter light_chart light_chart_copy light_chart_ring
                         temp_monitor temp_logger temp_logger_files volt_logger)
  list(APPEND korva_memory_libs ${program}_form)
endforeach()
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
add_executable(bench_lab_memory ${CMAKE_CURRENT_LIST_DIR}/lab_memory_bench.cpp)
target_link_libraries(bench_lab_memory PRIVATE ${korva_memory_libs} korva_testing korva_sim korva_sim_io
  benchmark::benchmark Qt6::Widgets Qt6::Test korva_warnings)
# The driver binds to the virtual board's libio.so, which nothing here calls itself.
target_link_options(bench_lab_memory PRIVATE -Wl,--no-as-needed)
add_dependencies(bench_lab_memory Korvalab Korva_i2c)
