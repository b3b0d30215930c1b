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

# The ThreadSanitizer build (clang only, scripts/ci-tsan.sh). Its run-time is
# linked into each program (the shared one does not start on this toolchain),
# so a library's calls into it are left for the program to satisfy: the
# --no-undefined of the libraries is undone at the end of their link line.
if(KORVA_TSAN)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KORVA_TSAN needs clang: configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  set(CMAKE_CXX_CREATE_SHARED_LIBRARY "${CMAKE_CXX_CREATE_SHARED_LIBRARY} -Wl,-z,undefs")
  set(CMAKE_C_CREATE_SHARED_LIBRARY "${CMAKE_C_CREATE_SHARED_LIBRARY} -Wl,-z,undefs")
endif()

# Libraries and programs land in one folder per layer in the build tree; installed
# binaries find their libraries through RUNPATH (not RPATH, so LD_LIBRARY_PATH wins:
# that is how the virtual board's libio.so is put first).
add_link_options(-Wl,--enable-new-dtags)
set(CMAKE_INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}/korvalab;$ORIGIN")
set(KORVA_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/korvalab)
# The lab programs live in the package's own folder, not on the command path: the
# launcher korvalab (in bin/) opens them.
set(KORVA_INSTALL_LABSDIR ${KORVA_INSTALL_LIBDIR}/labs)

# korva_install(TARGET DESTINATION DIR [COMPONENT NAME])
# Installs a library or program of ours; the installed copy's RUNPATH is the
# target's INSTALL_RPATH exactly. CMake's own install rule rewrites RUNPATH in
# place and makes room for that in the build tree's string with trailing ':'
# separators, and the loader reads each empty entry as the current folder: a
# libstdc++.so.6 left wherever a program is started from would be loaded. Here
# the room comes from the installed entries themselves, appended to the build
# tree's RUNPATH (they are relative to $ORIGIN, so harmless there), and the
# installed copy is given its RUNPATH at install time.
function(korva_install target)
  cmake_parse_arguments(ARG "" "DESTINATION;COMPONENT" "" ${ARGN})
  set(component)
  if(ARG_COMPONENT)
    set(component COMPONENT ${ARG_COMPONENT})
  endif()
  get_target_property(runpath ${target} INSTALL_RPATH)
  if(NOT runpath)
    set(runpath "")
  endif()
  set_property(TARGET ${target} APPEND PROPERTY BUILD_RPATH ${runpath})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION ${ARG_DESTINATION} ${component})
  else()
    install(FILES $<TARGET_FILE:${target}> DESTINATION ${ARG_DESTINATION} ${component})
    get_target_property(soversion ${target} SOVERSION)
    if(soversion)  # the SONAME link and the link-time name beside the file
      install(FILES $<TARGET_SONAME_FILE:${target}> $<TARGET_LINKER_FILE:${target}> DESTINATION ${ARG_DESTINATION}
              ${component})
    endif()
  endif()
  string(JOIN ":" runpath_text ${runpath})
  string(REPLACE "$" "\\$" runpath_text "${runpath_text}")
  if(IS_ABSOLUTE "${ARG_DESTINATION}")
    set(folder "\$ENV{DESTDIR}${ARG_DESTINATION}")
  else()
    set(folder "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ARG_DESTINATION}")
  endif()
  install(CODE "
    set(korva_file \"${folder}/$<TARGET_FILE_NAME:${target}>\")
    file(READ_ELF \"\${korva_file}\" RUNPATH korva_old)
    string(REPLACE \";\" \":\" korva_old \"\${korva_old}\")
    if(\"${runpath_text}\" STREQUAL \"\")
      if(korva_old)
        file(RPATH_REMOVE FILE \"\${korva_file}\")
      endif()
    else()
      file(RPATH_CHANGE FILE \"\${korva_file}\" OLD_RPATH \"\${korva_old}\" NEW_RPATH \"${runpath_text}\")
    endif()
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${korva_file}\" COMMAND_ERROR_IS_FATAL ANY)
    endif()" ${component})
endfunction()

# korva_run_path(TARGET LIBRARY...)
# The program's run-time path in the build tree: the folders of these libraries,
# in this order, instead of the path CMake computes. For a program that links a
# stand-in (the virtual board's libio.so, the tests' libkorva_i2cdev.so) as well as
# a library whose own link names the real library of the same file name: CMake
# cannot order the two folders against each other, and warns. Here the stand-in's
# folder comes first and the real library's is not on the path at all.
function(korva_run_path target)
  set(options)
  foreach(library IN LISTS ARGN)
    list(APPEND options "LINKER:-rpath,$<TARGET_FILE_DIR:${library}>")
  endforeach()
  set_target_properties(${target} PROPERTIES SKIP_BUILD_RPATH ON)
  target_link_options(${target} PRIVATE ${options})
endfunction()

# The world outside a test: what a machine with the package installed, a lab's
# board setting, a user who registered the control and a launcher's run show a
# test that makes no world of its own (testing/CMakeLists.txt writes it). The
# tests that run programs from scripts and the Python tests run in it, so that
# one that looks outside its own world fails on every machine, not only on such
# a one.
set(KORVA_OUTSIDE_WORLD ${PROJECT_BINARY_DIR}/testing/outside)
# The user's runtime folder of a test that makes no private one (a session's
# /run/user/UID, 0700): Qt puts its own there instead of making
# $TMPDIR/runtime-USER, which would outlast the run.
set(KORVA_TEST_RUNTIME_DIR ${PROJECT_BINARY_DIR}/testing/runtime)
file(MAKE_DIRECTORY ${KORVA_TEST_RUNTIME_DIR})
file(CHMOD ${KORVA_TEST_RUNTIME_DIR} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(KORVA_OUTSIDE_ENVIRONMENT
  XDG_RUNTIME_DIR=${KORVA_TEST_RUNTIME_DIR}
  XDG_DATA_DIRS=${KORVA_OUTSIDE_WORLD}/machine-data:/usr/local/share:/usr/share
  XDG_DATA_HOME=${KORVA_OUTSIDE_WORLD}/user-data
  XDG_CONFIG_DIRS=${KORVA_OUTSIDE_WORLD}/machine-config:/etc/xdg
  XDG_CONFIG_HOME=${KORVA_OUTSIDE_WORLD}/user-config
  KORVALAB_RECORDS=${KORVA_OUTSIDE_WORLD}/launcher-records
  KORVALAB_BOARD=hardware)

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
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen ENVIRONMENT_MODIFICATION XDG_RUNTIME_DIR=set:${KORVA_TEST_RUNTIME_DIR}
    TIMEOUT 300)
endfunction()

# korva_add_qt_gtest(NAME SOURCES ... [LIBS ...])
# A GoogleTest executable for widget tests: its main makes a QApplication (offscreen
# platform under CTest, the runtime folder KORVA_TEST_RUNTIME_DIR unless the
# caller has one) before the tests run; QTest drives the real widgets.
function(korva_add_qt_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/testing/qt_gtest_main.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest Qt6::Widgets Qt6::Test korva_warnings)
  target_compile_definitions(${name} PRIVATE KORVA_TEST_RUNTIME_DIR="${KORVA_TEST_RUNTIME_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 300)
endfunction()
