qm_bench(marc8_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/marc8_bench.cpp DEPS qm_charset)
