qm_fuzz(marc_file_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/marc_file_fuzz.cpp DEPS qm_marc)
