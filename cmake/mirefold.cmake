# mirefold_library(NAME DEPS...) builds src/NAME/*.cpp into the static library mirefold_NAME.
# New source files are picked up without editing any CMake file.
function(mirefold_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  # A program's entry point is built into its executable, not into the library.
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(mirefold_${name} STATIC ${sources})
  # Each library's headers are reached through an include root of its own that holds only a link
  # named after it, so a library sees the headers of itself and of the libraries it links, and an
  # include of any other library's header fails to compile.
  set(root "${CMAKE_BINARY_DIR}/include/${name}")
  file(MAKE_DIRECTORY "${root}")
  file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/${name}" SYMBOLIC)
  target_include_directories(mirefold_${name} PUBLIC "${root}")
  target_link_libraries(mirefold_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# mirefold_link_waits_for(TARGET PROGRAM...): TARGET waits for each PROGRAM its tests run. Under
# Ninja only its link step waits, so a suite's sources compile beside the libraries the programs
# need; the Makefile generator has no rule for another target's file as a link dependency, so there
# the whole target waits.
function(mirefold_link_waits_for target)
  foreach(program ${ARGN})
    if(CMAKE_GENERATOR MATCHES "Ninja")
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "$<TARGET_FILE:${program}>")
    else()
      add_dependencies(${target} ${program})
    endif()
  endforeach()
endfunction()

# mirefold_test_suite(NAME) builds tests/NAME/*.cpp into NAME_tests against mirefold_NAME.
function(mirefold_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE mirefold_${name} ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # A test spends its time in the libraries it calls; its own many assertions, optimised under
  # the sanitizers, cost more than twice the compile time and gain it nothing.
  target_compile_options(${name}_tests PRIVATE $<$<CONFIG:Debug>:-O0>)
  # A unity build batches a suite's files too (60 to 70% less processor time for a suite), so each
  # file-local name is unique within its suite. In a batch a suite's files are included files, so
  # GCC takes a fixture in a file's anonymous namespace for one in a header and warns about every
  # test derived from it.
  if(CMAKE_UNITY_BUILD)
    target_compile_options(${name}_tests PRIVATE -Wno-subobject-linkage)
  endif()
  # Helpers that suites share, as "support/NAME.hpp".
  target_include_directories(${name}_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests")
  target_compile_definitions(${name}_tests PRIVATE
    MIREFOLD_FIXTURES_DIR="${MIREFOLD_FIXTURES_DIR}"
    MIREFOLD_CORPUS_DIR="${MIREFOLD_CORPUS_DIR}"
    MIREFOLD_DEV_BIN="$<TARGET_FILE:mirefold-dev>")
  # Only a suite that runs the developer command, itself or through a shared test header, waits
  # for it; its link step waits, not its compiles, which go on beside the libraries.
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/*.hpp")
  set(pattern "MIREFOLD_DEV_BIN")
  foreach(header ${headers})
    file(STRINGS "${header}" runs_dev REGEX "MIREFOLD_DEV_BIN" LIMIT_COUNT 1)
    if(runs_dev)
      get_filename_component(header_name "${header}" NAME)
      string(REPLACE "." "\\." header_name "${header_name}")
      string(APPEND pattern "|${header_name}")
    endif()
  endforeach()
  file(GLOB_RECURSE suite_files "${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.hpp")
  foreach(file ${suite_files})
    file(STRINGS "${file}" runs_dev REGEX "${pattern}" LIMIT_COUNT 1)
    if(runs_dev)
      mirefold_link_waits_for(${name}_tests mirefold-dev)
      break()
    endif()
  endforeach()
  # Suites named Oracle* check our output with outside software; they carry the label "oracle"
  # instead of the library's (one label: a list would be split into separate properties) so they
  # can be listed and run on their own (ctest -L oracle).
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 TEST_FILTER "-Oracle*" PROPERTIES LABELS ${name})
  # A window check drives a virtual display, the program and a text reader at once: it is given
  # MIREFOLD_WINDOW_CHECK_SLOTS of ctest's slots (three on a machine of six processors or more), so
  # that on a busy machine its clicks and screenshots still keep pace. These are the longest tests,
  # so a run starts them first rather than leaving them for its end.
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 TEST_FILTER "Oracle*" PROPERTIES LABELS oracle
    PROCESSORS ${MIREFOLD_WINDOW_CHECK_SLOTS} COST 1000)
endfunction()
