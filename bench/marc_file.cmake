qm_bench(marc_file_bench SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/marc_file_bench.cpp
  DEPS qm_marc
)
