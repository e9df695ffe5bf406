# Load + write of every record of a large real-looking file. The file is made
# by tools/make_marc_sample.py on demand (target marc_sample, not built by
# default: it takes a while); QM_MARC_SAMPLE names another file instead.
find_package(Python3 COMPONENTS Interpreter)
set(qm_marc_sample ${CMAKE_CURRENT_BINARY_DIR}/marc_sample.mrc)
if(Python3_FOUND)
  add_custom_command(OUTPUT ${qm_marc_sample}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/make_marc_sample.py ${qm_marc_sample}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/make_marc_sample.py
    COMMENT "Writing a sample file of 60,000 records")
  add_custom_target(marc_sample DEPENDS ${qm_marc_sample})
endif()
qm_bench(marc_roundtrip_bench SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/marc_roundtrip_bench.cpp
  DEPS qm_marc
)
target_compile_definitions(marc_roundtrip_bench PRIVATE QM_MARC_SAMPLE_FILE="${qm_marc_sample}")
