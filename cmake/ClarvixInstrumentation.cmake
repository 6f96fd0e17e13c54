# Instrumented builds, each in a build folder of its own:
#   CLARVIX_SANITIZE  AddressSanitizer + UndefinedBehaviorSanitizer on every
#                     library, the GoogleTest executables, the Qt Test window
#                     executables (offscreen) and the desktop program, which a
#                     test starts (make test-sanitize).
#   CLARVIX_FUZZ      clang with libFuzzer coverage, ASan and UBSan on the core
#                     libraries, and the fuzz targets of tests/fuzz (bench/fuzz);
#                     no windows.
# Neither builds the benchmarks or the install rules and package.
option(CLARVIX_SANITIZE "Build the core and its tests with ASan and UBSan" OFF)
option(CLARVIX_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(CLARVIX_SANITIZE AND CLARVIX_FUZZ)
  message(FATAL_ERROR "CLARVIX_SANITIZE and CLARVIX_FUZZ belong in separate build folders")
endif()

set(CLARVIX_INSTRUMENTED OFF)
if(CLARVIX_SANITIZE OR CLARVIX_FUZZ)
  set(CLARVIX_INSTRUMENTED ON)
  # Stop at the first report of either sanitizer, and keep frames so that the
  # stacks name every caller.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(CLARVIX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "CLARVIX_FUZZ needs clang (configure with CC=clang CXX=clang++)")
  endif()
  # Coverage feedback for libFuzzer on all of our code; only the fuzz target
  # itself links the libFuzzer driver (-fsanitize=fuzzer).
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
