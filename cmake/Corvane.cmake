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

# One test executable per library: every .cpp in the test folder, with the
# shared test main that starts a QApplication on the offscreen platform.
function(corvane_add_test NAME)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  corvane_drop_nested(_src)
  if(NOT _src)
    return()
  endif()
  add_executable(${NAME} ${_src})
  target_link_libraries(${NAME} PRIVATE ${ARG_LIBS} corvane_testsupport
                        GTest::gtest GTest::gmock)
  gtest_discover_tests(${NAME} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
