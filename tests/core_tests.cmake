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
