# Fuzz targets: each parser of outside input has a `LLVMFuzzerTestOneInput` in <module>/fuzz/,
# declared there with suite_fuzz_target(). Two ways to build them:
#   replay  every file of the target's seed corpus and of its reproducers of past crashes runs
#           through the target once, as a CTest test labelled "fuzz" (usually with SUITE_SANITIZE)
#   afl     the whole tree is instrumented for afl-fuzz and each target runs in persistent mode
#           (scripts/fuzz.sh <target> <seconds> configures build-afl/ this way and runs it)
option(SUITE_FUZZ "Build the fuzz targets" OFF)
set(SUITE_FUZZ_MODE "replay" CACHE STRING "How the fuzz targets are built: replay or afl")
set_property(CACHE SUITE_FUZZ_MODE PROPERTY STRINGS replay afl)

if(NOT SUITE_FUZZ)
  return()
endif()
if(NOT SUITE_FUZZ_MODE MATCHES "^(replay|afl)$")
  message(FATAL_ERROR "SUITE_FUZZ_MODE must be replay or afl, not '${SUITE_FUZZ_MODE}'")
endif()

if(SUITE_FUZZ_MODE STREQUAL "afl")
  # The compiler's own basic-block callbacks feed AFL's coverage map (testing/fuzz/afl_coverage.cpp),
  # so plain g++ builds the tree; afl-fuzz and its runtime come from the afl++ package.
  find_file(SUITE_AFL_RUNTIME afl-compiler-rt.o PATHS /usr/lib/afl /usr/local/lib/afl NO_DEFAULT_PATH)
  if(NOT SUITE_AFL_RUNTIME)
    message(FATAL_ERROR "afl-compiler-rt.o not found: run scripts/install-afl.sh")
  endif()
  add_compile_options(-fsanitize-coverage=trace-pc)
else()
  enable_testing()
endif()

# Builds every fuzz target: cmake --build <dir> --target suite_fuzz_targets
add_custom_target(suite_fuzz_targets)

# suite_fuzz_target(<name> SOURCES <files...> LIBS <libraries...>)
# The seeds are in corpus/<name>/ beside the calling CMakeLists.txt, reproducers in crashes/<name>/.
function(suite_fuzz_target name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS} suite_fuzz_support suite_fuzz_${SUITE_FUZZ_MODE}_driver)
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz"
    BUILD_WITH_INSTALL_RPATH OFF
    BUILD_RPATH "${SUITE_BIN_DIR}")
  add_dependencies(suite_fuzz_targets ${name})
  if(SUITE_FUZZ_MODE STREQUAL "replay")
    add_test(NAME fuzz.${name}
             COMMAND ${name} "${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name}"
                     "${CMAKE_CURRENT_SOURCE_DIR}/crashes/${name}")
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300
      ENVIRONMENT "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
endfunction()

# suite_fuzz_seed_writer(<name> SOURCES <files...> LIBS <libraries...>)
# A program that writes seed corpora with the system's own writers; built on demand and run by
# hand (build-fuzz/fuzz/<name>), its output committed.
function(suite_fuzz_seed_writer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz"
    BUILD_WITH_INSTALL_RPATH OFF
    BUILD_RPATH "${SUITE_BIN_DIR}")
endfunction()
