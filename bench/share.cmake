# Programs sharing one board: the cost of taking and giving the bus for each
# operation, next to an operation's own time, and three programs scanning the
# virtual board at full speed against one alone.
add_executable(bench_share ${CMAKE_CURRENT_LIST_DIR}/share_bench.cpp)
target_link_libraries(bench_share PRIVATE benchmark::benchmark korva_sim_io Korva_i2c korva_sim
  korva_io_headers korva_i2c_headers korva_bus_operation korva_warnings)
korva_run_path(bench_share korva_sim_io Korva_i2c korva_sim)

# The same bounds on a parallel port (the hardware libio.so against the tests'
# fake ppdev node, tests/faults/fake_ppdev.cpp, with the virtual board plugged
# in) and on an I2C adapter (its bus on a file standing in for the node).
add_executable(bench_share_port ${CMAKE_CURRENT_LIST_DIR}/share_port_bench.cpp
  ${PROJECT_SOURCE_DIR}/tests/faults/fake_ppdev.cpp)
target_link_libraries(bench_share_port PRIVATE benchmark::benchmark korva_io_testing korva_sim korva_buslock
  korva_io_headers korva_i2c_headers korva_warnings ${CMAKE_DL_LIBS} rt)
set_target_properties(bench_share_port PROPERTIES ENABLE_EXPORTS ON)
