#!/bin/sh
# The program's command line, run on the built executable:
#   command-line.sh EXECUTABLE VERSION help|version|unknown|folder
# "unknown" listens on the instance socket of a scratch runtime folder as a running copy would,
# and checks that an unknown option or a stray word hands nothing over (a plain voxlet: link, run the same way
# first, shows that the listener sees a hand-off).
set -u
program=$1
version=$2
case_name=$3

fail() {
  echo "command-line $case_name: $*" >&2
  exit 1
}

scratch=$(mktemp -d) || exit 1
trap 'kill "$listener" 2>/dev/null; rm -rf "$scratch"' EXIT
listener=

case $case_name in
help)
  out=$("$program" --help 2>"$scratch/err") || fail "--help exited with $?"
  test -s "$scratch/err" && fail "--help wrote to standard error: $(cat "$scratch/err")"
  printf '%s\n' "$out" | head -n 1 | grep -q '^Usage: corvelle \[OPTION\]\.\.\. \[voxlet:URL\]\.\.\.$' ||
    fail "no usage line: $out"
  for option in --smoke --headless --byok --mock --demo-listening --help --version; do
    printf '%s\n' "$out" | grep -Eq -- "^  $option +[a-z]" || fail "$option is not described: $out"
  done
  ;;
version)
  out=$("$program" --version) || fail "--version exited with $?"
  test "$out" = "Corvelle $version" || fail "printed '$out'"
  ;;
unknown)
  export XDG_RUNTIME_DIR="$scratch/run"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR/corvelle"
  # A running copy: answers "ok" to each hand-off and notes what it received.
  /usr/bin/python3 - "$XDG_RUNTIME_DIR/corvelle/instance.socket" "$scratch/received" <<'PY' &
import os, socket, sys
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1])
server.listen(4)
open(sys.argv[2] + ".ready", "w").close()
while True:
    connection, _ = server.accept()
    data = b""
    while True:
        chunk = connection.recv(4096)
        if not chunk:
            break
        data += chunk
    with open(sys.argv[2], "ab") as received:
        received.write(data)
    connection.sendall(b"ok\n")
    connection.close()
PY
  listener=$!
  tries=0
  until test -e "$scratch/received.ready"; do
    tries=$((tries + 1))
    test $tries -gt 100 && fail "the listener did not start"
    sleep 0.05
  done

  "$program" voxlet://auth-callback?probe=1 >/dev/null 2>&1 || fail "a plain link was not handed over ($?)"
  grep -q 'voxlet://auth-callback?probe=1' "$scratch/received" 2>/dev/null || fail "the listener saw no hand-off"
  : >"$scratch/received"

  # An unknown option and a stray word are refused alike: status 2, the reason and the usage on
  # standard error, nothing handed over.
  for refused in "--bogus|corvelle: unknown option '--bogus'" \
    "stray|corvelle: unexpected argument 'stray' (only options and voxlet: links are taken)"; do
    word=${refused%%|*}
    line=${refused#*|}
    "$program" "$word" voxlet://auth-callback?probe=2 >"$scratch/out" 2>"$scratch/err"
    status=$?
    test $status -eq 2 || fail "$word: exited with $status"
    test -s "$scratch/out" && fail "$word: wrote to standard output: $(cat "$scratch/out")"
    head -n 1 "$scratch/err" | grep -qxF -- "$line" || fail "$word: stderr: $(cat "$scratch/err")"
    grep -q '^Usage: corvelle ' "$scratch/err" || fail "$word: no usage on standard error"
    test -s "$scratch/received" && fail "$word: handed over: $(cat "$scratch/received")"
  done
  ;;
folder)
  # The instance socket's folder in a runtime folder others may write to: one open to them, a
  # link, or another user's is refused before anything starts, with the reason and the folder.
  export XDG_RUNTIME_DIR="$scratch/run"
  mkdir -p "$XDG_RUNTIME_DIR" "$scratch/elsewhere"
  chmod 1777 "$XDG_RUNTIME_DIR"
  chmod 700 "$scratch/elsewhere"
  for found in open link others; do
    rm -rf "$XDG_RUNTIME_DIR/corvelle"
    case $found in
    open) mkdir -m 777 "$XDG_RUNTIME_DIR/corvelle" && chmod 777 "$XDG_RUNTIME_DIR/corvelle" ;;
    link) ln -s "$scratch/elsewhere" "$XDG_RUNTIME_DIR/corvelle" ;;
    others)
      test "$(id -u)" -eq 0 || continue
      mkdir -m 700 "$XDG_RUNTIME_DIR/corvelle" && chown 65534 "$XDG_RUNTIME_DIR/corvelle"
      ;;
    esac
    "$program" >"$scratch/out" 2>"$scratch/err"
    status=$?
    test $status -eq 1 || fail "$found: exited with $status: $(cat "$scratch/err")"
    grep -qF "the instance socket's folder is not a private folder of this user — not starting" "$scratch/err" ||
      fail "$found: stderr: $(cat "$scratch/err")"
    grep -qF "path=$XDG_RUNTIME_DIR/corvelle " "$scratch/err" || fail "$found: no folder named: $(cat "$scratch/err")"
    test -e "$XDG_RUNTIME_DIR/corvelle/instance.socket" && fail "$found: a socket was made"
    test -e "$scratch/elsewhere/instance.lock" && fail "$found: the link was followed"
  done
  # A runtime folder so deep that the socket's path does not fit a socket's address: said as such,
  # not taken for another copy that answers.
  deep="$scratch/$(printf 'd%.0s' $(seq 1 80))"
  mkdir -m 700 -p "$deep"
  XDG_RUNTIME_DIR="$deep" "$program" >"$scratch/out" 2>"$scratch/err"
  status=$?
  test $status -eq 1 || fail "deep: exited with $status: $(cat "$scratch/err")"
  grep -qF "the instance socket's path is too long for a socket — not starting path=$deep/corvelle/instance.socket" \
    "$scratch/err" || fail "deep: stderr: $(cat "$scratch/err")"
  test -e "$deep/corvelle" && fail "deep: a folder was made"
  ;;
*)
  fail "no such case"
  ;;
esac
exit 0
