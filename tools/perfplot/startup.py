#!/usr/bin/env python3
"""Seconds from launching the game to a playable match, beyond the waits the game makes on purpose.

    python3 tools/perfplot/startup.py build/tarsel [--runs 5] [--window] [--flow arena|game|again|all]
                                      [-- extra game arguments]

Headless by default; --window starts it in a window (needs a display, e.g. under xvfb-run). Each run
uses a fresh data folder under build/ and stops the game once it has seen what it waits for. The game is
started with --log-level debug, and each console line is timed as it arrives.

Flows:
  arena  the arena alone (--scene Playground): launch to "Match started".
  game   the whole game: launch to the lobby's first frame, less the loading scene's deliberate
         1.5 s wait and the 0.5 s fade of its cover; then a scripted tap on Play to "Match started",
         less the 0.5 s fade of the cover. The figure is the sum of both.
  again  the arena alone with --autoplay-idle: the worm dies, the revive offer is answered and at
         game over "Play again" is pressed; from that press to the next "Match started", less the 0.5 s
         fade of the cover. (About 35 s of play per run in a window.)
  all    game, arena and again, in turn.

Headless, game time runs as fast as the frames go, so nothing is subtracted: the deliberate waits cost
only the frames they take.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

LOADING_WAIT_S = 1.5  # the loading scene shows its animation this long before covering the screen
COVER_FADE_S = 0.5  # the cover between scenes fades in this long before the next scene loads
TAP_PLAY_AT_S = 3.0  # game time of the scripted tap on Play: the lobby is up by then
PLAY_BUTTON = "0.5f 0.78f"


def run_until(binary, window, args, marks, timeout_s):
    """Starts the game and times the first line containing each mark, in order. Returns the list of
    seconds since launch (None for a mark never seen)."""
    out_dir = os.path.dirname(os.path.abspath(binary))
    data = tempfile.mkdtemp(prefix="startup-", dir=out_dir)
    cmd = [binary, "--log-level", "debug", "--data-dir", data] + args
    if not window:
        cmd.insert(1, "--headless")
    seen = [None] * len(marks)
    start = time.monotonic()
    proc = subprocess.Popen(["stdbuf", "-oL", "-eL"] + cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True)
    try:
        i = 0
        for line in proc.stdout:
            now = time.monotonic() - start
            if marks[i] in line:
                seen[i] = now
                i += 1
                if i == len(marks):
                    break
            if now > timeout_s:
                break
    finally:
        proc.kill()
        proc.wait()
        shutil.rmtree(data, ignore_errors=True)
    return seen


def flow_game(binary, window, extra):
    script = tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False,
                                         dir=os.path.dirname(os.path.abspath(binary)))
    script.write("%g tap %s\n" % (TAP_PLAY_AT_S, PLAY_BUTTON))
    script.close()
    try:
        t = run_until(binary, window, ["--script", script.name, "--seconds", "30"] + extra,
                      ["First frame of scene 'Lobby'", "Leaving the lobby for the arena", "Match started"], 60)
    finally:
        os.unlink(script.name)
    if None in t:
        return None
    # Headless, game time runs as fast as the frames go: the deliberate waits cost only their frames.
    fade = COVER_FADE_S if window else 0.0
    to_lobby = t[0] - (LOADING_WAIT_S if window else 0.0) - fade
    to_match = t[2] - t[1] - fade
    return {"launch to lobby": to_lobby, "Play to match": to_match, "game total": to_lobby + to_match}


def flow_arena(binary, window, extra, again):
    args = ["--scene", "Playground", "--seconds", "120" if again else "30"] + extra
    marks = ["Match started"]
    if again:
        args.append("--autoplay-idle")
        marks += ["Autoplay chooses: play again", "Match started"]
    t = run_until(binary, window, args, marks, 150)
    if None in t:
        return None
    r = {"arena launch to match": t[0]}
    if again:
        r["Play again to match"] = t[2] - t[1] - (COVER_FADE_S if window else 0.0)
    return r


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("binary")
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--window", action="store_true")
    p.add_argument("--flow", choices=["arena", "game", "again", "all"], default="arena")
    p.add_argument("extra", nargs="*")
    a = p.parse_args()
    figures = {}
    for _ in range(a.runs):
        results = []
        if a.flow in ("game", "all"):
            results.append(flow_game(a.binary, a.window, a.extra))
        if a.flow in ("arena", "again", "all"):
            results.append(flow_arena(a.binary, a.window, a.extra, a.flow != "arena"))
        for r in results:
            if r is None:
                print("the game ended before it reached what was waited for", file=sys.stderr)
                return 1
            for k, v in r.items():
                figures.setdefault(k, []).append(v)
    where = "window" if a.window else "headless"
    for k, v in figures.items():
        print("%-22s (%s): median %.3f s, min %.3f s, max %.3f s over %d runs"
              % (k, where, statistics.median(v), min(v), max(v), len(v)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
