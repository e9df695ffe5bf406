qm_bench(record_charset_bench SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/record_charset_bench.cpp
  DEPS qm_marc
)
