#!/usr/bin/env bash
# tools/test.sh stops every Wine session it started, on every way out: all suites passing, a suite
# failing (each architecture's, the clang build's), a session that fails to start, a Ctrl-C to its
# process group and a TERM to its own process alone while a suite runs, where it dies of the
# signal. Run in a copy of the script beside fakes of what it runs: set-up, the fuzzers, the
# session, the later tests, cmake and ctest, each noting in a log what it was asked.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/supervised.sh"
root=$(cd "$here/../.." && pwd)
scratch=$(mktemp -d)
source "$here/holders.sh"
trap 'kill_holders_of "$scratch"; rm -rf "$scratch"' EXIT
expect_label="test script"
source "$here/expect.sh"

tree=$scratch/tree
mkdir -p "$tree/tools" "$tree/tests/common" "$tree/tests/wine" "$tree/tests/release" "$scratch/bin"
cp "$root/tools/test.sh" "$tree/tools/"
cp "$root"/tests/common/{supervised.sh,supervisor.py,process_tree.py,settings.sh} "$tree/tests/common/"
cp "$root/tests/wine/session_settings.sh" "$tree/tests/wine/"
for fake in tools/setup.sh tools/fuzz.sh tests/wine/run_script_test.sh tests/release/reproducible.sh; do
  printf '#!/usr/bin/env bash\necho "%s" >>"$FAKE_LOG"\n' "${fake##*/}" >"$tree/$fake"
done
cat >"$tree/tests/wine/session.sh" <<'SESSION'
case $1 in
  start) echo "start ${2##*/build/}" >>"$FAKE_LOG"
         [ "$FAKE_FAILING" != "start $3" ] || exit 1
         echo "export FAKE_SESSION=$2" ;;
  stop) echo "stop ${2##*/build/}" >>"$FAKE_LOG" ;;
esac
SESSION
# ctest noting what it runs: failing, or hanging (its log held open, so that it is found), where
# asked to. Hanging, it lives 30 s at most.
cat >"$scratch/bin/ctest" <<'CTEST'
#!/usr/bin/env bash
echo "ctest $*" >>"$FAKE_LOG"
[ "$FAKE_FAILING" != "ctest $*" ] || exit 8
if [ "$FAKE_HANGING" = "ctest $*" ]; then
  exec 9>>"$FAKE_LOG"
  echo hanging >>"$FAKE_LOG"
  exec sleep 30
fi
CTEST
printf '#!/bin/sh\n' >"$scratch/bin/cmake"
chmod +x "$tree"/tools/*.sh "$tree"/tests/*/*.sh "$scratch/bin"/*

# "stopped" when each session started was stopped after, else what was left.
sessions_left() {
  local left
  left=$(awk '$1 == "start" { up[$2] = 1 } $1 == "stop" { delete up[$2] }
    END { for (s in up) printf "%s ", s }' "$1")
  echo "${left:-stopped}"
}

# ROW|FAILING|HANGING|SIGNAL TO|STATUS|SESSIONS STARTED: a signalled run is run by a caller without traps that
# runs it twice, where the second run must never begin (to the group), or by one that keeps how
# it ended (to the process alone).
while IFS='|' read -r row failing hanging signal wanted starts; do
  log=$scratch/$row.log
  : >"$log"
  run=(env PATH="$scratch/bin:$PATH" FAKE_LOG="$log" FAKE_FAILING="$failing"
    FAKE_HANGING="$hanging" timeout -k 2 30)
  status=0
  case $signal in
    "")
      "${run[@]}" "$tree/tools/test.sh" >/dev/null 2>&1 || status=$? ;;
    "INT group")
      set -m
      "${run[@]}" bash -c '"$0"; echo "second run" >>"$FAKE_LOG"; "$0"' "$tree/tools/test.sh" \
        >/dev/null 2>&1 &
      caller=$!
      set +m
      for _ in $(seq 100); do ! grep -q hanging "$log" || break; sleep 0.05; done
      kill -INT -- "-$caller"
      wait "$caller" || status=$? ;;
    "TERM process")
      "${run[@]}" python3 "$here/recording_caller.py" "$scratch/$row" 25 "$tree/tools/test.sh" \
        >/dev/null 2>&1 &
      caller=$!
      for _ in $(seq 100); do ! grep -q hanging "$log" || break; sleep 0.05; done
      # test.sh, by the number its caller keeps unreaped until it ends.
      kill -TERM "$(cat "$scratch/$row.pid")"
      wait "$caller" || true
      status=$(cat "$scratch/$row.ended") ;;
  esac
  expect "$row: test.sh ends as it should" "$status" "$wanted"
  expect "$row: every session it started is stopped" "$(sessions_left "$log")" stopped
  expect "$row: sessions started" "$(grep -c '^start' "$log" || true)" "$starts"
  case $row in
    all-pass) expect "$row: the later tests ran" "$(grep -c '^reproducible.sh$' "$log")" 1 ;;
    *) expect "$row: nothing ran after it failed" \
         "$(grep -c '^reproducible.sh$\|^second run$' "$log" || true)" 0 ;;
  esac
done <<ROWS
all-pass||||0|2
win32-suite-fails|ctest --preset windows --timeout 600|||8|1
clang-suite-fails|ctest --preset windows-clang --timeout 600|||8|1
win64-suite-fails|ctest --preset windows64 --timeout 600|||8|2
win32-start-fails|start win32|||1|1
ctrl-c-in-a-suite||ctest --preset windows64 --timeout 600|INT group|130|2
term-to-it-alone||ctest --preset windows64 --timeout 600|TERM process|-15|2
ROWS
expect_summary
