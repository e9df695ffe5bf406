#!/usr/bin/env bash
# A real-sized catalogue on each engine: the 30,000 records of
# `tools/make_marc_sample.py --catalogue` and their authority records,
# loaded with --index into a new SQLite catalogue and, under
# scripts/with-postgres, into a new PostgreSQL schema. The loads are timed
# in pairs (SQLite, PostgreSQL, SQLite, ...) by elapsed time, with the
# program and the whole server (postmaster, its helpers and every backend
# it starts) kept on one processor, so that the server's work counts as
# the program's does; each catalogue is removed outside the timed command.
# Prints the median of the pairs' ratios PostgreSQL/SQLite. Goal: at most 3.
#
#   scripts/with-postgres bench/catalogue.sh [RUNS]   (default 3)
#   bench/catalogue.sh [RUNS]                         (SQLite alone)
#
# QM_BENCH_CPU=N picks the processor (default the last). Needs the default
# build with the targets qm_load_catalogue and qmsqlora, and the SQLite
# and PostgreSQL ODBC drivers.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
records=30000
build=build/default
loader=$build/tools/catalogue_loader/qm_load_catalogue
extension=$build/db/qmsqlora.so
cpu=${QM_BENCH_CPU:-$(($(nproc) - 1))}
for need in "$loader" "$extension"; do
  [ -e "$need" ] || { echo "catalogue.sh: $need is missing" >&2; exit 1; }
done
sqlite_driver=$(ls /usr/lib/*/odbc/libsqlite3odbc.so 2>/dev/null | head -n 1)
pg_driver=$(ls /usr/lib/*/odbc/psqlodbca.so 2>/dev/null | head -n 1)
[ -n "$sqlite_driver" ] || { echo "catalogue.sh: no SQLite ODBC driver" >&2; exit 1; }
postgres=${QM_PG_HOST:+yes}
if [ -n "$postgres" ] && [ -z "$pg_driver" ]; then
  echo "catalogue.sh: no PostgreSQL ODBC driver" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qm-catalogue-bench.XXXXXX")
chmod 0700 "$work"
trap 'rm -rf "$work"' EXIT
export ODBCSYSINI=$work ODBCINI=$work/odbc.ini

{
  printf '[QM SQLite]\nDriver=%s\n\n' "$sqlite_driver"
  [ -z "$postgres" ] || printf '[QM PostgreSQL ANSI]\nDriver=%s\n' "$pg_driver"
} >"$work/odbcinst.ini"
{
  printf '[QmBenchSqlite]\nDriver=QM SQLite\nDatabase=%s\nLoadExt=%s\nTimeout=5000\n\n' \
    "$work/catalogue.db" "$PWD/$extension"
  [ -z "$postgres" ] || printf '[QmBenchPg]\nDriver=QM PostgreSQL ANSI\nServername=%s\nPort=%s\nDatabase=%s\nSSLmode=disable\nConnSettings=SET client_encoding TO '"'"'SQL_ASCII'"'"'\n' \
    "$QM_PG_HOST" "$QM_PG_PORT" "$QM_PG_DATABASE"
} >"$work/odbc.ini"

python3 tools/make_marc_sample.py --records "$records" --catalogue --authorities "$work/auth.mrc" \
  "$work/bib.mrc" 2>/dev/null
files=(--index --bib "$work/bib.mrc" --auth "$work/auth.mrc")

# The server and everything it has started go onto the processor; the
# backends it starts later inherit it.
if [ -n "$postgres" ]; then
  postmaster=$(head -n 1 "$(dirname "$QM_PG_HOST")/data/postmaster.pid")
  for pid in "$postmaster" $(pgrep -P "$postmaster"); do taskset -a -c -p "$cpu" "$pid" >/dev/null; done
  psql=$(ls -d /usr/lib/postgresql/*/bin/psql | sort -V | tail -n 1)
fi
drop_pg_schema() {
  PGPASSWORD=$QM_PG_WRITER_PWD "$psql" -X -q -h "$QM_PG_HOST" -p "$QM_PG_PORT" -U "$QM_PG_WRITER" \
    -d "$QM_PG_DATABASE" -c 'DROP SCHEMA IF EXISTS qm_bench CASCADE' 2>/dev/null
}

# Elapsed seconds of one command on the processor; its output goes to
# $work/last.log, and a status but 0 ends the benchmark.
elapsed() {
  local start end
  start=$(date +%s.%N)
  if ! taskset -c "$cpu" "$@" >"$work/last.log" 2>&1; then
    echo "catalogue.sh: failed: $*" >&2
    tail -n 5 "$work/last.log" >&2
    exit 1
  fi
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }'
}
load_sqlite() {
  rm -f "$work/catalogue.db"*
  elapsed "$loader" --dsn QmBenchSqlite --schema db/schema/sqlite.sql "${files[@]}"
}
load_pg() {
  drop_pg_schema
  elapsed "$loader" --dsn QmBenchPg --uid "$QM_PG_WRITER" --pwd-env QM_PG_WRITER_PWD \
    --pg-schema qm_bench --schema db/schema/postgresql.sql "${files[@]}"
}

# The median of the pairs' ratios B/A, with the times of that pair.
median_ratio() {
  sort -k3 -n | awk -v name="$1" '{ a[NR] = $1; b[NR] = $2; r[NR] = $3 }
    END { m = int((NR + 1) / 2); printf "%s: median %.2f (%.1f s against %.1f s; pairs from %.2f to %.2f)\n",
          name, r[m], b[m], a[m], r[1], r[NR] }'
}

echo "$records records and their authority records, processor $cpu"
if [ -z "$postgres" ]; then
  for _ in $(seq "$runs"); do echo "load --index, SQLite: $(load_sqlite) s"; done
  exit 0
fi
for _ in $(seq "$runs"); do
  a=$(load_sqlite)
  b=$(load_pg)
  awk -v a="$a" -v b="$b" 'BEGIN { printf "%s %s %.4f\n", a, b, b / a }'
done | median_ratio "load --index, PostgreSQL/SQLite"
