#!/bin/sh
# The program's two files, run on the built executable and views library:
#   views-library.sh EXECUTABLE LIBRARY SERVICES-SCRIPT libraries|missing|installed|broken|rollback
# "libraries": Qt Quick and QML are among the views library's libraries and not the executable's.
# "missing": an executable without its views library says so and does not start.
# "installed": in an installed layout (<prefix>/bin, <prefix>/lib/corvelle) the library is found,
#   not loaded while the program idles after its launch, and loaded for its first window, on a
#   private desktop.
# "broken": a file in the library's place that cannot be loaded ends the program with its reason
#   at its first panel.
# "rollback": a freshly installed version whose library cannot be loaded has not completed its
#   launch: its next start goes back to the version before.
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
status=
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
  mkdir -m 700 -p "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/Corvelle"
  # A returning user: the first-run tour, which would open the hub at the launch, is finished.
  python3 -c 'import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE IF NOT EXISTS settings_kv (key TEXT PRIMARY KEY, value TEXT NOT NULL)")
db.execute("INSERT OR REPLACE INTO settings_kv VALUES (?, ?)", ("onboarding.done.local", "1"))
db.commit()' "$XDG_DATA_HOME/Corvelle/quorrel.sqlite" || fail "the data folder could not be prepared"
  chmod 600 "$XDG_DATA_HOME/Corvelle/quorrel.sqlite"
}

# Starts the program on a private desktop and waits (bounded) until its log has the line `$1` or
# the program has ended; the log is $scratch/log.
run_until() {
  # The start's own status: `eval "$(…)"` would take an empty output for success and leave the
  # display and folder of the desktop before in place.
  started=$("$services" start desktop) || fail "the private desktop did not start"
  eval "$started"
  folder=$CORVELLE_TEST_SERVICES_DIR
  # Emptied here, before the program starts: the background job truncates the log only once it
  # runs, and until then the loop below would read the log of the start before, find the line
  # there, and have the talk key pressed before this program listens.
  : >"$scratch/log"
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

# The user holds the talk key for a second.
take() {
  xdotool keydown Super_R && sleep 1 && xdotool keyup Super_R || fail "xdotool could not press the talk key"
}

# Waits (bounded) until the running program has ended; its status is $status.
wait_for_end() {
  tries=0
  while kill -0 "$program_pid" 2>/dev/null; do
    tries=$((tries + 1))
    test $tries -gt 300 && fail "still running after 30 s: $(tail -n 20 "$scratch/log")"
    sleep 0.1
  done
  wait "$program_pid"
  status=$?
  program_pid=
}

# Waits (bounded) until the running program's log has the line `$1`.
wait_for() {
  tries=0
  until grep -q "$1" "$scratch/log"; do
    kill -0 "$program_pid" 2>/dev/null || fail "ended before \"$1\": $(tail -n 20 "$scratch/log")"
    tries=$((tries + 1))
    test $tries -gt 300 && fail "no \"$1\" within 30 s: $(tail -n 20 "$scratch/log")"
    sleep 0.1
  done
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
  run_program="$scratch/corvelle"
  run_until "a line no program writes"
  test -z "$program_pid" && test "$status" -eq 1 || fail "exited with ${status:-nothing}: $(tail -n 20 "$scratch/log")"
  grep -q 'Corvelle views: cannot load the views library path=libcorvelle-views.so reason=missing' "$scratch/log" ||
    fail "log: $(cat "$scratch/log")"
  if grep -q 'Corvelle talk key armed' "$scratch/log"; then fail "it started: $(cat "$scratch/log")"; fi
  ;;
installed)
  private_folders
  mkdir -p "$scratch/prefix/bin" "$scratch/prefix/lib/corvelle"
  cp "$program" "$scratch/prefix/bin/corvelle"
  cp "$library" "$scratch/prefix/lib/corvelle/libcorvelle-views.so"
  run_program="$scratch/prefix/bin/corvelle"
  run_until "Corvelle talk key armed"
  test -n "$program_pid" || fail "the program ended ($status): $(tail -n 20 "$scratch/log")"
  # Idle after its launch, the program loads nothing of Qt Quick.
  sleep 2
  if grep -q 'Corvelle views: loaded' "$scratch/log"; then fail "loaded at launch: $(cat "$scratch/log")"; fi
  # A take on this desktop without a sound server: its microphone notice loads the library.
  take
  wait_for "Corvelle views: loaded"
  grep -q "Corvelle views: loaded path=$scratch/prefix/lib/corvelle/libcorvelle-views.so" "$scratch/log" ||
    fail "no load line: $(grep 'Corvelle views' "$scratch/log")"
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended after loading: $(tail -n 20 "$scratch/log")"
  ;;
broken)
  private_folders
  cp "$program" "$scratch/corvelle"
  printf 'not a library\n' >"$scratch/libcorvelle-views.so"
  run_program="$scratch/corvelle"
  run_until "Corvelle talk key armed"
  test -n "$program_pid" || fail "the program ended before its first panel ($status): $(tail -n 20 "$scratch/log")"
  take
  wait_for_end
  test "$status" -eq 1 || fail "exited with $status: $(tail -n 20 "$scratch/log")"
  grep -q "Corvelle views: cannot load the views library path=$scratch/libcorvelle-views.so reason=.*libcorvelle-views.so" "$scratch/log" ||
    fail "no reason: $(grep 'Corvelle views' "$scratch/log")"
  ;;
rollback)
  private_folders
  root="$XDG_DATA_HOME/Corvelle/app"
  for version in 1.0 2.0; do
    mkdir -p "$root/versions/$version/bin" "$root/versions/$version/lib/corvelle"
    cp "$program" "$root/versions/$version/bin/corvelle"
  done
  cp "$library" "$root/versions/1.0/lib/corvelle/libcorvelle-views.so"
  printf 'not a library\n' >"$root/versions/2.0/lib/corvelle/libcorvelle-views.so"
  ln -s versions/2.0 "$root/current"
  printf '{"pending":"2.0","previous":"1.0","pendingStarted":false,"refused":[]}' >"$root/update-state.json"
  run_program="$root/current/bin/corvelle"
  run_until "a line no program writes"
  test -z "$program_pid" && test "$status" -eq 1 || fail "the fresh version did not end ($status)"
  grep -q '"pendingStarted":true' "$root/update-state.json" || fail "state: $(cat "$root/update-state.json")"
  "$services" stop "$folder" >/dev/null 2>&1
  folder=
  run_until "Corvelle talk key armed"
  test -n "$program_pid" || fail "the start after did not run ($status): $(tail -n 20 "$scratch/log")"
  # The version before has completed its launch long ago: its library waits for its first panel.
  if grep -q 'Corvelle views: loaded' "$scratch/log"; then fail "loaded at launch: $(cat "$scratch/log")"; fi
  take
  wait_for "Corvelle views: loaded"
  test "$(readlink "$root/current")" = "versions/1.0" || fail "current is $(readlink "$root/current")"
  grep -q '"refused":\["2.0"\]' "$root/update-state.json" || fail "state: $(cat "$root/update-state.json")"
  grep -q "Corvelle views: loaded path=$root/versions/1.0/lib/corvelle/libcorvelle-views.so" "$scratch/log" ||
    fail "$(grep 'Corvelle views' "$scratch/log")"
  ;;
*)
  fail "no such case"
  ;;
esac
