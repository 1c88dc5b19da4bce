# Build options shared by every target of the suite.

option(SUITE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(SUITE_WARNINGS_AS_ERRORS "Treat warnings in our own targets as errors" ON)
option(SUITE_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(SUITE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings for our own targets only; third-party headers come in as SYSTEM.
function(suite_target_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(SUITE_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# suite_gtest(NAME name SOURCES ... LIBS ...)
# A GoogleTest executable registered with CTest, one CTest entry per test
# case so failures name the case and cases run in parallel.
function(suite_gtest)
  cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  suite_target_warnings(${ARG_NAME})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  gtest_discover_tests(${ARG_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# suite_qtest(NAME name SOURCES ... LIBS ...)
# A Qt Test executable for widgets, run on the offscreen platform.
function(suite_qtest)
  cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  set_target_properties(${ARG_NAME} PROPERTIES AUTOMOC ON)
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} Qt6::Test)
  suite_target_warnings(${ARG_NAME})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
  set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# Tests are blind to a registration installed for the whole machine (the
# Debian package makes one in /etc/xdg/vantor), so an installation on the
# machine changes no result. CTest reads this file before it runs any test.
file(WRITE ${CMAKE_BINARY_DIR}/suite-test-environment.cmake
  "set(ENV{VANTOR_SYSTEM_CONFIG_DIRS} \"${CMAKE_BINARY_DIR}/no-machine-settings\")\n")
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES
  ${CMAKE_BINARY_DIR}/suite-test-environment.cmake)

include(GoogleTest)
