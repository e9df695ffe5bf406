qm_bench(profile_file_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/profile_file_bench.cpp DEPS qm_platform)
