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
  # The archive is named once inside --whole-archive among the link options and linked normally too (for
  # its own dependencies). CMake's WHOLE_ARCHIVE link feature wraps an archive twice when another whole
  # library depends on it, which defines everything twice.
  foreach(lib ${ARGN})
    if(NOT TARGET ${lib})
      # A partial build (SHACKLE_PLATFORM / SHACKLE_GAME_FOLDERS) leaves some folders out.
      message(STATUS "${target}: ${lib} is not part of this build")
      continue()
    endif()
    target_link_libraries(${target} PRIVATE ${lib})
    # One SHELL: group per archive, since CMake folds repeated plain link options into one.
    target_link_options(${target} PRIVATE "SHELL:-Wl,--whole-archive $<TARGET_FILE:${lib}> -Wl,--no-whole-archive")
    add_dependencies(${target} ${lib})
  endforeach()
endfunction()

# The level hub's template holds the meta-game screens' panels, so a program that links the hub whole
# links the screens' roles too (the game_screens folder sits above the hub).
macro(shackle_screens_with_hub whole_list)
  if("game_level" IN_LIST ${whole_list} AND TARGET game_screens AND NOT "game_screens" IN_LIST ${whole_list})
    list(APPEND ${whole_list} game_screens)
  endif()
endmacro()

# shackle_test(NAME SOURCES... [LIBS lib...] [WHOLE lib...] [TIMEOUT seconds]): a GoogleTest executable registered
# with CTest.
function(shackle_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;WHOLE" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  shackle_screens_with_hub(ARG_WHOLE)
  shackle_link_whole(${name} ${ARG_WHOLE})
  target_compile_definitions(${name} PRIVATE SHACKLE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    SHACKLE_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  # Named cases keep their names; the value comment gtest prints beside them stays out of the test name.
  # The timeout only catches a hung run: 300 s, or what a test that plays for long (a whole world)
  # names. Sanitized builds play several times slower, so there it is three times as long.
  set(timeout 300)
  if(ARG_TIMEOUT)
    set(timeout ${ARG_TIMEOUT})
  endif()
  if(SHACKLE_SANITIZE)
    math(EXPR timeout "${timeout} * 3")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT ${timeout})
endfunction()

# shackle_bench(NAME SOURCES... [LIBS lib...] [WHOLE lib...]): a Google Benchmark executable (not run by ./test).
function(shackle_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;WHOLE" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  shackle_screens_with_hub(ARG_WHOLE)
  shackle_link_whole(${name} ${ARG_WHOLE})
  target_compile_definitions(${name} PRIVATE SHACKLE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()
