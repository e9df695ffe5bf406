# Records retrieved per second from an SQLite catalogue built by the loader.
find_file(QM_SQLITE_ODBC_DRIVER NAMES libsqlite3odbc.so
  PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/odbc /usr/lib/odbc /usr/lib64 /usr/lib REQUIRED)
qm_bench(qm_ilsreader_bench SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ilsreader/record_retrieval_bench.cpp
  ${PROJECT_SOURCE_DIR}/tests/ilsreader/test_catalogue.cpp
  DEPS qm_ilsreader qm_catalogue_loader qm_platform
)
add_dependencies(qm_ilsreader_bench qmsqlora qmsqlitetrace)
target_include_directories(qm_ilsreader_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/ilsreader)
target_compile_definitions(qm_ilsreader_bench PRIVATE
  QM_SQLITE_EXT="$<TARGET_FILE:qmsqlora>"
  QM_SQLITE_TRACE_EXT="$<TARGET_FILE:qmsqlitetrace>"
  QM_SQLITE_ODBC_DRIVER="${QM_SQLITE_ODBC_DRIVER}"
  QM_PG_ODBC_DRIVER=""
  QM_DB_SCHEMA_DIR="${PROJECT_SOURCE_DIR}/db/schema")

# Records per second through block fetch against one fetch per row, on a
# 100,000-record SQLite catalogue kept in the build folder.
qm_bench(qm_block_fetch_bench SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ilsreader/block_fetch_bench.cpp
  DEPS qm_ilsreader qm_catalogue_loader qm_platform
)
add_dependencies(qm_block_fetch_bench qmsqlora)
target_compile_definitions(qm_block_fetch_bench PRIVATE
  QM_SQLITE_EXT="$<TARGET_FILE:qmsqlora>"
  QM_SQLITE_ODBC_DRIVER="${QM_SQLITE_ODBC_DRIVER}"
  QM_DB_SCHEMA_DIR="${PROJECT_SOURCE_DIR}/db/schema"
  QM_BENCH_CATALOGUE_DIR="${CMAKE_CURRENT_BINARY_DIR}/block-fetch-catalogue")
