# Shared compile settings for every target of the project.
add_library(qm_options INTERFACE)
target_compile_options(qm_options INTERFACE -Wall -Wextra)
target_include_directories(qm_options INTERFACE ${PROJECT_SOURCE_DIR}/src)
if(QM_WERROR)
  target_compile_options(qm_options INTERFACE -Werror)
endif()

# The byte scanners take their SSE2 code where __SSE2__ is defined and their
# portable code elsewhere. Without the macro the portable code is what a
# processor without SSE2 would run, built and tested on this one; -mno-sse2
# would not do, as on x86-64 it takes the floating-point calls with it.
if(QM_PORTABLE_SCANNERS)
  target_compile_options(qm_options INTERFACE -U__SSE2__)
endif()

if(QM_SANITIZE)
  target_compile_options(qm_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_compile_definitions(qm_options INTERFACE _GLIBCXX_ASSERTIONS)
  target_link_options(qm_options INTERFACE -fsanitize=address,undefined)
endif()

if(QM_BUILD_FUZZ)
  # Libraries get coverage instrumentation; only fuzz targets link the driver.
  # An undefined-behaviour report ends the run as a crash does, so the
  # fuzzer keeps the input and CI fails.
  target_compile_options(qm_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(qm_options INTERFACE -fsanitize=address,undefined)
endif()

# qm_library(<name> SOURCES ... DEPS ...): one static library per src/ folder.
function(qm_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC qm_options ${ARG_DEPS})
endfunction()

# qm_test(<name> SOURCES ... DEPS ...): one GoogleTest binary per tests/ folder.
# Its main (tests/support) keeps every test's files in a private folder, and
# <name>.KeepsItsFilesInItsFolder checks that the binary leaves none outside.
function(qm_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qm_options ${ARG_DEPS} qm_test_main GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE QM_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  # Each test is labelled with its binary, so that a preset can run one
  # binary's tests alone.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QM_TEST_DATA_DIR=${PROJECT_SOURCE_DIR}/tests/data" LABELS ${name})
  add_test(NAME ${name}.KeepsItsFilesInItsFolder
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/support/keeps_its_files.sh $<TARGET_FILE:${name}>)
  set_tests_properties(${name}.KeepsItsFilesInItsFolder PROPERTIES
    ENVIRONMENT "QM_TEST_DATA_DIR=${PROJECT_SOURCE_DIR}/tests/data" LABELS ${name})
endfunction()

# qm_bench(<name> SOURCES ... DEPS ...): a Google Benchmark binary.
function(qm_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qm_options ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# qm_fuzz(<name> SOURCES ... DEPS ...): a libFuzzer target, listed in QM_FUZZ_TARGETS.
function(qm_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qm_options ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY QM_FUZZ_TARGETS ${name})
endfunction()
