# The XML forms of the records of the sample file (target marc_sample, see
# marc_roundtrip.cmake), in the process; bench/xml_forms.sh compares the
# marc_xml tool with other software in whole processes.
qm_bench(xml_forms_bench SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/xml_forms_bench.cpp
  DEPS qm_marc
)
target_compile_definitions(xml_forms_bench PRIVATE QM_MARC_SAMPLE_FILE="${qm_marc_sample}")
