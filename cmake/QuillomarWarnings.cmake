# One interface target carries the warning and sanitizer flags; every target of ours links it.
add_library(q_warnings INTERFACE)
target_compile_options(q_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
target_compile_definitions(q_warnings INTERFACE
    QT_NO_KEYWORDS_WARNING
    QUILLOMAR_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    QUILLOMAR_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    QUILLOMAR_VERSION_PATCH=${PROJECT_VERSION_PATCH}
    QUILLOMAR_VERSION_BUILD=${PROJECT_VERSION_TWEAK})

if(QUILLOMAR_SANITIZE)
  # The tests' own code (the targets whose Q_TEST_CODE property is on: everything under tests/)
  # keeps AddressSanitizer whole and UndefinedBehaviorSanitizer's checks of arithmetic, and leaves
  # out the checks made on every pointer it uses (null, alignment, object size, pointer overflow,
  # dynamic type). Those find faults in the code they are compiled into, here the tests' own
  # expectations and fixtures, and a null pointer or an access out of bounds still fails the test
  # through AddressSanitizer; they cost a third of the tests' compile time, which is two thirds of
  # a cold build. The program's code is checked in full.
  target_compile_options(q_warnings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined
      $<$<BOOL:$<TARGET_PROPERTY:Q_TEST_CODE>>:-fno-sanitize=null,alignment,object-size,pointer-overflow,vptr>)
  target_link_options(q_warnings INTERFACE -fsanitize=address,undefined)
  # The sanitized build is the tests' build, made from nothing on every CI machine. -O1 compiles
  # in about two thirds of -O2's time and still keeps the sanitizers' cost low; it replaces the
  # build type's level, so a target that asks for more (the pixel kernels' -O3) keeps it. Line
  # tables are all the sanitizers' reports need; full debug information doubles what every test
  # executable's link reads and writes.
  foreach(config RELWITHDEBINFO RELEASE)
    string(REGEX REPLACE "-O[23]" "-O1" CMAKE_CXX_FLAGS_${config} "${CMAKE_CXX_FLAGS_${config}}")
  endforeach()
  target_compile_options(q_warnings INTERFACE -g1)
endif()

# The fuzzing build instruments all of our code for coverage and the sanitizers; only the
# harnesses of fuzz/ link libFuzzer's driver.
if(QUILLOMAR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUILLOMAR_FUZZ needs clang (libFuzzer)")
  endif()
  target_compile_options(q_warnings INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                              -fno-omit-frame-pointer -fno-sanitize-recover=undefined
                                              -g1)
  target_link_options(q_warnings INTERFACE -fsanitize=address,undefined)
endif()
