qm_fuzz(marc8_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/marc8_fuzz.cpp DEPS qm_charset)
