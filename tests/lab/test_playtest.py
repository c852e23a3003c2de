#!/usr/bin/python3
"""A short run of the play-testing lab over the built game: a few levels, two seeds, every bot. Its table must
be whole and well-formed, greedy must win the first level, and the summary and charts must be there.

  test_playtest.py --exe build/plumtarn --out DIR
"""
import argparse
import csv
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import playtest  # noqa: E402

LEVELS = [1, 2, 10]  # free birds, stars, the first boss
SEEDS = 2
RESULTS = {"won", "lost", "unfinished"}


def check(rows, out):
    problems = []
    first = playtest.REPORTING_FIRST
    expected = {(lv, bot, seed) for lv in LEVELS for bot in playtest.BOTS for seed in range(first, first + SEEDS)}
    seen = set()
    for i, r in enumerate(rows):
        where = "row %d" % (i + 2)
        try:
            key = (int(r["level"]), r["bot"], int(r["seed"]))
            numbers = [int(r[c]) for c in ("goal_type", "score", "chains", "longest_chain", "birds_at_end",
                                            "boss_hp_left")]
            played = float(r["time_played"])
        except (KeyError, TypeError, ValueError) as e:
            problems.append("%s is not well-formed (%s): %r" % (where, e, r))
            continue
        if key in seen:
            problems.append("%s repeats %s" % (where, key))
        seen.add(key)
        if r["result"] not in RESULTS:
            problems.append("%s: result %r" % (where, r["result"]))
        if min(numbers) < 0 or played < 0 or not 1 <= numbers[0] <= 9:
            problems.append("%s: impossible values %r" % (where, r))
        if int(r["longest_chain"]) > 0 and int(r["longest_chain"]) < 3:
            problems.append("%s: a burst chain shorter than three" % where)
        if r["result"] == "won" and int(r["chains"]) == 0:
            problems.append("%s: won without a chain" % where)
    if seen != expected:
        problems.append("runs missing: %s; unexpected: %s" % (sorted(expected - seen), sorted(seen - expected)))
    greedy_first = [r for r in rows if r.get("level") == "1" and r.get("bot") == "greedy"]
    if len(greedy_first) != SEEDS or any(r["result"] != "won" for r in greedy_first):
        problems.append("greedy did not win level 1 with every seed: %r" % greedy_first)
    with open(os.path.join(out, "summary.md"), encoding="utf-8") as f:
        summary = f.read()
    if "**reporting seeds**, held out" not in summary:
        problems.append("the summary does not say its seeds are the held-out ones")
    for lv in LEVELS:
        if "\n| %d | " % lv not in summary:
            problems.append("the summary has no row for level %d" % lv)
    for chart in ("winrate.png", "time_to_win.png", "score_spread.png"):
        with open(os.path.join(out, chart), "rb") as f:
            if f.read(8) != b"\x89PNG\r\n\x1a\n":
                problems.append("%s is not a PNG picture" % chart)
    return problems


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--exe", required=True)
    p.add_argument("--out", required=True)
    a = p.parse_args()
    shutil.rmtree(a.out, ignore_errors=True)
    status = playtest.main(["--exe", a.exe, "--out", a.out, "--levels", ",".join(map(str, LEVELS)),
                            "--seeds", str(SEEDS), "-j", "2"])
    if status != 0:
        print("FAIL: the lab reported failed runs")
        return 1
    with open(os.path.join(a.out, "playtest.csv"), encoding="utf-8", newline="") as f:
        reader = csv.DictReader(f)
        header = reader.fieldnames
        rows = list(reader)
    problems = [] if header == playtest.COLUMNS else ["columns %r, want %r" % (header, playtest.COLUMNS)]
    problems += check(rows, a.out)
    for line in problems:
        print("FAIL:", line)
    print("%d runs checked" % len(rows))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
