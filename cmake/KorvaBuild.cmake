# Shared build rules: warnings, sanitizers, the test helper.

add_library(korva_warnings INTERFACE)
target_compile_options(korva_warnings INTERFACE -Wall -Wextra)

if(KORVA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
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
    DISCOVERY_TIMEOUT 60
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
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 300)
endfunction()
