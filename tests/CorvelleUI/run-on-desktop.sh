#!/usr/bin/env bash
# Runs a view test program on a private desktop of its own (scripts/test-services desktop), with
# Qt Quick's OpenGL scene graph on Mesa's llvmpipe, never the software backend. A desktop that
# does not come up fails the test.
set -euo pipefail

services=${CORVELLE_TEST_SERVICES_SCRIPT:?the services script is not named}
env_lines=$("$services" start desktop) || {
  echo "run-on-desktop: the private desktop did not start" >&2
  exit 1
}
eval "$env_lines"
trap '"$services" stop "$CORVELLE_TEST_SERVICES_DIR"' EXIT

# The views' own files (the settings, the invites and exports they write, the runtime folder) go
# to a home of this run's own; the QML disk cache stays in the build folder, so that later runs
# reuse the views compiled by an earlier one.
home="$CORVELLE_TEST_SERVICES_DIR/home"
mkdir -p "$home/config" "$home/data" "$home/runtime"
chmod 700 "$home/runtime"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime"
export XDG_CACHE_HOME="${CORVELLE_VIEW_TEST_CACHE:-$home/cache}"

export QT_QPA_PLATFORM=xcb QSG_RHI_BACKEND=opengl LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
unset QT_QUICK_BACKEND QT_QPA_PLATFORMTHEME
# Mesa leaks from a module it unloads, where no suppression can match it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
mkdir -p "${CORVELLE_SCREENSHOTS:-/tmp}"
"$@"
