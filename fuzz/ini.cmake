qm_fuzz(profile_file_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/profile_file_fuzz.cpp DEPS qm_platform)
