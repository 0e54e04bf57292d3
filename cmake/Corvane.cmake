# Drops from the list named LIST every file that lies in a subfolder with a
# CMakeLists.txt of its own: such a folder is a library (or test program) of
# its own, standing above the folder that holds it.
function(corvane_drop_nested LIST)
  file(GLOB_RECURSE _nested CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  set(_files ${${LIST}})
  foreach(_cm ${_nested})
    get_filename_component(_dir ${_cm} DIRECTORY)
    list(FILTER _files EXCLUDE REGEX "^${_dir}/")
  endforeach()
  set(${LIST} ${_files} PARENT_SCOPE)
endfunction()

# One static library per source folder; every .cpp/.h under the folder belongs
# to it (except subfolders that are libraries of their own), so adding a file
# needs no edit here.
function(corvane_add_library NAME)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  corvane_drop_nested(_src)
  add_library(${NAME} STATIC ${_src})
  target_include_directories(${NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${NAME} PUBLIC ${ARG_LIBS})
endfunction()

# Every test has a time limit of its own, so a test that hangs costs minutes,
# not the whole run.
set(CORVANE_TEST_TIMEOUT 120 CACHE STRING "Seconds one test may run")
set(CORVANE_SLOW_TEST_TIMEOUT 900 CACHE STRING "Seconds one LibreOffice test may run")

# One test executable per library: every .cpp in the test folder, with the
# shared test main that starts a QApplication on the offscreen platform.
# TIMEOUT overrides the time limit for every test of the executable;
# SLOW_TESTS is a GoogleTest filter of its tests that start LibreOffice
# (seconds per conversion, far more on a busy machine): they get
# CORVANE_SLOW_TEST_TIMEOUT.
function(corvane_add_test NAME)
  cmake_parse_arguments(ARG "" "TIMEOUT;SLOW_TESTS" "LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${CORVANE_TEST_TIMEOUT})
  endif()
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  corvane_drop_nested(_src)
  if(NOT _src)
    return()
  endif()
  add_executable(${NAME} ${_src})
  target_link_libraries(${NAME} PRIVATE ${ARG_LIBS} corvane_testsupport
                        GTest::gtest GTest::gmock)
  if(ARG_SLOW_TESTS)
    gtest_discover_tests(${NAME} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${ARG_SLOW_TESTS}"
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${ARG_TIMEOUT})
    gtest_discover_tests(${NAME} DISCOVERY_TIMEOUT 60 TEST_FILTER "${ARG_SLOW_TESTS}"
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${CORVANE_SLOW_TEST_TIMEOUT})
  else()
    gtest_discover_tests(${NAME} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()
