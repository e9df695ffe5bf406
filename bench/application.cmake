# Candidate records per second of a test-mode run over 10,000 records of an
# SQLite catalogue, against the reader retrieving them; the catalogue is
# kept in the build folder (see bench/application/correction_run_bench.cpp).
find_file(QM_SQLITE_ODBC_DRIVER NAMES libsqlite3odbc.so
  PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/odbc /usr/lib/odbc /usr/lib64 /usr/lib REQUIRED)
add_executable(qm_correction_run_bench ${CMAKE_CURRENT_LIST_DIR}/application/correction_run_bench.cpp)
target_link_libraries(qm_correction_run_bench PRIVATE qm_options qm_application qm_catalogue_loader)
add_dependencies(qm_correction_run_bench qmsqlora)
target_compile_definitions(qm_correction_run_bench PRIVATE
  QM_SQLITE_EXT="$<TARGET_FILE:qmsqlora>"
  QM_SQLITE_ODBC_DRIVER="${QM_SQLITE_ODBC_DRIVER}"
  QM_DB_SCHEMA_DIR="${PROJECT_SOURCE_DIR}/db/schema"
  QM_BENCH_CATALOGUE_DIR="${CMAKE_CURRENT_BINARY_DIR}/correction-run-catalogue")

# The reader's retrieval of listed records, the baseline of bench/catalogue.sh.
add_executable(qm_catalogue_retrieve ${CMAKE_CURRENT_LIST_DIR}/application/catalogue_retrieve.cpp)
target_link_libraries(qm_catalogue_retrieve PRIVATE qm_options qm_ilsreader)

# A production run's statements, as db/sqlite/statement_trace.cpp wrote
# them down, run again prepared: bench/catalogue.sh's replay.
find_library(QM_SQLITE3_LIBRARY sqlite3 REQUIRED)
add_executable(qm_sqlite_replay ${CMAKE_CURRENT_LIST_DIR}/application/sqlite_replay.cpp)
target_link_libraries(qm_sqlite_replay PRIVATE qm_options qm_common ${QM_SQLITE3_LIBRARY})
