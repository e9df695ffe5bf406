qm_bench(char_tables_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/char_tables_bench.cpp DEPS qm_charset)
