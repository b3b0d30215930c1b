# Shared build rules: warnings, sanitizers, the test helper.

add_library(korva_warnings INTERFACE)
target_compile_options(korva_warnings INTERFACE -Wall -Wextra)

if(KORVA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz build (clang only): everything carries libFuzzer's coverage and the ASan
# and UBSan checks. The ASan run-time is the shared one, so that the libraries
# linked with --no-undefined find its symbols; programs find it through RUNPATH.
if(KORVA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KORVA_FUZZ needs clang: configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
                  OUTPUT_VARIABLE korva_asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(korva_asan_runtime_dir ${korva_asan_runtime} DIRECTORY)
  # The run-time is named first so that it comes first in every program's library list.
  add_link_options(${korva_asan_runtime} -fsanitize=address,undefined -shared-libasan
                   -Wl,-rpath,${korva_asan_runtime_dir})
endif()

# Libraries and programs land in one folder per layer in the build tree; installed
# binaries find their libraries through RUNPATH (not RPATH, so LD_LIBRARY_PATH wins:
# that is how the virtual board's libio.so is put first).
add_link_options(-Wl,--enable-new-dtags)
set(CMAKE_INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}/korvalab;$ORIGIN")
set(KORVA_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/korvalab)

# korva_add_gtest(NAME SOURCES ... [LIBS ...])
# One GoogleTest executable; each test case becomes its own CTest test, so cases run
# in parallel under `ctest -j` and each gets a fresh process.
include(GoogleTest)
function(korva_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main korva_warnings)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 300)
endfunction()

# korva_add_qt_gtest(NAME SOURCES ... [LIBS ...])
# A GoogleTest executable for widget tests: its main makes a QApplication (offscreen
# platform under CTest) before the tests run; QTest drives the real widgets.
function(korva_add_qt_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/testing/qt_gtest_main.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest Qt6::Widgets Qt6::Test korva_warnings)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 300)
endfunction()
