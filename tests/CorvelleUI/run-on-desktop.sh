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

export QT_QPA_PLATFORM=xcb QSG_RHI_BACKEND=opengl LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
unset QT_QUICK_BACKEND QT_QPA_PLATFORMTHEME
# Mesa leaks from a module it unloads, where no suppression can match it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
mkdir -p "${CORVELLE_SCREENSHOTS:-/tmp}"
"$@"
