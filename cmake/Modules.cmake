# Helpers shared by every module, fixture, test and benchmark of the tree.

# A Windows executable or DLL whose output lands in the runtime folder (or a sub-folder of it).
function(brackwen_output target subdir)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${BRACKWEN_RUNTIME_DIR}/${subdir}
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PREFIX "")
endfunction()

# A test executable: GoogleTest, run under Wine from the runtime folder, always with a time-out.
#   brackwen_add_test(name SOURCES a.cpp ... LIBS lib ... [TIMEOUT seconds] [DEPENDS target ...]
#                     [FULL_SCREEN])
# FULL_SCREEN: the test takes a Direct3D device to full screen. All tests share one desktop
# and so one foreground window (one Wine prefix): any other test that shows a window takes the
# foreground, which minimises a full-screen device's window and loses the device, and two
# full-screen tests make each other's resets fail. Such a test runs alone.
function(brackwen_add_test name)
  cmake_parse_arguments(T "FULL_SCREEN" "TIMEOUT" "SOURCES;LIBS;DEPENDS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest gtest_main)
  brackwen_output(${name} "")
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${BRACKWEN_RUNTIME_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_FULL_SCREEN)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# A fixture DLL built from tests/, with a .def file of plain names.
#   brackwen_add_fixture(name DEF file.def SOURCES a.cpp ... [DIR subdir] [LIBS lib ...])
function(brackwen_add_fixture name)
  cmake_parse_arguments(F "" "DEF;DIR;OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT DEFINED F_DIR)
    set(F_DIR plugin)
  endif()
  add_library(${name} SHARED ${F_SOURCES} ${F_DEF})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  brackwen_output(${name} ${F_DIR})
  if(F_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${F_OUTPUT_NAME})
  endif()
endfunction()

# A benchmark executable under bench/, built with the tests, run by scripts/bench.sh.
function(brackwen_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench/support)
  brackwen_output(${name} bench)
  if(B_DEPENDS)
    add_dependencies(${name} ${B_DEPENDS})
  endif()
endfunction()

# Adds every direct sub-folder of the current folder that has a CMakeLists.txt.
function(brackwen_add_subdirectories)
  file(GLOB lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(list_file IN LISTS lists)
    get_filename_component(child ${list_file} DIRECTORY)
    add_subdirectory(${child})
  endforeach()
endfunction()
