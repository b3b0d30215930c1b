# A channel read from Python (korvalab.Board) against the same read from C++
# through the control, in one process on one virtual board.
# The module is built with KORVA_BUILD_PYTHON, in a build without the sanitizers.
if(KORVA_BUILD_PYTHON AND NOT KORVA_SANITIZE AND NOT KORVA_FUZZ)
  find_package(Python3 REQUIRED COMPONENTS Interpreter Development.Embed)
  find_package(pybind11 REQUIRED CONFIG)
  add_executable(bench_python ${CMAKE_CURRENT_LIST_DIR}/python_bench.cpp)
  target_link_libraries(bench_python PRIVATE benchmark::benchmark pybind11::embed korva_automation
    korvalab_members korva_sim korva_sim_io korva_warnings)
  # libio.so must be loaded before the driver is, though nothing here calls it.
  target_link_options(bench_python PRIVATE -Wl,--no-as-needed)
  target_compile_definitions(bench_python PRIVATE
    KORVA_CONTROL_LIBRARY="$<TARGET_FILE:Korvalab>"
    KORVA_PYTHON_PACKAGE_PARENT="${PROJECT_BINARY_DIR}/python")
  add_dependencies(bench_python Korvalab Korva_i2c korvalab_python)

  # The same over the recording stand-in driver of the control's tests.
  if(KORVA_BUILD_TESTS)
    add_executable(bench_python_layer ${CMAKE_CURRENT_LIST_DIR}/python_bench.cpp)
    target_link_libraries(bench_python_layer PRIVATE benchmark::benchmark pybind11::embed korva_automation
      korvalab_members korva_fake_driver korva_sim korva_warnings)
    # The stand-in driver finds its state in this program.
    set_target_properties(bench_python_layer PROPERTIES ENABLE_EXPORTS ON)
    target_compile_definitions(bench_python_layer PRIVATE KORVA_PYTHON_LAYER_ONLY
      KORVA_SOLO_CONTROL="$<TARGET_FILE:Korvalab_solo>"
      KORVA_PYTHON_PACKAGE_PARENT="${PROJECT_BINARY_DIR}/python")
    add_dependencies(bench_python_layer Korvalab_solo korvalab_python)
  endif()
endif()
