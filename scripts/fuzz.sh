#!/usr/bin/env bash
# Builds every libFuzzer target (tests/fuzz/fuzz_*.cpp) with clang and runs each for SECONDS.
#
#   scripts/fuzz.sh [SECONDS]          default 60 seconds per target
#   FUZZ_RUNS=N scripts/fuzz.sh         N executions per target instead of a time (make fuzz: 10 million)
#   FUZZ_PARALLEL=K ...                 run K targets at once (default 1)
#   FUZZ_BUILD_DIR=dir scripts/fuzz.sh  build somewhere other than build-fuzz/
#   FUZZ_TARGETS="fuzz_a fuzz_b" ...    run only these targets
#
# Seeds live in tests/fuzz/corpus/<name>/ and are only read; inputs the fuzzer finds go to
# <build>/corpus/<name>/. A crash, a sanitizer report, a timeout or running out of memory fails the
# run and keeps the input that caused it in tests/fuzz/crashes/<name>-<kind>-<hash>.
set -euo pipefail

SECONDS_PER_TARGET="${1:-60}"
if ! [[ "$SECONDS_PER_TARGET" =~ ^[0-9]+$ ]] || [ "$SECONDS_PER_TARGET" -lt 1 ]; then
  echo "usage: $0 [SECONDS]" >&2
  exit 2
fi

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
SEEDS="$ROOT/tests/fuzz/corpus"
CRASHES="$ROOT/tests/fuzz/crashes"
JOBS="${JOBS:-$(nproc)}"

shopt -s nullglob
sources=("$ROOT"/tests/fuzz/fuzz_*.cpp)
if [ ${#sources[@]} -eq 0 ]; then
  echo "fuzz: no tests/fuzz/fuzz_*.cpp targets" >&2
  exit 1
fi
targets=()
for s in "${sources[@]}"; do targets+=("$(basename "$s" .cpp)"); done
if [ -n "${FUZZ_TARGETS:-}" ]; then read -r -a targets <<<"$FUZZ_TARGETS"; fi

# The libraries get coverage instrumentation too, so the fuzzer is guided inside the engine.
# clang 14 cannot compile coroutines with coverage counters plus the function-type check
# ("Cannot represent a difference across sections"), so that one check of -fsanitize=undefined is off.
FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-omit-frame-pointer"
echo "fuzz: configuring $BUILD"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" \
  -DTARSEL_BUILD_FUZZ=ON -DTARSEL_BUILD_TESTS=OFF -DTARSEL_BUILD_BENCH=OFF >/dev/null
echo "fuzz: building ${targets[*]}"
cmake --build "$BUILD" -j "$JOBS" --target "${targets[@]}"

RUNS="${FUZZ_RUNS:-}"
if [ -n "$RUNS" ] && ! [[ "$RUNS" =~ ^[0-9]+$ ]]; then
  echo "fuzz: FUZZ_RUNS must be a whole number" >&2
  exit 2
fi
PARALLEL="${FUZZ_PARALLEL:-1}"
if [ -n "$RUNS" ]; then limit=(-runs="$RUNS"); what="$RUNS executions"; else
  limit=(-max_total_time="$SECONDS_PER_TARGET"); what="${SECONDS_PER_TARGET}s"; fi

mkdir -p "$CRASHES"
run_one() {
  local name="$1" exe="$BUILD/fuzz/$1" work="$BUILD/corpus/$1" log="$BUILD/$1.log"
  mkdir -p "$work" "$SEEDS/$name"
  echo "fuzz: running $name for $what (log $log)"
  local start=$SECONDS rc=0
  # The first folder receives new inputs; the seed folder after it is read only.
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1" \
  UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1" \
    "$exe" "$work" "$SEEDS/$name" \
      "${limit[@]}" -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$CRASHES/$name-" >"$log" 2>&1 || rc=$?
  echo "$rc $((SECONDS - start))" >"$BUILD/$name.status"
}

pids=()
for name in "${targets[@]}"; do
  rm -f "$BUILD/$name.status"
  run_one "$name" &
  pids+=($!)
  while [ "$(jobs -rp | wc -l)" -ge "$PARALLEL" ]; do wait -n || true; done
done
wait || true

failed=()
for name in "${targets[@]}"; do
  log="$BUILD/$name.log"
  read -r rc took <"$BUILD/$name.status" 2>/dev/null || { rc=1; took=0; }
  if [ "$rc" -ne 0 ]; then
    echo "fuzz: $name FAILED (exit $rc); last lines of its log:" >&2
    tail -n 40 "$log" >&2
    failed+=("$name")
  else
    runs=$(grep -E "^Done [0-9]+ runs" "$log" | tail -n 1)
    echo "fuzz: $name: $runs (${took}s)"
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: failures in ${failed[*]}; inputs kept in $CRASHES" >&2
  exit 1
fi
echo "fuzz: all ${#targets[@]} targets ran $what without a failure"
