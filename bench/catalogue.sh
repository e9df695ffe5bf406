#!/usr/bin/env bash
# A real-sized catalogue on each engine: the 30,000 records of
# `tools/make_marc_sample.py --catalogue` and their authority records.
# Every command is timed by elapsed time, with the program and the whole
# server (postmaster, its helpers and every backend it starts) kept on one
# processor, so that the server's work counts as the program's does; the
# engines alternate (SQLite, PostgreSQL, SQLite, ...) and each figure is
# the median of the pairs' ratios. Each ratio ends with its goal and
# whether the median met it.
#
# load: the loads with --index into a new SQLite catalogue and, under
#   scripts/with-postgres, into a new PostgreSQL schema, each catalogue
#   removed outside the timed command. Goal: PostgreSQL at most 3 times
#   SQLite.
# runs: on a catalogue made by scripts/new-catalogue on each engine, the
#   README's request (the subject Railroads becomes Railways, about 11 % of
#   the records): the reader's retrieval of the records it inspects
#   (qm_catalogue_retrieve), a test-mode run with every report file, and a
#   production run, each from a copy of the catalogue restored outside the
#   timed command; the medians of each, then the ratios. Goals: on each
#   engine the test-mode run at most 2 times the retrieval; PostgreSQL's
#   test-mode run, and its production run, at most 2 times SQLite's.
#   Production writes each record in a transaction of its own, which
#   reaches the disk before the next begins: that sync, not the program,
#   sets a production run's elapsed time, so production is no longer held
#   to a multiple of the retrieval; its goal is the replay's below.
#
# replay: on SQLite, the production run against the same statements run
#   prepared: a production run made first, outside the timings, writes
#   down every statement of BatchCat's connection with its values
#   (db/sqlite/statement_trace.cpp), and qm_sqlite_replay runs them again
#   on a copy of the catalogue as made, each text prepared once and run
#   with its values bound, under a write-ahead log with a sync at each
#   commit (one transaction per record, as BatchCat's). Both are timed by
#   elapsed and by processor time (user and system), each from a restored
#   copy. Both elapsed times hold the same syncs, one at each commit, which
#   the disk sets (their medians are given); the figure the program can
#   move is its processor time beside the statements': the retrieval, the
#   correction engine, the report files, BatchCat's checks, the index
#   mapping and the ODBC driver around each statement. Goal: production's
#   processor time at most 2 times the replay's, the program's own work at
#   most what its statements cost.
#
#   scripts/with-postgres bench/catalogue.sh [RUNS [load|runs|replay|all]]  (default 3 all)
#   bench/catalogue.sh [RUNS [load|runs|replay|all]]                        (SQLite alone)
#
# QM_BENCH_CPU=N picks the processor (default the last). Needs the default
# build with the targets qm_load_catalogue, qmsqlora, quillmend,
# qm_write_request, qm_catalogue_retrieve, qmsqlitetrace and
# qm_sqlite_replay, /usr/bin/time, and the SQLite and PostgreSQL ODBC
# drivers.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
parts=${2:-all}
case "$parts" in load | runs | replay | all) ;; *) echo "catalogue.sh: no such part: $parts" >&2; exit 2 ;; esac
records=${QM_BENCH_RECORDS:-30000}
build=build/default
loader=$build/tools/catalogue_loader/qm_load_catalogue
extension=$build/db/qmsqlora.so
quillmend=$build/src/application/quillmend
write_request=$build/tools/write_request/qm_write_request
retrieve=$build/bench/qm_catalogue_retrieve
statement_trace=$build/db/qmsqlitetrace.so
replay=$build/bench/qm_sqlite_replay
cpu=${QM_BENCH_CPU:-$(($(nproc) - 1))}
for need in "$loader" "$extension" "$quillmend" "$write_request" "$retrieve" "$statement_trace" "$replay" \
  /usr/bin/time; do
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
  pg_bin=$(dirname "$(ls -d /usr/lib/postgresql/*/bin/psql | sort -V | tail -n 1)")
fi
as_writer() {
  PGPASSWORD=$QM_PG_WRITER_PWD "$@" -h "$QM_PG_HOST" -p "$QM_PG_PORT" -U "$QM_PG_WRITER" -d "$QM_PG_DATABASE"
}
pg_sql() { as_writer "$pg_bin/psql" -X -q -v ON_ERROR_STOP=1 -c "$1" >/dev/null; }
drop_pg_schema() { pg_sql "DROP SCHEMA IF EXISTS $1 CASCADE" 2>/dev/null; }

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
  drop_pg_schema qm_bench
  elapsed "$loader" --dsn QmBenchPg --uid "$QM_PG_WRITER" --pwd-env QM_PG_WRITER_PWD \
    --pg-schema qm_bench --schema db/schema/postgresql.sql "${files[@]}"
}

# The median of the pairs' ratios B/A, with the times of that pair, and
# whether it is at most GOAL.
median_ratio() {  # NAME GOAL
  sort -k3 -n | awk -v name="$1" -v goal="$2" '{ a[NR] = $1; b[NR] = $2; r[NR] = $3 }
    END { m = int((NR + 1) / 2)
          printf "%s: median %.2f (%.1f s against %.1f s; pairs from %.2f to %.2f); goal at most %s: %s\n",
          name, r[m], b[m], a[m], r[1], r[NR], goal, r[m] <= goal ? "met" : "missed" }'
}
# The median of a column of numbers.
median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.2f", v[int((NR + 1) / 2)] }'; }

echo "$records records and their authority records, processor $cpu"
if [ "$parts" = load ] || [ "$parts" = all ]; then
  if [ -z "$postgres" ]; then
    for _ in $(seq "$runs"); do echo "load --index, SQLite: $(load_sqlite) s"; done
  else
    for _ in $(seq "$runs"); do
      a=$(load_sqlite)
      b=$(load_pg)
      awk -v a="$a" -v b="$b" 'BEGIN { printf "%s %s %.4f\n", a, b, b / a }'
    done | median_ratio "load --index, PostgreSQL/SQLite" 3
  fi
fi
[ "$parts" != load ] || exit 0

# Elapsed and processor seconds of one command on the processor, as
# "ELAPSED CPU"; its output goes to $work/last.log, and a status but 0 ends
# the benchmark.
timed() {
  if ! /usr/bin/time -f "%e %U %S" -o "$work/time" taskset -c "$cpu" "$@" >"$work/last.log" 2>&1; then
    echo "catalogue.sh: failed: $*" >&2
    tail -n 5 "$work/last.log" >&2
    exit 1
  fi
  awk '{ printf "%.3f %.3f", $1, $2 + $3 }' "$work/time"
}

# --- The runs ---
# The records the request inspects: those with a 650 of Railroads.
python3 - "$work/bib.mrc" >"$work/ids" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
for record in data.split(b"\x1d")[:-1]:
    base = int(record[12:17])
    directory = record[24:base - 1]
    fields = {}
    for at in range(0, len(directory) - 11, 12):
        tag, length, start = directory[at:at + 3], int(directory[at + 3:at + 7]), int(directory[at + 7:at + 12])
        fields.setdefault(tag, []).append(record[base + start:base + start + length])
    if any(b"\x1faRailroads" in f for f in fields.get(b"650", [])):
        print(fields[b"001"][0].rstrip(b"\x1e").decode())
PY
new_catalogue() {  # ENGINE FOLDER
  local options=()
  if [ "$1" = pg ]; then
    drop_pg_schema qm_bench_run
    options=(--pg "$QM_PG_HOST" "$QM_PG_PORT" "$QM_PG_DATABASE" --pg-owner "$QM_PG_WRITER"
      --pg-reader "$QM_PG_READER" --pg-schema qm_bench_run)
  fi
  QM_OWNER_PASSWORD=${QM_PG_WRITER_PWD:-} QM_READER_PASSWORD=${QM_PG_READER_PWD:-} \
    QM_OPERATOR_PASSWORD=bench-operator-$$ scripts/new-catalogue "$2" "$work/bib.mrc" --auth "$work/auth.mrc" \
    --build "$build" "${options[@]}" >"$work/new-catalogue.log" 2>&1 ||
    { echo "catalogue.sh: new-catalogue failed" >&2; tail -n 5 "$work/new-catalogue.log" >&2; exit 1; }
  # The catalogue as made, to start each production run from.
  if [ "$1" = pg ]; then
    as_writer "$pg_bin/pg_dump" -Fc -n qm_bench_run -f "$work/pg-copy.dump"
  else
    cp "$2/catalogue.db" "$work/sqlite-copy.db"
  fi
  "$write_request" --old '150 BB $aRailroads' --new '150 BB $aRailways' \
    --message 'Railroads is now Railways' "$work/railways-$1.cor" >/dev/null
}
restore_catalogue() {  # ENGINE FOLDER
  if [ "$1" = pg ]; then
    drop_pg_schema qm_bench_run
    as_writer "$pg_bin/pg_restore" "$work/pg-copy.dump"
    pg_sql "SET client_min_messages TO error; ANALYZE"
  else
    rm -f "$2/catalogue.db"*
    cp "$work/sqlite-copy.db" "$2/catalogue.db"
  fi
}
# One run of the request, its queue and reports made afresh outside the
# timed command; prints what $timer (elapsed unless set) gives of it.
run_request() {  # ENGINE FOLDER [--test-mode]
  local engine=$1 folder=$2
  shift 2
  restore_catalogue "$engine" "$folder"
  find "$folder/reports" "$folder/archives" "$folder/queues" -type f -delete
  cp "$work/railways-$engine.cor" "$folder/queues/NONE/approved/railways.cor"
  (
    . "$folder/environment"
    [ -z "${run_odbc_ini:-}" ] || export ODBCINI=$run_odbc_ini
    "${timer:-elapsed}" "$quillmend" --start --exit-when-idle "$@"
  )
  grep -rhos '[0-9,]* records inspected' "$folder/reports" | tail -n 1 >"$work/inspected-$engine" || true
}
retrieve_records() {  # ENGINE FOLDER
  local uid=reader prefix=main.
  [ "$1" != pg ] || { uid=$QM_PG_READER; prefix=qm_bench_run.; }
  (
    . "$2/environment"
    QM_BENCH_READER_PWD=${QM_PG_READER_PWD:-unused} elapsed "$retrieve" --dsn QmOwnCatalogue --uid "$uid" \
      --pwd-env QM_BENCH_READER_PWD --prefix "$prefix" "$work/ids"
  )
}

engines=(sqlite)
[ -z "$postgres" ] || [ "$parts" = replay ] || engines+=(pg)
for engine in "${engines[@]}"; do new_catalogue "$engine" "$work/run-$engine"; done
echo "the request inspects $(wc -l <"$work/ids") records"

# Each round: per engine the retrieval, the test-mode run and the
# production run.
time_runs() {
  for _ in $(seq "$runs"); do
    line=""
    for engine in "${engines[@]}"; do
      r=$(retrieve_records "$engine" "$work/run-$engine")
      t=$(run_request "$engine" "$work/run-$engine" --test-mode)
      p=$(run_request "$engine" "$work/run-$engine")
      line="$line $r $t $p"
    done
    echo "$line"
  done >"$work/rounds"
  median_of() { awk -v f="$1" '{ print $f }' "$work/rounds" | median; }
  local at=0 engine name
  for engine in "${engines[@]}"; do
    name=SQLite
    [ "$engine" = sqlite ] || name=PostgreSQL
    echo "$name, medians: retrieval $(median_of $((at + 1))) s, test mode $(median_of $((at + 2))) s," \
      "production $(median_of $((at + 3))) s ($(cat "$work/inspected-$engine"))"
    at=$((at + 3))
  done
  column() {  # NAME FIELD-A FIELD-B GOAL: the median of the rounds' ratios B/A
    awk -v a="$2" -v b="$3" '{ printf "%s %s %.4f\n", $a, $b, $b / $a }' "$work/rounds" | median_ratio "$1" "$4"
  }
  column "SQLite, test mode/retrieval" 1 2 2
  if [ -n "$postgres" ]; then
    column "PostgreSQL, test mode/retrieval" 4 5 2
    column "test mode, PostgreSQL/SQLite" 2 5 2
    column "production, PostgreSQL/SQLite" 3 6 2
  fi
}

# The statements of a production run, from BatchCat's connection alone (its
# data source loads the trace as well, the reader's does not), then in each
# round the production run and the replay, both by elapsed and processor
# time.
time_replay() {
  local folder=$work/run-sqlite
  sed "/^\[QmOwnWriter\]/,/^\[/ s|^LoadExt=.*|&,$PWD/$statement_trace|" "$folder/odbc/odbc.ini" \
    >"$work/traced-odbc.ini"
  rm -f "$work/replay.trace"
  QM_SQLITE_TRACE=$work/replay.trace run_odbc_ini=$work/traced-odbc.ini run_request sqlite "$folder" >/dev/null
  echo "replay: $(grep -rhos '[0-9,]* records changed' "$folder/reports" | tail -n 1)," \
    "$(grep -ac '^COMMIT' "$work/replay.trace") transactions committed," \
    "$(($(grep -aEc '^[0-9]+ [0-9]+$' "$work/replay.trace") - $(grep -aEc '^(BEGIN|COMMIT|ROLLBACK|PRAGMA)' \
      "$work/replay.trace"))) statements"
  for _ in $(seq "$runs"); do
    p=$(timer=timed run_request sqlite "$folder")
    restore_catalogue sqlite "$folder"
    r=$(timed "$replay" "$folder/catalogue.db" "$PWD/$extension" "$work/replay.trace")
    echo "$r $p"
  done >"$work/replay-rounds"
  echo "SQLite, production and replay, elapsed: medians $(awk '{ print $3 }' "$work/replay-rounds" | median) s" \
    "and $(awk '{ print $1 }' "$work/replay-rounds" | median) s (a sync at each commit in both)"
  awk '{ printf "%s %s %.4f\n", $2, $4, $4 / $2 }' "$work/replay-rounds" |
    median_ratio "SQLite, production/replay, processor time" 2
}

[ "$parts" = replay ] || time_runs
[ "$parts" = runs ] || time_replay
