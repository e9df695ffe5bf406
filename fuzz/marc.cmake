qm_fuzz(marc_record_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/marc_record_fuzz.cpp DEPS qm_marc)
