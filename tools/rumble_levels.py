#!/usr/bin/env python3
"""Plays every rumble level headless and prints how hard each one is.

For each level and seed it runs the game twice over the shipped content, at the fixed 1/60 s
frame: once with the autoplay bot fighting (the stand-in for a player who fights) and once with
nobody touching the screen (a player who only stands). It prints, per run, when the first
rumble ended and how (cleared / defeat / none within the time), when each enemy went down, and
a line per level with the bot's clears over the seeds.

  python3 tools/rumble_levels.py [--game build/release/app/ragfight] [--seeds 1 2 3]
                                 [--levels 1 2 3 4 5] [--seconds 120] [--jobs 3]

Each run gets a store and a trace of its own in a fresh temporary folder, removed afterwards.
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
PLAYER = "PlayerFighter"


def play(game, level, seed, seconds, autoplay):
    """One headless run on a level, up to the end of its first rumble: how it ended and when,
    the times the enemies went down, and the head hits the player landed and took."""
    with tempfile.TemporaryDirectory(prefix="ragfight_levels_") as tmp:
        prefs = os.path.join(tmp, "prefs.json")
        trace = os.path.join(tmp, "trace.jsonl")
        with open(prefs, "w") as f:
            json.dump({"version": 1, "ints": {"rumbleLevel": level - 1, "TutorialDone": 1}}, f)
        cmd = [game, "--headless", "--scene", "Beta", "--seconds", str(seconds), "--seed", str(seed),
               "--content", os.path.join(ROOT, "content"), "--prefs", prefs, "--trace", trace,
               "--log", os.path.join(tmp, "log.txt")]
        if autoplay:
            cmd.append("--autoplay")
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        out = {"outcome": "none", "at": None, "downs": [], "playerDown": None, "landed": 0, "taken": 0}
        if not os.path.exists(trace):
            out["outcome"] = "no trace"
            return out
        with open(trace) as f:
            for line in f:
                try:
                    e = json.loads(line)
                except ValueError:
                    continue
                kind = e.get("event")
                if kind == "rumbleEnd" and out["at"] is None:
                    out["outcome"] = e.get("outcome", "?")
                    out["at"] = e.get("seconds")
                    break  # later levels are another run's business
                if kind == "ragdollHeadHit":
                    out["taken" if e.get("who") == PLAYER else "landed"] += 1
                if kind == "ragdollDeath":
                    if e.get("who") == PLAYER:
                        out["playerDown"] = e.get("time")
                    else:
                        out["downs"].append(e.get("time"))
        return out


def fmt(t):
    return "-" if t is None else "%.1f" % t


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "release", "app", "ragfight"))
    ap.add_argument("--seeds", type=int, nargs="+", default=[1, 2, 3])
    ap.add_argument("--levels", type=int, nargs="+", default=[1, 2, 3, 4, 5])
    ap.add_argument("--seconds", type=float, default=120)
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--no-stand", action="store_true", help="skip the runs of a player who only stands")
    a = ap.parse_args()
    if not os.access(a.game, os.X_OK):
        sys.exit("no game at %s: build it first (cmake --build --preset release --target ragfight)" % a.game)

    runs = [(lv, s, bot) for lv in a.levels for s in a.seeds for bot in ((True,) if a.no_stand else (True, False))]
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        results = dict(zip(runs, pool.map(lambda r: play(a.game, r[0], r[1], a.seconds, r[2]), runs)))

    print("| level | seed | bot: outcome (s) | bot: enemies down at (s) | bot: head hits landed/taken | standing: outcome (s) |")
    print("|---|---|---|---|---|---|")
    for lv in a.levels:
        for s in a.seeds:
            b = results[(lv, s, True)]
            stand = "" if a.no_stand else "%s (%s)" % (results[(lv, s, False)]["outcome"],
                                                       fmt(results[(lv, s, False)]["at"]))
            print("| %d | %d | %s (%s) | %s | %d/%d | %s |" % (
                lv, s, b["outcome"], fmt(b["at"]), ", ".join(fmt(t) for t in b["downs"]) or "none",
                b["landed"], b["taken"], stand))
    print()
    print("| level | bot clears | bot mean time to clear (s) | bot enemies down | standing player beaten |")
    print("|---|---|---|---|---|")
    for lv in a.levels:
        bots = [results[(lv, s, True)] for s in a.seeds]
        clears = [b["at"] for b in bots if b["outcome"] == "cleared"]
        mean = fmt(sum(clears) / len(clears)) if clears else "-"
        beaten = "-" if a.no_stand else "%d/%d" % (
            sum(results[(lv, s, False)]["outcome"] == "defeat" for s in a.seeds), len(a.seeds))
        print("| %d | %d/%d | %s | %d | %s |" % (lv, len(clears), len(bots), mean,
                                                 sum(len(b["downs"]) for b in bots), beaten))


if __name__ == "__main__":
    main()
