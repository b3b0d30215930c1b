# A channel scan through the I2C build of the driver, on the tests' adapter that
# makes each transfer bit by bit on the virtual board (built with the tests).
if(KORVA_BUILD_TESTS)
  add_executable(bench_i2cdev ${CMAKE_CURRENT_LIST_DIR}/i2cdev_bench.cpp)
  target_link_libraries(bench_i2cdev PRIVATE benchmark::benchmark korva_i2cdev_fake Korva_i2c_i2cdev korva_sim
    korva_i2c_headers korva_warnings)
  korva_run_path(bench_i2cdev korva_i2cdev_fake Korva_i2c_i2cdev korva_sim)
endif()
