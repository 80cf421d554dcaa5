#!/usr/bin/env bash
# Starts or stops a throwaway PostgreSQL server for the tests, on loopback only, with its own
# data directory and port. "start" prints the connection settings as shell assignments.
# The server runs in its own time zone (CORVANE_PG_TIMEZONE, UTC unless set), apart from the
# workstation's, so that a date or time converted between zones on the way shows in the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${CORVANE_PG_DIR:-$root/.pgtest}
port=${CORVANE_PG_PORT:-54329}
timezone=${CORVANE_PG_TIMEZONE:-UTC}
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)

as_pg() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "${1:-}" in
start)
    [ -n "$bindir" ] || { echo "pg-test-server: PostgreSQL is not installed" >&2; exit 1; }
    "$0" stop >/dev/null 2>&1 || true
    rm -rf "$dir"
    mkdir -p "$dir"
    if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$dir"; fi
    as_pg "$bindir/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
    as_pg "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200 -c timezone=$timezone -c log_timezone=$timezone" start >/dev/null
    echo "CORVANE_TEST_PG='host=127.0.0.1 port=$port user=postgres'"
    ;;
stop)
    if [ -n "$bindir" ] && [ -f "$dir/data/postmaster.pid" ]; then
        as_pg "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null || true
    fi
    rm -rf "$dir"
    ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
