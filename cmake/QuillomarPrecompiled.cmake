# Precompiled headers: the common Qt and standard headers (pch/QtCommon.h) are compiled once for the
# program's targets and once, with the test framework added (pch/TestCommon.h), for the tests. Every
# target of ours compiles with the flags q_warnings carries, so each reuses one of the two instead
# of parsing the same headers again for every source file.
option(QUILLOMAR_PCH "Share precompiled Qt headers across the targets" ON)

# A target needs one source of its own; the precompiled header is made beside it.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/pch/PchCarrier.cpp
     CONTENT "// Carries the shared precompiled header of its target.\n")

# The compiler uses a precompiled header only where every macro defined when it was made is
# defined alike, so these targets link QtCore alone: its macros are the ones every target shares,
# and its include folder reaches the other modules' headers by their module path. Headers that
# change with the modules a target links (QtTest's) stay out.
function(q_add_pch_target name)
  add_library(${name} OBJECT ${CMAKE_BINARY_DIR}/pch/PchCarrier.cpp)
  cmake_parse_arguments(P "" "" "HEADERS;LIBS" ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF)
  target_link_libraries(${name} PRIVATE Qt6::Core ${P_LIBS} q_warnings)
  if(QUILLOMAR_PCH)
    target_precompile_headers(${name} PRIVATE ${P_HEADERS})
  endif()
endfunction()

# The macros a library's own flags define (-D among its compile options, as SDL2's -D_REENTRANT).
function(q_macro_options target out_var)
  set(macros)
  if(TARGET ${target})
    get_target_property(options ${target} INTERFACE_COMPILE_OPTIONS)
    foreach(option IN LISTS options)
      if(option MATCHES "^-D")
        list(APPEND macros ${option})
      endif()
    endforeach()
  endif()
  set(${out_var} ${macros} PARENT_SCOPE)
endfunction()

q_add_pch_target(q_pch HEADERS ${CMAKE_CURRENT_LIST_DIR}/pch/QtCommon.h)

# Gives every target below <directory> that compiles with q_warnings and has no precompiled
# header of its own the shared one: the tests' for the targets under tests/, q_pch for the rest.
function(q_share_precompiled_headers directory)
  if(NOT QUILLOMAR_PCH)
    return()
  endif()
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$"
       OR NOT "q_warnings" IN_LIST links OR own OR reused)
      continue()
    endif()
    set(pch q_pch)
    string(FIND "${directory}/" "${PROJECT_SOURCE_DIR}/tests/" at)
    if(at EQUAL 0 AND TARGET q_test_pch)
      set(pch q_test_pch)
    endif()
    # A library whose flags define a macro the shared header was made without makes that header
    # unusable for the target linking it, and so does an optimisation level of the target's own
    # (the compiler takes such a header without complaint and then fails on it); such a target
    # parses its headers itself.
    get_target_property(pch_links ${pch} LINK_LIBRARIES)
    set(pch_macros)
    foreach(link IN LISTS pch_links)
      q_macro_options(${link} macros)
      list(APPEND pch_macros ${macros})
    endforeach()
    set(usable TRUE)
    foreach(link IN LISTS links)
      q_macro_options(${link} macros)
      foreach(macro IN LISTS macros)
        if(NOT macro IN_LIST pch_macros)
          set(usable FALSE)
        endif()
      endforeach()
    endforeach()
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(NOT usable OR options MATCHES "(^|;)-O")
      continue()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${pch})
    # The file AUTOMOC compiles a target's header mocs in is most often empty, and the shared
    # header would then be all its work; one that holds mocs includes what they need.
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      get_target_property(autogen_dir ${target} AUTOGEN_BUILD_DIR)
      if(NOT autogen_dir)
        get_target_property(binary_dir ${target} BINARY_DIR)
        set(autogen_dir ${binary_dir}/${target}_autogen)
      endif()
      set_source_files_properties(${autogen_dir}/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    q_share_precompiled_headers(${subdirectory})
  endforeach()
endfunction()
