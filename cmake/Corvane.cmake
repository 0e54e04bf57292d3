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
# The sanitizers make the program several times slower.
if(CORVANE_SANITIZE)
  set(CORVANE_TEST_TIMEOUT 360 CACHE STRING "Seconds one test may run")
  set(CORVANE_SLOW_TEST_TIMEOUT 1800 CACHE STRING "Seconds one LibreOffice test may run")
else()
  set(CORVANE_TEST_TIMEOUT 120 CACHE STRING "Seconds one test may run")
  set(CORVANE_SLOW_TEST_TIMEOUT 900 CACHE STRING "Seconds one LibreOffice test may run")
endif()

# Under CORVANE_SANITIZE every test runs with these sanitizer options: any
# report ends the test with a failure, and leaks that lie inside system
# libraries (not ours) are suppressed so they do not spoil a child's exit
# status.
set(CORVANE_SANITIZER_ENV
    "ASAN_OPTIONS=detect_leaks=1:halt_on_error=1"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0")

# One test executable per library: every .cpp in the test folder, with the
# shared test main that starts a QApplication on the offscreen platform.
# TIMEOUT overrides the time limit for every test of the executable;
# SLOW_TESTS is a GoogleTest filter of its tests that start LibreOffice
# (seconds per conversion, far more on a busy machine): they get
# CORVANE_SLOW_TEST_TIMEOUT. RSS_TESTS is a filter of tests that bound the
# process's resident memory: under AddressSanitizer they run without its
# quarantine, which otherwise holds on to every freed block.
# Discovers the tests of executable NAME that FILTER selects (all when
# empty) with the given time limit and environment (a list of VAR=value).
# gtest_discover_tests would split a list-valued property into several, so
# the environment is set by a file of our own that ctest reads after the
# discovered list.
function(corvane_discover NAME GROUP FILTER TIMEOUT ENV)
  set(_list ${NAME}_${GROUP}_TESTS)
  set(_filter "")
  if(FILTER)
    set(_filter TEST_FILTER "${FILTER}")
  endif()
  gtest_discover_tests(${NAME} DISCOVERY_TIMEOUT 60 ${_filter} TEST_LIST ${_list}
      PROPERTIES TIMEOUT ${TIMEOUT})
  set(_file ${CMAKE_CURRENT_BINARY_DIR}/${NAME}_${GROUP}_environment.cmake)
  file(WRITE ${_file}
       "foreach(_test IN LISTS ${_list})\n"
       "  set_tests_properties(\"\${_test}\" PROPERTIES ENVIRONMENT \"${ENV}\")\n"
       "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_file})
endfunction()

function(corvane_add_test NAME)
  cmake_parse_arguments(ARG "" "TIMEOUT;SLOW_TESTS;RSS_TESTS" "LIBS" ${ARGN})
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
  set(_env "QT_QPA_PLATFORM=offscreen")
  if(CORVANE_SANITIZE)
    list(APPEND _env ${CORVANE_SANITIZER_ENV})
  endif()
  # Each group is discovered on its own with its own filter, time limit and
  # environment; the rest are every test outside the groups.
  set(_rest "")
  if(ARG_SLOW_TESTS)
    corvane_discover(${NAME} slow "${ARG_SLOW_TESTS}" ${CORVANE_SLOW_TEST_TIMEOUT} "${_env}")
    string(APPEND _rest ":${ARG_SLOW_TESTS}")
  endif()
  if(ARG_RSS_TESTS)
    set(_rss_env ${_env})
    if(CORVANE_SANITIZE)
      list(TRANSFORM _rss_env REPLACE "^ASAN_OPTIONS=(.*)$" "ASAN_OPTIONS=\\1:quarantine_size_mb=0")
    endif()
    corvane_discover(${NAME} rss "${ARG_RSS_TESTS}" ${ARG_TIMEOUT} "${_rss_env}")
    string(APPEND _rest ":${ARG_RSS_TESTS}")
  endif()
  if(_rest)
    string(SUBSTRING "${_rest}" 1 -1 _rest)
    set(_rest "-${_rest}")
  endif()
  corvane_discover(${NAME} main "${_rest}" ${ARG_TIMEOUT} "${_env}")
endfunction()
