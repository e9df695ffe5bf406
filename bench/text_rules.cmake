qm_bench(text_rules_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/text_rules_bench.cpp DEPS qm_marc)
