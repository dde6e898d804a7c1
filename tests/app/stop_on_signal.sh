#!/usr/bin/env bash
# A headless run stopped by a signal ends as a quit does: exit status 0 and its report written.
#   stop_on_signal.sh TARSEL_EXECUTABLE WORK_DIR
set -u
exe="$1"
work="$2"
status=0
for sig in TERM INT HUP; do
  rm -rf "$work/$sig"
  mkdir -p "$work/$sig"
  report="$work/$sig/report.json"
  # No frame or time limit: only the signal can end this run.
  "$exe" --headless --scene Playground --autoplay --seed 1 --data-dir "$work/$sig/data" --report "$report" \
    >"$work/$sig/out.log" 2>&1 &
  pid=$!
  # Give it time to start its match, then ask it to stop.
  sleep 2
  kill -s "$sig" "$pid"
  waited=0
  while kill -0 "$pid" 2>/dev/null && [ $waited -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
  if kill -0 "$pid" 2>/dev/null; then
    echo "SIG$sig: the run did not stop within 10 seconds" >&2
    kill -s KILL "$pid"
    status=1
    continue
  fi
  wait "$pid"
  rc=$?
  if [ $rc -ne 0 ]; then echo "SIG$sig: exit status $rc, expected 0" >&2; status=1; fi
  if ! grep -q "\"stopped_by\": \"SIG$sig\"" "$report" 2>/dev/null; then
    echo "SIG$sig: no report naming the signal at $report" >&2
    tail -n 20 "$work/$sig/out.log" >&2
    status=1
  fi
  if [ ! -f "$work/$sig/data/prefs.json" ]; then echo "SIG$sig: preferences were not flushed" >&2; status=1; fi
done
exit $status
