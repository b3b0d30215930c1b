# The board control's share of a channel read on the virtual board.
add_executable(bench_control ${CMAKE_CURRENT_LIST_DIR}/control_bench.cpp)
target_link_libraries(bench_control PRIVATE benchmark::benchmark korva_automation korvalab_members
  korva_i2c_headers korva_sim korva_sim_io ${CMAKE_DL_LIBS} korva_warnings)
# libio.so must be loaded before the driver is, though nothing here calls it.
target_link_options(bench_control PRIVATE -Wl,--no-as-needed)
# The driver of the build tree, loaded by name as the control loads it.
set_target_properties(bench_control PROPERTIES BUILD_RPATH "${PROJECT_BINARY_DIR}/driver")
target_compile_definitions(bench_control PRIVATE KORVA_CONTROL_LIBRARY="$<TARGET_FILE:Korvalab>")
add_dependencies(bench_control Korvalab Korva_i2c)

# The control alone, over the recording stand-in driver of the control's tests.
if(KORVA_BUILD_TESTS)
  add_executable(bench_control_layer ${CMAKE_CURRENT_LIST_DIR}/control_bench.cpp)
  target_link_libraries(bench_control_layer PRIVATE benchmark::benchmark korva_automation
    korvalab_members korva_i2c_headers korva_fake_driver korva_sim ${CMAKE_DL_LIBS} korva_warnings)
  # The stand-in driver finds its state in this program.
  set_target_properties(bench_control_layer PROPERTIES ENABLE_EXPORTS ON)
  target_compile_definitions(bench_control_layer PRIVATE KORVA_CONTROL_LAYER_ONLY
    KORVA_SOLO_CONTROL="$<TARGET_FILE:Korvalab_solo>")
  add_dependencies(bench_control_layer Korvalab_solo)
endif()
