# Helpers shared by every folder's CMakeLists.txt.

# The game's own code is written in UTF-8 and runs on Shift-JIS bytes:
# Japanese literals are converted at compile time. A clang build (the fuzz
# build, or the whole tree built with clang to check its warnings) keeps
# literals in UTF-8, since clang knows no other execution charset; the game
# and its tests need the g++ build.
function(zorel_game_charset target)
  if(ZOREL_FUZZ OR CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  target_compile_options(${target} PRIVATE -finput-charset=UTF-8 -fexec-charset=CP932)
endfunction()

# zorel_library(<name> [NO_CHARSET] [PARTS <parts...> | EXCEPT <parts...>] [LIBS <targets...>])
# A static library from every .cpp below the calling folder; includes are
# written from the project root ("engine/csv.h"). A folder split in two
# libraries names the files of one part (file names without ".cpp") as the
# PARTS of one library and the EXCEPT of the other.
function(zorel_library name)
  cmake_parse_arguments(ARG "NO_CHARSET;SPREAD" "" "LIBS;PARTS;EXCEPT" ${ARGN})
  foreach(list ARG_PARTS ARG_EXCEPT)
    list(TRANSFORM ${list} PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    list(TRANSFORM ${list} APPEND .cpp)
  endforeach()
  if(ARG_PARTS)
    set(sources ${ARG_PARTS})
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(ARG_EXCEPT)
      list(REMOVE_ITEM sources ${ARG_EXCEPT})
    endif()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
  if(NOT ARG_NO_CHARSET)
    zorel_game_charset(${name})
  endif()
endfunction()

# zorel_tests(<name> [NO_CHARSET] [SPREAD] [LIBS <targets...>])
# One GoogleTest program from every *_test.cpp below the calling folder.
# SPREAD: a program of long game runs, whose tests always run one per process
# in parallel (label "always"), since the program in one process would take as
# long as all its runs in a row; its whole-program test is labelled "serial" too.
# Test programs run from the build's test folder; their main makes them headless.
function(zorel_tests name)
  cmake_parse_arguments(ARG "NO_CHARSET;SPREAD" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB_RECURSE helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_helper.cpp)
  add_executable(${name} ${sources} ${helpers} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  zorel_build_paths(${name})
  if(NOT ARG_NO_CHARSET)
    zorel_game_charset(${name})
  endif()
  # A test program's files are compiled eight to a unit, which reads the test
  # framework's headers once a unit instead of once a file and halves the
  # compile time. Files in one unit share a translation unit, anonymous
  # namespaces included: a file that defines a name another file of the same
  # program defines too is listed in the folder's unity_alone.txt (one path a
  # line, relative to the folder; "#" starts a comment) and compiled alone.
  if(ZOREL_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # In a unit the test files are included, and g++ would take a fixture in
    # an anonymous namespace for a header's.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/unity_alone.txt)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/unity_alone.txt)
      file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/unity_alone.txt alone)
      list(FILTER alone EXCLUDE REGEX "^[ \t]*(#|$)")
      list(TRANSFORM alone PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
      set_source_files_properties(${alone} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endif()
  # Every test alone in a process of its own (label "each"), and the whole
  # program as one process in its own order (label "whole", which shows a test
  # that leans on what an earlier one left). scripts/test.sh runs the first;
  # CI runs the whole programs in the plain build and every test alone under
  # the sanitizers.
  set(each_label each)
  set(whole_labels whole)
  if(ARG_SPREAD)
    set(each_label always)
    set(whole_labels "whole;serial")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       PROPERTIES LABELS ${each_label})
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES LABELS "${whole_labels}" TIMEOUT 1800)
endfunction()

# zorel_bench(<name> SOURCES <files...> [LIBS <targets...>])
function(zorel_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  zorel_game_charset(${name})
  zorel_build_paths(${name})
endfunction()

# The programs whose files tests and benchmarks run, by target name.
set(ZOREL_BUILT_PROGRAMS zorel saveinfo pslrun datx demodata fontsheet zorel_gfx_demo run_child)

# zorel_build_paths(<target>)
# Links <target> with zorel_build_paths, the one generated source that says
# where the checkout and the build keep what tests and benchmarks read and run
# (tests/support/build_paths.h). The folders stay out of every other object's
# compile flags, so a clone in another folder finds those objects in the
# compiler cache. A program the build does not make is named as "".
function(zorel_build_paths target)
  if(NOT TARGET zorel_build_paths)
    set(programs "")
    foreach(program ${ZOREL_BUILT_PROGRAMS})
      string(APPEND programs "        {\"${program}\", \"$<$<TARGET_EXISTS:${program}>:$<TARGET_FILE:${program}>>\"},\n")
    endforeach()
    set(source ${CMAKE_BINARY_DIR}/build_paths.cpp)
    file(GENERATE OUTPUT ${source} CONTENT "// Written by cmake/Zorel.cmake (zorel_build_paths).
#include \"tests/support/build_paths.h\"

#include <map>

namespace testsupport {

std::string sourceDir() { return \"${PROJECT_SOURCE_DIR}\"; }
std::string testData() { return \"${PROJECT_SOURCE_DIR}/tests/data\"; }
std::string buildDir() { return \"${CMAKE_BINARY_DIR}\"; }
std::string demoDir() { return \"$<$<TARGET_EXISTS:demo_data>:${ZOREL_DEMO_DIR}>\"; }
std::string developerDemoDir() { return \"$<$<TARGET_EXISTS:demo_data>:${ZOREL_DEVELOPER_DEMO_DIR}>\"; }
std::string demoFont() { return \"${ZOREL_DEMO_FONT}\"; }

std::string builtProgram(std::string_view target) {
    static const std::map<std::string_view, std::string> files = {
${programs}    };
    const auto file = files.find(target);
    return file == files.end() ? std::string() : file->second;
}

}  // namespace testsupport
")
    add_library(zorel_build_paths STATIC ${source})
    target_include_directories(zorel_build_paths PUBLIC ${PROJECT_SOURCE_DIR})
  endif()
  target_link_libraries(${target} PRIVATE zorel_build_paths)
endfunction()
