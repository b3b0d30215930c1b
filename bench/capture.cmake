# The capture library: on the virtual board beside a reading per call of the
# board control (korvactl watch --interval 0), and on a port that costs nothing,
# beside the driver's own calls for the same bytes.
add_executable(bench_capture ${CMAKE_CURRENT_LIST_DIR}/capture_bench.cpp)
target_link_libraries(bench_capture PRIVATE benchmark::benchmark korva_sim_io korva_capture korva_sim
  korva_i2c_headers korva_warnings)
korva_run_path(bench_capture korva_sim_io korva_capture korva_sim korva_automation)
target_compile_definitions(bench_capture PRIVATE
  KORVA_KORVASIM="$<TARGET_FILE:korvasim>" KORVA_KORVACTL="$<TARGET_FILE:korvactl>")
add_dependencies(bench_capture Korva_i2c korvasim korvactl)

add_library(bench_zero_cost_io SHARED ${CMAKE_CURRENT_LIST_DIR}/zero_cost_io.cpp)
set_target_properties(bench_zero_cost_io PROPERTIES OUTPUT_NAME io
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/zero_cost)
add_executable(bench_capture_overhead ${CMAKE_CURRENT_LIST_DIR}/capture_bench.cpp)
target_compile_definitions(bench_capture_overhead PRIVATE KORVA_ZERO_COST_PORT)
target_link_libraries(bench_capture_overhead PRIVATE benchmark::benchmark bench_zero_cost_io korva_capture
  Korva_i2c korva_sim korva_warnings)
target_link_options(bench_capture_overhead PRIVATE -Wl,--no-as-needed)
korva_run_path(bench_capture_overhead bench_zero_cost_io korva_capture Korva_i2c korva_sim korva_automation)
