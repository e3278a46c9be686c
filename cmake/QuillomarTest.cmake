# q_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One GoogleTest executable; its cases are discovered into CTest. Tests run offscreen with a fresh
# program folder of their own unless they carry the x11 label (run under xvfb-run by the scripts).
find_package(GTest REQUIRED)
include(GoogleTest)

function(q_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} q_testsupport GTest::gtest GTest::gmock q_warnings)
  # The decoder helper the image libraries start lands beside every test.
  add_dependencies(${T_NAME} QuillomarDecoder)
  set(platform offscreen)
  if("x11" IN_LIST T_LABELS)
    set(platform xcb)
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60)
  # Lists passed as discovery PROPERTIES lose their separators on the way into CTest, so the
  # labels and the environment are set by a script CTest runs after it has read the tests.
  set(environment "QT_QPA_PLATFORM=${platform};SDL_AUDIODRIVER=dummy;QUILLOMAR_SCREENS=${CMAKE_BINARY_DIR}/screens;QUILLOMAR_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_properties.cmake)
  file(WRITE ${script} "foreach(test IN LISTS ${T_NAME}_TESTS)\n"
      "  set_tests_properties(\"\${test}\" PROPERTIES TIMEOUT 300 LABELS \"${T_LABELS}\"\n"
      "                      ENVIRONMENT \"${environment}\")\n"
      "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
