#!/bin/sh
# Runs a test binary with TMPDIR and HOME pointing at empty folders (and no
# XDG_CONFIG_HOME), and fails when the tests leave anything in either: their
# files belong in the private folder their main makes.
set -eu
work=$(mktemp -d "${TMPDIR:-/tmp}/qm-keeps-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp" "$work/home"
if ! env -u XDG_CONFIG_HOME TMPDIR="$work/tmp" HOME="$work/home" "$@" >"$work/log" 2>&1; then
  cat "$work/log"
  exit 1
fi
left=$(find "$work/tmp" "$work/home" -mindepth 1 | sed "s|^$work/||")
if [ -n "$left" ]; then
  echo "the tests left files outside their own folder:"
  echo "$left"
  exit 1
fi
