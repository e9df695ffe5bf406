# ChangeThisRecord against a plain load and write of the same records. The
# sample (100,000 records) is made by tools/make_correction_sample.py on
# demand (target correction_sample, not built by default);
# QM_CORRECTION_SAMPLE names another file instead.
find_package(Python3 COMPONENTS Interpreter)
set(qm_correction_sample ${CMAKE_CURRENT_BINARY_DIR}/correction_sample.mrc)
if(Python3_FOUND)
  add_custom_command(OUTPUT ${qm_correction_sample}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/make_correction_sample.py ${qm_correction_sample}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/make_correction_sample.py ${PROJECT_SOURCE_DIR}/tools/make_marc_sample.py
    COMMENT "Writing the correction sample of 100,000 records")
  add_custom_target(correction_sample DEPENDS ${qm_correction_sample})
endif()
# Its own main: the cases' iterations are whole rounds of the sample.
add_executable(correction_bench ${CMAKE_CURRENT_SOURCE_DIR}/correction_bench.cpp)
target_link_libraries(correction_bench PRIVATE qm_options qm_correction benchmark::benchmark)
target_compile_definitions(correction_bench PRIVATE QM_CORRECTION_SAMPLE_FILE="${qm_correction_sample}")
