#!/usr/bin/env bash
# README command 2: install what is missing, build, run every test on SQLite and on a throwaway
# PostgreSQL server that this script starts and always stops. The tests run with the workstation's
# zone at UTC+8 (TZ, Asia/Shanghai unless CORVANE_TEST_TZ names another) and the server at UTC,
# so that a date moved by a conversion between zones shows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/check-prompts.sh"
"$root/scripts/build.sh"
build=${CORVANE_BUILD_DIR:-$root/build}

export TZ=${CORVANE_TEST_TZ:-Asia/Shanghai}
export CORVANE_PG_TIMEZONE=${CORVANE_PG_TIMEZONE:-UTC}
export CORVANE_PG_DIR=${CORVANE_PG_DIR:-/tmp/corvane-pgtest-$$}
trap '"$root/scripts/pg-test-server.sh" stop' EXIT
eval "export $("$root/scripts/pg-test-server.sh" start)"
echo "test: PostgreSQL test server at ${CORVANE_TEST_PG}"

export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
