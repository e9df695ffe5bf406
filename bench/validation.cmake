# Loading the full bibliographic, authority and holdings tag tables (data/):
# a rebuild from the table files, and a read of the cache it writes.
qm_bench(tag_tables_bench SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/tag_tables_bench.cpp
  DEPS qm_validation
)
target_compile_definitions(tag_tables_bench PRIVATE QM_REPO_DATA_DIR="${PROJECT_SOURCE_DIR}/data")

# Records validated per second over the sample file (target marc_sample of
# bench/marc_roundtrip.cmake), against loading and writing them.
qm_bench(validation_run_bench SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/validation_run_bench.cpp
  DEPS qm_validation
)
target_compile_definitions(validation_run_bench PRIVATE QM_REPO_DATA_DIR="${PROJECT_SOURCE_DIR}/data"
  QM_MARC_SAMPLE_FILE="${CMAKE_BINARY_DIR}/bench/marc_sample.mrc")
