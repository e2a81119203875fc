#!/usr/bin/env python3
"""Plays each level from a fresh start over several seeds with the
playthrough bot, several runs at once, and prints per level the median
time, the deaths and the health, then one line per run.

    tools/playbot/seeds.py [--playbot PATH] [--seeds 1-10] [--levels 0,1,2]
                           [--jobs 6] [--budget TICKS] [-- PLAYBOT OPTIONS]

Everything after `--` goes to playbot as it is (for example `--human`).
Run it from the repository root. Exit status 1 when a run was not finished.
"""
import argparse
import concurrent.futures
import re
import statistics
import subprocess
import sys

LINE = re.compile(
    r"playbot: (?P<title>.+?)\s+(?P<ticks>\d+) ticks\s+(?P<damage>\d+) damage\s+(?P<kills>\d+) kills"
    r".*?(?P<deaths>\d+) deaths\s+lowest health\s+(?P<lowest>-?\d+)\s+(?P<guns>\d+) guns?(?P<unfinished>  \(not finished\))?$"
)


def seed_range(text):
    seeds = []
    for part in text.split(","):
        low, _, high = part.partition("-")
        seeds.extend(range(int(low), int(high or low) + 1))
    return seeds


def play(playbot, level, seed, budget, extra):
    command = [playbot, "--level", str(level), "--levels", "1", "--seed", str(seed), "--budget", str(budget)]
    done = subprocess.run(command + extra, capture_output=True, text=True)
    for line in done.stdout.splitlines():
        match = LINE.match(line)
        if match:
            return level, seed, match
    sys.exit(f"seeds.py: no report from {' '.join(command + extra)}: {done.stderr.strip()}")


def clock(ticks):
    seconds = int(ticks) // 60
    return f"{seconds // 60}:{seconds % 60:02d}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--playbot", default="build/tools/playbot/playbot")
    parser.add_argument("--seeds", default="1-10", type=seed_range)
    parser.add_argument("--levels", default="0,1,2", type=lambda t: [int(v) for v in t.split(",")])
    parser.add_argument("--jobs", default=6, type=int)
    parser.add_argument("--budget", default=60000, type=int)
    parser.add_argument("extra", nargs="*")
    args = parser.parse_args()

    runs = [(level, seed) for level in args.levels for seed in args.seeds]
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, min(args.jobs, 6))) as pool:
        results = list(pool.map(lambda r: play(args.playbot, r[0], r[1], args.budget, args.extra), runs))

    print(f"{'level':<13} {'runs':>4} {'median time':>11} {'finished':>8} {'deaths median':>13} "
          f"{'max':>3} {'runs <= 1 death':>15} {'lowest health median':>20}")
    for level in args.levels:
        mine = [m for lv, _, m in results if lv == level]
        ticks = statistics.median(int(m["ticks"]) for m in mine)
        deaths = [int(m["deaths"]) for m in mine]
        finished = sum(1 for m in mine if not m["unfinished"])
        lowest = statistics.median(int(m["lowest"]) for m in mine)
        print(f"{mine[0]['title']:<13} {len(mine):>4} {clock(ticks):>11} {finished:>8} "
              f"{statistics.median(deaths):>13g} {max(deaths):>3} {sum(d <= 1 for d in deaths):>15} {lowest:>20g}")
    print()
    for level, seed, m in results:
        print(f"level {level} seed {seed:>3}: {clock(m['ticks']):>6} {m['deaths']:>3} deaths "
              f"{m['damage']:>5} damage lowest health {m['lowest']:>4} {m['guns']} guns"
              f"{' (not finished)' if m['unfinished'] else ''}")
    return 1 if any(m["unfinished"] for _, _, m in results) else 0


if __name__ == "__main__":
    sys.exit(main())
