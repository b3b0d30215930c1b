# A channel scan through the I2C build of the driver, on the tests' adapter that
# makes each transfer bit by bit on the virtual board (built with the tests).
if(TARGET korva_i2cdev_fake)
  add_executable(bench_i2cdev ${CMAKE_CURRENT_LIST_DIR}/i2cdev_bench.cpp)
  target_link_libraries(bench_i2cdev PRIVATE benchmark::benchmark korva_i2cdev_fake Korva_i2c_i2cdev korva_sim
    korva_warnings)
  target_include_directories(bench_i2cdev PRIVATE ${PROJECT_SOURCE_DIR}/driver/include)
endif()
