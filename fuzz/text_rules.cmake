qm_fuzz(text_rules_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/text_rules_fuzz.cpp DEPS qm_marc)
