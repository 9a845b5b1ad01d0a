#!/bin/sh
# The program's two files, run on the built executable and views library:
#   views-library.sh EXECUTABLE LIBRARY SERVICES-SCRIPT libraries|missing|installed|broken
# "libraries": Qt Quick and QML are among the views library's libraries and not the executable's.
# "missing": an executable without its views library says so and does not start.
# "installed": in an installed layout (<prefix>/bin, <prefix>/lib/corvelle) the library is found
#   and loaded after the launch, on a private desktop.
# "broken": a file in the library's place that cannot be loaded ends the program with its reason.
set -u
program=$1
library=$2
services=$3
case_name=$4

fail() {
  echo "views-library $case_name: $*" >&2
  exit 1
}

scratch=$(mktemp -d) || exit 1
folder=
program_pid=
cleanup() {
  test -n "$program_pid" && kill "$program_pid" 2>/dev/null
  test -n "$folder" && "$services" stop "$folder" >/dev/null 2>&1
  rm -rf "$scratch"
}
trap cleanup EXIT

needed() {
  readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'
}

# A private runtime, data and config folder, so that nothing of the user's is read or touched.
private_folders() {
  export XDG_RUNTIME_DIR="$scratch/run" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
}

# Starts the program on a private desktop and waits (bounded) until its log has the line `$1` or
# the program has ended; the log is $scratch/log.
run_until() {
  eval "$("$services" start desktop)" || fail "the private desktop did not start"
  folder=$CORVELLE_TEST_SERVICES_DIR
  "$run_program" --mock >"$scratch/log" 2>&1 &
  program_pid=$!
  tries=0
  while kill -0 "$program_pid" 2>/dev/null; do
    grep -q "$1" "$scratch/log" && return 0
    tries=$((tries + 1))
    test $tries -gt 600 && fail "neither \"$1\" nor an end within 60 s: $(tail -n 20 "$scratch/log")"
    sleep 0.1
  done
  wait "$program_pid"
  status=$?
  program_pid=
  return 0
}

case $case_name in
libraries)
  needed "$program" >"$scratch/program"
  needed "$library" >"$scratch/library"
  for name in libQt6Quick libQt6Qml libQt6QmlModels; do
    grep -q "^$name\.so" "$scratch/program" && fail "the executable needs $name: $(tr '\n' ' ' <"$scratch/program")"
  done
  for name in libQt6Quick libQt6Qml; do
    grep -q "^$name\.so" "$scratch/library" || fail "the views library does not need $name: $(tr '\n' ' ' <"$scratch/library")"
  done
  ;;
missing)
  private_folders
  cp "$program" "$scratch/corvelle"
  "$scratch/corvelle" --mock >"$scratch/out" 2>"$scratch/err"
  status=$?
  test $status -eq 1 || fail "exited with $status"
  grep -q 'Corvelle views: cannot load the views library path=libcorvelle-views.so reason=missing' "$scratch/err" ||
    fail "stderr: $(cat "$scratch/err")"
  ;;
installed)
  private_folders
  mkdir -p "$scratch/prefix/bin" "$scratch/prefix/lib/corvelle"
  cp "$program" "$scratch/prefix/bin/corvelle"
  cp "$library" "$scratch/prefix/lib/corvelle/libcorvelle-views.so"
  run_program="$scratch/prefix/bin/corvelle"
  run_until "Corvelle panels: first Qt Quick window warmed"
  test -n "$program_pid" || fail "the program ended ($status): $(tail -n 20 "$scratch/log")"
  grep -q "Corvelle views: loaded path=$scratch/prefix/lib/corvelle/libcorvelle-views.so" "$scratch/log" ||
    fail "no load line: $(grep 'Corvelle views' "$scratch/log")"
  # Loaded after the talk key was armed, not before.
  armed=$(grep -n 'Corvelle talk key armed' "$scratch/log" | head -n 1 | cut -d: -f1)
  loaded=$(grep -n 'Corvelle views: loaded' "$scratch/log" | head -n 1 | cut -d: -f1)
  test -n "$armed" && test "$armed" -lt "$loaded" || fail "loaded at line $loaded, the talk key armed at line ${armed:-none}"
  ;;
broken)
  private_folders
  cp "$program" "$scratch/corvelle"
  printf 'not a library\n' >"$scratch/libcorvelle-views.so"
  run_program="$scratch/corvelle"
  run_until "a line no program writes"
  test -z "$program_pid" || fail "still running"
  test "$status" -eq 1 || fail "exited with $status: $(tail -n 20 "$scratch/log")"
  grep -q "Corvelle views: cannot load the views library path=$scratch/libcorvelle-views.so reason=.*libcorvelle-views.so" "$scratch/log" ||
    fail "no reason: $(grep 'Corvelle views' "$scratch/log")"
  ;;
*)
  fail "no such case"
  ;;
esac
