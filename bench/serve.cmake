# korvalab serve (Qt parts only): one frame's work for the browsers (a frame of
# a 1,000 samples/s capture of eight inputs thinned and written as its message),
# and the rules a request is judged by. The figures that need browsers are
# bench/serve_bench.py's.
if(KORVA_BUILD_GUI)
  add_executable(bench_serve ${CMAKE_CURRENT_LIST_DIR}/serve_bench.cpp)
  target_link_libraries(bench_serve PRIVATE benchmark::benchmark korva_serve korva_warnings)
endif()
