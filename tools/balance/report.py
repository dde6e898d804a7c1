#!/usr/bin/env python3
"""Balance report: reads the --report files of a balance lab run and writes docs/balance.md with plots.

Usage: report.py REPORTS_DIR DOCS_DIR [--wall-seconds S] [--jobs J]

REPORTS_DIR holds auto-<seed>.json (the autopilot plays) and idle-<seed>.json (a player who never
steers; the autopilot only answers the revive and game-over screens).
"""
import argparse
import glob
import json
import os
import re
import statistics
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

FAIR_START_SECONDS = 5.0
CAUSES = ("wall", "player_body", "ai_body", "unknown")


def load(directory, kind):
    runs = []
    for path in glob.glob(os.path.join(directory, kind + "-*.json")):
        seed = int(re.search(r"-(\d+)\.json$", path).group(1))
        try:
            with open(path, encoding="utf-8") as f:
                match = json.load(f).get("match", {})
        except (OSError, ValueError) as e:
            print(f"balance: [ERROR] unreadable report {path}: {e}", file=sys.stderr)
            continue
        match["seed"] = seed
        runs.append(match)
    runs.sort(key=lambda m: m["seed"])
    return runs


def median(values):
    return statistics.median(values) if values else 0


def percentile(values, p):
    if not values:
        return 0
    v = sorted(values)
    at = p * (len(v) - 1)
    lo = int(at)
    hi = min(lo + 1, len(v) - 1)
    return v[lo] + (v[hi] - v[lo]) * (at - lo)


def samples(run):
    s = run.get("samples", {})
    cols = s.get("columns", [])
    return [dict(zip(cols, row)) for row in s.get("rows", [])]


def figures(auto, idle):
    f = {}
    places = [p for r in auto for p in r.get("game_over_places", [])]
    f["game_overs"] = len(places)
    f["first_share"] = sum(1 for p in places if p == 1) / len(places) if places else 0
    f["places"] = places
    player_peak = [max((s["player_segments"] for s in samples(r)), default=0) for r in auto]
    ai_peak = [r.get("longest_ai_worm_segments", 0) for r in auto]
    f["player_median_length"] = median(player_peak)
    f["longest_ai_median"] = median(ai_peak)
    f["longest_ai_min"] = min(ai_peak, default=0)
    f["longest_ai_ratio"] = f["longest_ai_median"] / f["player_median_length"] if f["player_median_length"] else 0
    lifetimes = [t for r in auto for t in r.get("ai_lifetimes", [])]
    f["ai_lifetimes"] = lifetimes
    f["ai_life_p10"], f["ai_life_p50"], f["ai_life_p90"] = (percentile(lifetimes, p) for p in (0.1, 0.5, 0.9))
    for side in ("player", "ai"):
        f[side + "_causes"] = {c: sum(r.get(side + "_deaths_by", {}).get(c, 0) for r in auto) for c in CAUSES}
    scores = [s for r in auto for s in r.get("game_over_scores", [])]
    f["median_game_over_score"] = median(scores)
    # Sprint habit against result: seeds split at the median share of time spent sprinting.
    habits = []
    for r in auto:
        alive = sum(1 for s in samples(r) if s["player_segments"] > 0) or 1
        if r.get("game_over_scores"):
            habits.append((r.get("sprint_seconds", 0) / alive, median(r["game_over_scores"])))
    habits.sort()
    half = len(habits) // 2
    f["sprint_low_score"] = median([s for _, s in habits[:half]])
    f["sprint_high_score"] = median([s for _, s in habits[half:]])
    f["sprint_split_share"] = habits[half][0] if habits else 0

    # Fair starts: every life of the idle player had no input; one shorter than 5 s is an unfair start.
    quiet = [l for r in idle for l in r.get("player_lives", []) if not l.get("input") and l.get("seconds", -1) >= 0]
    for kind, revive in (("start", False), ("revive", True)):
        lives = [l for l in quiet if l.get("revive") == revive]
        f[kind + "_lives"] = len(lives)
        f[kind + "_early_deaths"] = sum(1 for l in lives if l["seconds"] < FAIR_START_SECONDS)
        f[kind + "_shortest"] = min((l["seconds"] for l in lives), default=0)
        f[kind + "_median"] = median([l["seconds"] for l in lives])
    seeds_early = {r["seed"] for r in idle for l in r.get("player_lives", [])
                   if not l.get("input") and 0 <= l.get("seconds", -1) < FAIR_START_SECONDS}
    f["idle_seeds_with_early_death"] = len(seeds_early)
    idle_places = [p for r in idle for p in r.get("game_over_places", [])]
    f["idle_game_overs"] = len(idle_places)
    f["idle_top3_share"] = sum(1 for p in idle_places if p <= 3) / len(idle_places) if idle_places else 0
    f["idle_places"] = idle_places
    f["idle_causes"] = {c: sum(r.get("player_deaths_by", {}).get(c, 0) for r in idle) for c in CAUSES}
    return f


def save(fig, path):
    fig.tight_layout()
    fig.savefig(path, dpi=90)
    plt.close(fig)


def plot_places(f, path):
    fig, axes = plt.subplots(1, 2, figsize=(9, 3.2))
    for ax, places, title in ((axes[0], f["places"], "autopilot"), (axes[1], f["idle_places"], "idle player")):
        top = max(places, default=1)
        ax.hist(places, bins=[x - 0.5 for x in range(1, top + 2)], color="#4c8bd6", edgecolor="white")
        ax.set_title(f"Player's place at game over ({title})")
        ax.set_xlabel("place")
        ax.set_ylabel("game overs")
    save(fig, path)


def plot_lifetimes(f, path):
    fig, ax = plt.subplots(figsize=(9, 3.2))
    v = f["ai_lifetimes"]
    if v:
        ax.hist(v, bins=40, color="#d68a4c", edgecolor="white")
        for p, label in ((f["ai_life_p10"], "p10"), (f["ai_life_p50"], "median"), (f["ai_life_p90"], "p90")):
            ax.axvline(p, color="black", linestyle="--", linewidth=1)
            ax.text(p, ax.get_ylim()[1] * 0.9, " " + label, fontsize=8)
    ax.set_title("Lifetimes of computer worms")
    ax.set_xlabel("seconds from spawn to death")
    ax.set_ylabel("lives")
    save(fig, path)


def plot_causes(f, path):
    fig, ax = plt.subplots(figsize=(9, 3.2))
    labels = ["wall", "player's body", "computer's body", "unknown"]
    rows = (("player (autopilot)", f["player_causes"]), ("computer worms", f["ai_causes"]),
            ("player (idle)", f["idle_causes"]))
    width = 0.27
    for i, (name, counts) in enumerate(rows):
        total = sum(counts.values()) or 1
        ax.bar([x + (i - 1) * width for x in range(len(CAUSES))], [counts[c] / total * 100 for c in CAUSES],
               width=width, label=name)
    ax.set_xticks(range(len(CAUSES)))
    ax.set_xticklabels(labels)
    ax.set_ylabel("% of deaths")
    ax.set_title("Causes of death")
    ax.legend(fontsize=8)
    save(fig, path)


def series(auto, column):
    by_time = {}
    for r in auto:
        for s in samples(r):
            by_time.setdefault(int(round(s["time"])), []).append(s[column])
    times = sorted(by_time)
    return times, [by_time[t] for t in times]


def plot_lengths(auto, path):
    fig, ax = plt.subplots(figsize=(9, 3.6))
    for column, label, color in (("player_segments", "player (autopilot)", "#4c8bd6"),
                                 ("longest_ai_segments", "longest computer worm", "#d64c6a")):
        times, values = series(auto, column)
        if not times:
            continue
        ax.plot(times, [median(v) for v in values], label=label + " (median)", color=color)
        ax.fill_between(times, [percentile(v, 0.25) for v in values], [percentile(v, 0.75) for v in values],
                        color=color, alpha=0.2)
    ax.set_title("Length over time (band: middle half of the seeds)")
    ax.set_xlabel("seconds of game time (matches restart after game over)")
    ax.set_ylabel("segments")
    ax.legend(fontsize=8)
    save(fig, path)


def plot_food(auto, path):
    fig, ax = plt.subplots(figsize=(9, 3.2))
    times, values = series(auto, "food_in_sight")
    if times:
        ax.plot(times, [median(v) for v in values], color="#3c9a5f", label="median")
        ax.fill_between(times, [percentile(v, 0.1) for v in values], [percentile(v, 0.9) for v in values],
                        color="#3c9a5f", alpha=0.2, label="p10..p90")
    ax.set_title("Pickups in sight of the player (within the camera's half height)")
    ax.set_xlabel("seconds of game time")
    ax.set_ylabel("pickups")
    ax.legend(fontsize=8)
    save(fig, path)


def plot_sprint(auto, path):
    fig, ax = plt.subplots(figsize=(9, 3.2))
    xs, ys = [], []
    for r in auto:
        alive = sum(1 for s in samples(r) if s["player_segments"] > 0) or 1
        scores = r.get("game_over_scores", [])
        if not scores:
            continue
        xs.append(r.get("sprint_seconds", 0) / alive * 100)
        ys.append(median(scores))
    ax.scatter(xs, ys, color="#8a4cd6")
    ax.set_title("Sprint use against score (one point per seed)")
    ax.set_xlabel("% of the player's time spent sprinting")
    ax.set_ylabel("median score at game over")
    save(fig, path)


def check(ok):
    return "yes" if ok else "**no**"


def write_markdown(f, auto, idle, docs, wall, jobs):
    first_ok = 0.40 <= f["first_share"] <= 0.70
    length_ok = f["longest_ai_ratio"] >= 0.5
    fair_ok = f["start_early_deaths"] == 0 and f["revive_early_deaths"] == 0
    idle_ok = f["idle_top3_share"] < 0.10
    lines = [
        "# Balance report",
        "",
        "Written by `make balance` (`tarsel --balance N`): seeded headless matches, one process each, "
        "with the autopilot playing and with an idle player (who never steers; the autopilot only "
        "answers the revive and game-over screens). Regenerate after tuning; do not edit by hand.",
        "",
        f"- seeds: {len(auto)} autopilot runs, {len(idle)} idle runs; {jobs} at a time, {wall:.0f} s of real time",
        "",
        "## Targets",
        "",
        "| target | figure | met |",
        "|---|---|---|",
        f"| autopilot first in 40–70 % of game overs | {f['first_share'] * 100:.0f} % of {f['game_overs']} | {check(first_ok)} |",
        f"| longest computer worm ≥ half the player's median length | {f['longest_ai_median']:.0f} vs {f['player_median_length']:.0f} segments ({f['longest_ai_ratio']:.2f}) | {check(length_ok)} |",
        f"| no death within {FAIR_START_SECONDS:.0f} s of a start without input | {f['start_early_deaths']} of {f['start_lives']} starts (shortest {f['start_shortest']:.1f} s) | {check(f['start_early_deaths'] == 0)} |",
        f"| no death within {FAIR_START_SECONDS:.0f} s of a revive without input | {f['revive_early_deaths']} of {f['revive_lives']} revives (shortest {f['revive_shortest']:.1f} s) | {check(f['revive_early_deaths'] == 0)} |",
        f"| idle player in the top 3 in under 10 % of game overs | {f['idle_top3_share'] * 100:.0f} % of {f['idle_game_overs']} | {check(idle_ok)} |",
        "",
        "## Figures",
        "",
        "| figure | value |",
        "|---|---|",
        f"| median player's peak length per seed (autopilot) | {f['player_median_length']:.0f} segments |",
        f"| median / smallest longest computer worm per seed | {f['longest_ai_median']:.0f} / {f['longest_ai_min']:.0f} segments |",
        f"| median score at game over (autopilot) | {f['median_game_over_score']:.0f} |",
        f"| computer worm lifetime p10 / median / p90 | {f['ai_life_p10']:.1f} / {f['ai_life_p50']:.1f} / {f['ai_life_p90']:.1f} s |",
        f"| idle player: median life after a start / a revive | {f['start_median']:.1f} / {f['revive_median']:.1f} s |",
        f"| idle seeds with a death inside {FAIR_START_SECONDS:.0f} s | {f['idle_seeds_with_early_death']} of {len(idle)} |",
        f"| median score at game over, seeds sprinting less / more than {f['sprint_split_share'] * 100:.0f} % of the time | {f['sprint_low_score']:.0f} / {f['sprint_high_score']:.0f} |",
        "",
        "| deaths by | wall | player's body | computer's body | unknown |",
        "|---|---|---|---|---|",
    ]
    for name, key in (("player (autopilot)", "player_causes"), ("computer worms", "ai_causes"),
                      ("player (idle)", "idle_causes")):
        c = f[key]
        lines.append(f"| {name} | {c['wall']} | {c['player_body']} | {c['ai_body']} | {c['unknown']} |")
    before_path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "before.json")
    if os.path.exists(before_path):
        with open(before_path, encoding="utf-8") as fb:
            b = json.load(fb)
        rows = (("autopilot first at game over", "first_share", lambda v: f"{v * 100:.0f} %"),
                ("longest computer worm / player's median length", "longest_ai_ratio", lambda v: f"{v:.2f}"),
                ("deaths within 5 s of a start without input", "start_early_deaths", lambda v: f"{v:.0f}"),
                ("shortest life after a start without input", "start_shortest", lambda v: f"{v:.1f} s"),
                ("deaths within 5 s of a revive without input", "revive_early_deaths", lambda v: f"{v:.0f}"),
                ("shortest life after a revive without input", "revive_shortest", lambda v: f"{v:.1f} s"),
                ("idle player in the top 3 at game over", "idle_top3_share", lambda v: f"{v * 100:.0f} %"),
                ("median score at game over (autopilot)", "median_game_over_score", lambda v: f"{v:.0f}"),
                ("computer worm median lifetime", "ai_life_p50", lambda v: f"{v:.1f} s"))
        lines += ["", "## Before and after the tuning", "", b.get("_what", ""), "",
                  "| figure | before | now |", "|---|---|---|"]
        for label, key, fmt in rows:
            if key in b:
                lines.append(f"| {label} | {fmt(b[key])} | {fmt(f[key])} |")
    lines += ["", "## Plots", ""]
    for name, title in (("places", "Places at game over"), ("lifetimes", "Lifetimes of computer worms"),
                        ("causes", "Causes of death"), ("lengths", "Length over time"),
                        ("food", "Food in sight"), ("sprint", "Sprint use against score")):
        lines += [f"![{title}](balance/{name}.png)", ""]
    with open(os.path.join(docs, "balance.md"), "w", encoding="utf-8") as out:
        out.write("\n".join(lines))
    return first_ok and length_ok and fair_ok and idle_ok


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("reports")
    ap.add_argument("docs")
    ap.add_argument("--wall-seconds", type=float, default=0)
    ap.add_argument("--jobs", type=int, default=1)
    a = ap.parse_args()
    auto, idle = load(a.reports, "auto"), load(a.reports, "idle")
    if not auto or not idle:
        print(f"balance: [ERROR] no reports in {a.reports}", file=sys.stderr)
        return 1
    f = figures(auto, idle)
    plots = os.path.join(a.docs, "balance")
    os.makedirs(plots, exist_ok=True)
    plot_places(f, os.path.join(plots, "places.png"))
    plot_lifetimes(f, os.path.join(plots, "lifetimes.png"))
    plot_causes(f, os.path.join(plots, "causes.png"))
    plot_lengths(auto, os.path.join(plots, "lengths.png"))
    plot_food(auto, os.path.join(plots, "food.png"))
    plot_sprint(auto, os.path.join(plots, "sprint.png"))
    met = write_markdown(f, auto, idle, a.docs, a.wall_seconds, a.jobs)
    keys = ("first_share", "game_overs", "player_median_length", "longest_ai_median", "longest_ai_ratio",
            "start_early_deaths", "start_lives", "start_shortest", "revive_early_deaths", "revive_lives",
            "revive_shortest", "idle_top3_share", "idle_game_overs", "median_game_over_score",
            "ai_life_p10", "ai_life_p50", "ai_life_p90", "player_causes", "ai_causes", "idle_causes")
    summary = {k: (round(f[k], 3) if isinstance(f[k], float) else f[k]) for k in keys}
    print(json.dumps(summary, indent=1))
    print("Balance report written to " + os.path.join(a.docs, "balance.md") + (" (all targets met)" if met else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
