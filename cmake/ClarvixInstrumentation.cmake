# Instrumented builds, each in a build folder of its own:
#   CLARVIX_SANITIZE  AddressSanitizer + UndefinedBehaviorSanitizer on the core
#                     libraries and their GoogleTest executables (make test-sanitize).
#   CLARVIX_FUZZ      clang with libFuzzer coverage, ASan and UBSan on the core
#                     libraries, and the fuzz targets of tests/fuzz (bench/fuzz).
# Neither builds the desktop program, the Qt Test window executables or the
# benchmarks: they test the code that runs without a window.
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
