# Helpers shared by every folder's CMakeLists.

# shackle_library(NAME SOURCES... [DEPS lib...]): a static library of the engine layer or the game.
# Its folder's parent (src/) is on the include path, so headers are included as "platform/core/Engine.h".
function(shackle_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# Component classes register themselves from static initialisers, so libraries holding components are
# linked whole into executables; otherwise the linker drops the registration objects.
function(shackle_link_whole target)
  foreach(lib ${ARGN})
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
endfunction()

# shackle_test(NAME SOURCES... [LIBS lib...] [WHOLE lib...]): a GoogleTest executable registered with CTest.
function(shackle_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;WHOLE" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  shackle_link_whole(${name} ${ARG_WHOLE})
  target_compile_definitions(${name} PRIVATE SHACKLE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    SHACKLE_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# shackle_bench(NAME SOURCES... [LIBS lib...] [WHOLE lib...]): a Google Benchmark executable (not run by ./test).
function(shackle_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;WHOLE" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  shackle_link_whole(${name} ${ARG_WHOLE})
  target_compile_definitions(${name} PRIVATE SHACKLE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()
