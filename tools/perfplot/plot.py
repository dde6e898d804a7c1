#!/usr/bin/python3
"""Draws ns per segment and frame against segments from match benchmark runs.

    build/bench/bench_match --benchmark_format=json --benchmark_out=after.json --benchmark_out_format=json
    tools/perfplot/plot.py --out docs/performance.png before.json:Before after.json:After

Each input is a Google Benchmark JSON file written by bench_match, optionally followed by ":label".
The BM_MatchFrame/<segments>/<per worm> runs (arena growing with the segments) are drawn as lines;
the default match and the crowded arena as single marks; other benchmarks in the file are left out.
A table of the same figures is printed.
"""
import argparse
import json
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def load(path):
    with open(path) as f:
        data = json.load(f)
    scaled, single = [], {}
    for b in data.get("benchmarks", []):
        name = b["name"].split("/min_time")[0]
        # Only whole match frames: the follow step alone (BM_WormFollow) is a part of one.
        if b.get("run_type") == "aggregate" or "ns/seg" not in b or not name.startswith("BM_MatchFrame"):
            continue
        point = (b["segments"], b["ns/seg"], b.get("allocs/frame", 0.0), b["real_time"], b.get("time_unit", "us"))
        if name.startswith("BM_MatchFrame/"):
            scaled.append(point)
        else:
            single[name] = point
    scaled.sort()
    return scaled, single


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("runs", nargs="+", help="benchmark JSON file, optionally FILE:label")
    p.add_argument("--out", default="performance.png")
    a = p.parse_args()

    fig, ax = plt.subplots(figsize=(8, 5), dpi=110)
    markers = ["o", "s", "^", "D", "v", "P"]
    for i, run in enumerate(a.runs):
        path, _, label = run.partition(":")
        label = label or path
        scaled, single = load(path)
        m = markers[i % len(markers)]
        if scaled:
            ax.plot([s for s, *_ in scaled], [n for _, n, *_ in scaled], marker=m, label=label + " (arena grows)")
        for name, (segs, ns, *_rest) in single.items():
            short = name.replace("BM_MatchFrame_", "").split("/")[0].lower()
            ax.scatter([segs], [ns], marker=m, facecolors="none", edgecolors="C%d" % i, s=70)
            ax.annotate(short, (segs, ns), textcoords="offset points", xytext=(6, 4), fontsize=8, color="C%d" % i)
        print("%s:" % label)
        for s, n, al, t, unit in scaled:
            print("  %7d segments  %8.1f ns/seg  %10.1f %s/frame  %5.2f allocs/frame" % (s, n, t, unit, al))
        for name, (s, n, al, t, unit) in single.items():
            print("  %-30s %7d segments  %8.1f ns/seg  %10.1f %s/frame  %5.2f allocs/frame" % (name, s, n, t, unit, al))
    ax.axhline(100, color="grey", linestyle=":", linewidth=1)
    ax.annotate("100 ns", (1000, 100), textcoords="offset points", xytext=(2, 3), fontsize=8, color="grey")
    ax.set_xscale("log")
    ax.set_xlabel("body segments in the match")
    ax.set_ylabel("ns per segment and frame (one core)")
    ax.set_title("Match frame cost per segment (autopilot steering, every collider on)")
    ax.set_ylim(bottom=0)
    ax.grid(True, which="both", alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(a.out)
    print("plot written to " + a.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
