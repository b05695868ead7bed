# The sources of vx_core_tests, the unit tests of the game's modules that
# need no backend; the Windows build runs the same under Wine.
set(VX_CORE_TEST_SOURCES
  combat_cockpit_test.cpp
  combat_flight_test.cpp
  combat_main_loop_test.cpp
  combat_mission_end_test.cpp
  combat_navigation_test.cpp
  combat_world_test.cpp
  digit_glyphs_test.cpp
  hires_surface_test.cpp
  number_text_test.cpp
  platform_test.cpp
  rounding_test.cpp
  surface_lines_test.cpp
  surface_test.cpp)
list(TRANSFORM VX_CORE_TEST_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)

# vx_core_tests in the tree of another system: the test kit's folders
# alone (the rest of the kit is POSIX's), and the sources but `excluded`
# (a regular expression, or empty).
function(vx_add_core_tests excluded)
  add_library(vx_test_folders STATIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/kit/test_folders.cpp)
  target_include_directories(vx_test_folders PUBLIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/kit)
  target_compile_definitions(vx_test_folders PRIVATE VX_GAME_DIR="${VX_GAME_DIR}")
  set(sources ${VX_CORE_TEST_SOURCES})
  if(excluded)
    list(FILTER sources EXCLUDE REGEX "${excluded}")
  endif()
  add_executable(vx_core_tests ${sources})
  target_link_libraries(vx_core_tests PRIVATE vx_combat vx_test_folders GTest::gtest GTest::gtest_main)
  target_include_directories(vx_core_tests PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
endfunction()
