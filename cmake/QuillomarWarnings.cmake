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
  target_compile_options(q_warnings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined)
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
