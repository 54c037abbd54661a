# Warnings that apply to our own code only (generated Thrift code gets its own, quieter target).
add_library(court_warnings INTERFACE)
target_compile_options(court_warnings INTERFACE -Wall -Wextra -Werror)
if(COURT_SANITIZE)
  # GCC 12 reports false "maybe uninitialized" errors inside the standard library under the sanitizers;
  # the optimised build keeps the check.
  target_compile_options(court_warnings INTERFACE -Wno-maybe-uninitialized)
endif()

# court_library(NAME SOURCES ... DEPS ...): one folder, one library; headers sit beside the sources and
# are included by their path from the repository root ("engine/log.h").
function(court_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE court_warnings)
endfunction()

# court_test(NAME SOURCES ... DEPS ...): one GoogleTest executable registered with ctest.
function(court_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support GTest::gtest GTest::gmock GTest::gtest_main court_warnings)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300
    ENVIRONMENT "COURT_ASSETS_DIR=${COURT_ASSETS_DIR};COURT_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# court_test_support(NAME SOURCES ... DEPS ...): fixtures and helpers that several suites share, compiled
# once into a library the suites link.
function(court_test_support name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} test_support GTest::gtest GTest::gmock PRIVATE court_warnings)
endfunction()
