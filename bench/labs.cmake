# Lab program benchmarks (Qt parts only): one log append at a short log and at a
# log near the text box's capacity; with the test support, one light_meter tick on
# the virtual board.
if(NOT KORVA_BUILD_GUI)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(labs_bench ${CMAKE_CURRENT_LIST_DIR}/labs_bench.cpp)
target_link_libraries(labs_bench PRIVATE korva_labs benchmark::benchmark Qt6::Widgets korva_warnings)
if(KORVA_BUILD_TESTS)
  target_link_libraries(labs_bench PRIVATE light_meter_form korva_testing korva_sim korva_sim_io)
  target_compile_definitions(labs_bench PRIVATE KORVA_BENCH_LIGHT_METER=1)
  # The driver binds to the virtual board's libio.so, which nothing here calls itself.
  target_link_options(labs_bench PRIVATE -Wl,--no-as-needed)
  add_dependencies(labs_bench Korvalab Korva_i2c)
endif()
