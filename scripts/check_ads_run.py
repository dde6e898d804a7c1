#!/usr/bin/env python3
"""Checks the report of a headless autoplay run for advertisement hangs.

    python3 scripts/check_ads_run.py REPORT.json MODE

Every revive offer and every game over must have been answered (the last one may still be open when
the run's time ran out), and the report must count the advertisement requests of every placement.
A failure prints what is wrong and exits with status 1.
"""
import json
import sys


def main(path, mode):
    with open(path, encoding="utf-8") as f:
        report = json.load(f)
    problems = []
    ads = report.get("ads")
    if not ads:
        problems.append("no ads section")
    elif ads.get("mode") != mode:
        problems.append("ran in mode %r, not %r" % (ads.get("mode"), mode))
    hud = report.get("hud", {})
    offers = len(hud.get("revive_offer_frames", []))
    answered = hud.get("revived", 0) + hud.get("declined", 0)
    if answered < offers - 1:
        problems.append("%d revive offers, %d answered" % (offers, answered))
    overs = len(hud.get("game_over_frames", []))
    left = hud.get("play_again", 0) + hud.get("to_lobby", 0)
    if left < overs - 1:
        problems.append("%d game overs, %d left the arena" % (overs, left))
    if ads:
        for name, p in ads.get("placements", {}).items():
            ended = p["refused"] + p["unavailable"] + p["rewards"] + p["no_rewards"] + p["closes"] + \
                p["display_failures"]
            if p["requests"] > 0 and ended == 0:
                problems.append("placement %s: %d requests and no outcome" % (name, p["requests"]))
    summary = "ads %s: %s" % (mode, json.dumps({k: v for k, v in (ads or {}).items() if k != "placements"}))
    print(summary)
    if problems:
        print("FAILED: " + "; ".join(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
