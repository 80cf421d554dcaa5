#!/usr/bin/env bash
# README command 1: install what is missing, build, start corvane on its embedded default database.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build=${CORVANE_BUILD_DIR:-$root/build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run: no display found; starting under Xvfb" >&2
    exec xvfb-run -a "$build/app/corvane" "$@"
fi
exec "$build/app/corvane" "$@"
