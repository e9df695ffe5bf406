qm_bench(record_convert_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/record_convert_bench.cpp DEPS qm_marc)
