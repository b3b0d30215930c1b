# The virtual board's speed: one port access, the driver's read wait, a channel
# scan through the driver, and the driver's own share of the scan.
add_executable(bench_sim ${CMAKE_CURRENT_LIST_DIR}/sim_bench.cpp)
target_link_libraries(bench_sim PRIVATE benchmark::benchmark korva_sim_io Korva_i2c korva_sim
  korva_io_headers korva_warnings)
korva_run_path(bench_sim korva_sim_io Korva_i2c korva_sim)
