#!/usr/bin/env python3
"""Seconds from launching the game to its "Match started" log line.

    python3 tools/perfplot/startup.py build/tarsel [--runs 5] [--window] [-- extra game arguments]

Headless by default; --window starts it in a window (needs a display, e.g. under xvfb-run). Each run
uses a fresh data folder under build/ and stops the game once the line has been seen.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def one_run(binary, window, extra):
    data = tempfile.mkdtemp(prefix="startup-", dir=os.path.join(os.path.dirname(os.path.abspath(binary))))
    args = [binary, "--scene", "Playground", "--seconds", "30", "--data-dir", data] + extra
    if not window:
        args.insert(1, "--headless")
    start = time.monotonic()
    proc = subprocess.Popen(["stdbuf", "-oL", "-eL"] + args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True)
    seen = None
    try:
        for line in proc.stdout:
            if "Match started" in line:
                seen = time.monotonic() - start
                break
    finally:
        proc.kill()
        proc.wait()
        shutil.rmtree(data, ignore_errors=True)
    return seen


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("binary")
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--window", action="store_true")
    p.add_argument("extra", nargs="*")
    a = p.parse_args()
    times = []
    for _ in range(a.runs):
        t = one_run(a.binary, a.window, a.extra)
        if t is None:
            print("the game ended without starting a match", file=sys.stderr)
            return 1
        times.append(t)
    print("launch to \"Match started\" (%s): median %.3f s, min %.3f s, max %.3f s over %d runs"
          % ("window" if a.window else "headless", statistics.median(times), min(times), max(times), len(times)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
