#!/usr/bin/python3
"""Many lab runs in one game process give the very reports that one process per run gives: a handful of runs
over the shipped content (free birds, stars, timed, bosses; every bot), played in one process in a mixed
order with a run repeated after others, are compared byte for byte with the same runs played each in a process
of its own. A run list with a bad line is refused before anything is played.

  test_runs.py --exe build/plumtarn --out DIR
"""
import argparse
import os
import shutil
import subprocess
import sys

# level, bot, seed: the order mixes long and short levels, and the first run comes again at the end
RUNS = [(20, "human", 3), (1, "greedy", 1), (10, "random", 2), (24, "human", 5), (2, "greedy", 4),
        (33, "random", 6), (40, "greedy", 7), (20, "human", 3)]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--exe", required=True)
    p.add_argument("--out", required=True)
    a = p.parse_args()
    shutil.rmtree(a.out, ignore_errors=True)
    os.makedirs(a.out)
    problems = []

    listed = os.path.join(a.out, "runs.txt")
    with open(listed, "w", encoding="utf-8") as f:
        f.write("# level bot seed report\n")
        for i, (lv, bot, seed) in enumerate(RUNS):
            f.write("%d %s %d %s\n" % (lv, bot, seed, os.path.join(a.out, "together-%d.json" % i)))
    together = subprocess.run([a.exe, "--runs", listed, "--data-dir", os.path.join(a.out, "data")],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if together.returncode != 0:
        problems.append("the run list failed (status %d): %s" % (together.returncode, together.stderr[-400:]))
    if os.listdir(os.path.join(a.out, "data")):
        problems.append("the runs' data folders were left behind: %s" % os.listdir(os.path.join(a.out, "data")))

    for i, (lv, bot, seed) in enumerate(RUNS):
        alone = os.path.join(a.out, "alone-%d.json" % i)
        proc = subprocess.run([a.exe, "--headless", "--level", str(lv), "--bot", bot, "--seed", str(seed),
                               "--data-dir", os.path.join(a.out, "alone-%d.data" % i), "--report", alone],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if proc.returncode != 0:
            problems.append("level %d %s seed %d alone failed: %s" % (lv, bot, seed, proc.stderr[-400:]))
            continue
        with open(alone, "rb") as f:
            want = f.read()
        try:
            with open(os.path.join(a.out, "together-%d.json" % i), "rb") as f:
                got = f.read()
        except OSError:
            got = b"(no report)"
        if got != want:
            problems.append("level %d %s seed %d: alone %r, in one process %r" % (lv, bot, seed, want, got))
        if b'"result":"none"' in want:
            problems.append("level %d %s seed %d reported no level" % (lv, bot, seed))

    bad = os.path.join(a.out, "bad.txt")
    with open(bad, "w", encoding="utf-8") as f:
        f.write("1 greedy 1 %s\n51 greedy 1 %s\n" % (os.path.join(a.out, "bad-1.json"), os.path.join(a.out, "bad-2.json")))
    proc = subprocess.run([a.exe, "--runs", bad, "--data-dir", os.path.join(a.out, "data")],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if proc.returncode != 2 or "line 2" not in proc.stderr or os.path.exists(os.path.join(a.out, "bad-1.json")):
        problems.append("a run list with level 51: status %d, %r" % (proc.returncode, proc.stderr))

    for line in problems:
        print("FAIL:", line)
    print("%d runs compared" % len(RUNS))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
