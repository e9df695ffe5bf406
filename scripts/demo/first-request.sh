#!/bin/sh
# A first request on a catalogue of one's own records, line for line as the
# README gives it. From the top of a clone, after building: CATALOGUE names
# a new folder, RECORDS a file of bibliographic records, RECORD the number
# of a record to look at afterwards; NEW_CATALOGUE_OPTIONS may hold --pg
# and its values. BUILD is the build folder (build/default).
set -e
BUILD=${BUILD:-build/default}
scripts/new-catalogue "$CATALOGUE" "$RECORDS" --build "$BUILD" $NEW_CATALOGUE_OPTIONS
. "$CATALOGUE/environment"
$BUILD/tools/write_request/qm_write_request --old '150 BB $aRailroads' --new '150 BB $aRailways' \
  --message 'Railroads is now Railways' "$CATALOGUE/queues/NONE/approved/railways.cor"
$BUILD/src/application/quillmend --start --test-mode --exit-when-idle
$BUILD/src/application/quillmend --start --exit-when-idle
$BUILD/tools/show_record/qm_show_record "$RECORD"
