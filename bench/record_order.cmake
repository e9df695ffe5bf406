qm_bench(record_order_bench SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/record_order_bench.cpp
  DEPS qm_marc
)
