# q_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# The cases of <name> are compiled as an object library of that name (so target_* calls on it keep
# working) and linked into one GoogleTest executable per test folder and label set, named
# test_<folder>[_<labels>] (for example test_platform_imagebox_ops, test_sources_x11): linking a
# few large executables costs far less than linking one for every q_add_test. The cases are
# discovered into CTest under their own names. Tests run offscreen with a fresh program folder of
# their own unless they carry the x11 label (run under xvfb-run by the scripts).
find_package(GTest REQUIRED)
include(GoogleTest)

# The headers nearly every test file includes, compiled once for all of them (see
# QuillomarPrecompiled.cmake, which hands it to every target under tests/).
q_add_pch_target(q_test_pch
    HEADERS ${CMAKE_CURRENT_LIST_DIR}/pch/QtCommon.h ${CMAKE_CURRENT_LIST_DIR}/pch/TestCommon.h
    LIBS GTest::gtest GTest::gmock)
set_property(TARGET q_test_pch PROPERTY Q_TEST_CODE ON)

# Marks every target defined in <directory> and below as the tests' own code, which the sanitized
# build checks a little less than the program's (see QuillomarWarnings.cmake). tests/ calls it on
# itself once its targets are defined, so a test target made any way is marked alike and matches
# the tests' precompiled header.
function(q_mark_test_code directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    set_property(TARGET ${target} PROPERTY Q_TEST_CODE ON)
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    q_mark_test_code(${subdirectory})
  endforeach()
endfunction()

# The executable a folder's tests with the given labels are linked into, made on first use.
function(q_test_group_executable folder labels out_var)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/tests ${folder})
  string(REPLACE "/" "_" name "test_${relative}")
  list(SORT labels)
  foreach(label IN LISTS labels)
    string(APPEND name "_${label}")
  endforeach()
  set(${out_var} ${name} PARENT_SCOPE)
  if(TARGET ${name})
    return()
  endif()

  # The cases come from the object libraries linked in below; main() from q_testsupport. It has
  # no sources of its own, so nothing to run moc on.
  add_executable(${name})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF)
  target_link_libraries(${name} PRIVATE q_testsupport GTest::gtest GTest::gmock q_warnings)
  # The decoder helper the image libraries start lands beside every test.
  add_dependencies(${name} QuillomarDecoder)
  set(platform offscreen)
  if("x11" IN_LIST labels)
    set(platform xcb)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120)
  # Lists passed as discovery PROPERTIES lose their separators on the way into CTest, so the
  # labels and the environment are set by a script CTest runs after it has read the tests.
  set(environment "QT_QPA_PLATFORM=${platform};SDL_AUDIODRIVER=dummy;QUILLOMAR_SCREENS=${CMAKE_BINARY_DIR}/screens;QUILLOMAR_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")
  # The time limit only catches a hang: under the sanitizers on a loaded two-core machine the
  # heaviest cases (a batch over the camera corpus, every banded layout) take minutes.
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${script} "foreach(test IN LISTS ${name}_TESTS)\n"
      "  set_tests_properties(\"\${test}\" PROPERTIES TIMEOUT 900 LABELS \"${labels}\"\n"
      "                      ENVIRONMENT \"${environment}\")\n"
      "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

function(q_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  q_test_group_executable(${CMAKE_CURRENT_SOURCE_DIR} "${T_LABELS}" group)

  # A fixture file several tests of the group list is compiled once, with the first of them.
  get_property(claimed TARGET ${group} PROPERTY Q_TEST_SOURCES)
  set(sources)
  foreach(source IN LISTS T_SOURCES)
    get_filename_component(source ${source} ABSOLUTE)
    if(NOT source IN_LIST claimed)
      list(APPEND sources ${source})
      set_property(TARGET ${group} APPEND PROPERTY Q_TEST_SOURCES ${source})
    endif()
  endforeach()

  add_library(${T_NAME} OBJECT ${sources})
  target_link_libraries(${T_NAME} PUBLIC ${T_LIBS} q_testsupport GTest::gtest GTest::gmock q_warnings)
  target_link_libraries(${group} PRIVATE ${T_NAME})
  # An object library's objects reach only the targets that link it directly, not those that
  # link it through another object library.
  get_target_property(linked ${group} LINK_LIBRARIES)
  foreach(lib IN LISTS T_LIBS)
    if(TARGET ${lib} AND NOT lib IN_LIST linked)
      get_target_property(type ${lib} TYPE)
      if(type STREQUAL "OBJECT_LIBRARY")
        target_link_libraries(${group} PRIVATE ${lib})
      endif()
    endif()
  endforeach()
endfunction()
