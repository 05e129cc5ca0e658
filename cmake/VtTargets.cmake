# Shared compile options and the small helpers every folder's CMakeLists.txt uses.

add_library(vt_options INTERFACE)
target_compile_options(vt_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wsuggest-override)
target_compile_definitions(vt_options INTERFACE QT_NO_KEYWORDS)
# The debug information of the linked programs is stored compressed: a test build's programs took
# several gigabytes of disk without it, enough to fill a small build machine.
target_link_options(vt_options INTERFACE -Wl,--compress-debug-sections=zlib -Wl,-z,pack-relative-relocs)
if(VT_WERROR)
  target_compile_options(vt_options INTERFACE -Werror)
endif()
if(VT_SANITIZE)
  target_compile_options(vt_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined)
  target_link_options(vt_options INTERFACE -fsanitize=address,undefined)
endif()

# vt_library(NAME SOURCES ... DEPS ...): one library per source folder. The folder's parent of src/
# is the include root, so code includes "core/date.h", "platform/tables/dbf.h" and so on.
function(vt_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC vt_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# vt_modules_beside(NAME): copies of the program's own modules (printer library, sound player) beside
# the program NAME. A release build opens them only from beside the running program, so its tests
# and benchmarks that print or play need their copies there.
function(vt_modules_beside name)
  foreach(module vt_printer vt_sound_qt)
    if(TARGET ${module})
      add_dependencies(${name} ${module})
      add_custom_command(TARGET ${name} POST_BUILD
                         COMMAND "${CMAKE_COMMAND}" -E copy_if_different "$<TARGET_FILE:${module}>" "$<TARGET_FILE_DIR:${name}>")
    endif()
  endforeach()
endfunction()

# vt_test(NAME SOURCES ... DEPS ... [GUI]): one GoogleTest executable, discovered by CTest.
# GUI tests get a main() that creates the QApplication once, on the offscreen platform.
# The tests' ENVIRONMENT holds one variable: the discovery writes each element of a list as a
# property argument of its own, so that only the first would reach the tests. The leak checker's
# suppressions are the one that must; the GUI tests' main chooses the offscreen platform itself,
# and the tests find the source folder without being told.
#
# The leak checker does not follow the thread-local blocks of libraries opened while the program
# runs (intercept_tls_get_addr=0): the printing plug-in's libraries leave one whose record it reads
# wrong, and its check at the end crashed on it (a crash that came and went as the test program
# grew), while glibc's own allocation of such a block is scanned like any other.
function(vt_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE vt_test_support vt_test_main_qt ${ARG_DEPS} GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE vt_test_support ${ARG_DEPS} GTest::gtest_main)
  endif()
  if(NOT VT_MODULES_FROM_BUILD)
    vt_modules_beside(${name})
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    PROPERTIES ENVIRONMENT
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0:intercept_tls_get_addr=0"
    DISCOVERY_TIMEOUT 60)
endfunction()

# vt_test_unmapped(NAME FILTER expr): the tests of NAME that FILTER selects run once more, named
# "Unmapped.<suite>.<test>", with every table file read by pread as on a network share
# (VT_TABLES_UNMAPPED), so the engine's guarantees are checked on that path too.
function(vt_test_unmapped name)
  cmake_parse_arguments(ARG "" "FILTER" "" ${ARGN})
  include(GoogleTest)
  gtest_discover_tests(${name}
    TEST_PREFIX "Unmapped."
    TEST_FILTER "${ARG_FILTER}"
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    PROPERTIES ENVIRONMENT "VT_TABLES_UNMAPPED=1"
    DISCOVERY_TIMEOUT 60)
endfunction()

# vt_bench(NAME SOURCES ... DEPS ... [PRINTS]): one Google Benchmark program. One that PRINTS gets
# copies of the program's modules beside it, where a release build looks for them.
function(vt_bench name)
  cmake_parse_arguments(ARG "PRINTS" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  if(ARG_PRINTS)
    vt_modules_beside(${name})
  endif()
endfunction()
