qm_bench(marc_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/marc_bench.cpp DEPS qm_marc)
