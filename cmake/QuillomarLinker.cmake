# Links with mold where it is installed: the tests' executables carry the sanitizers' runtime and
# large debug information, and the default linker spends most of a cold build's link time on them.
option(QUILLOMAR_MOLD "Link with mold when it is installed" ON)
if(QUILLOMAR_MOLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=mold" QUILLOMAR_HAVE_MOLD)
  if(QUILLOMAR_HAVE_MOLD)
    add_link_options(-fuse-ld=mold)
  endif()
endif()
