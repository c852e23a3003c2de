#!/usr/bin/python3
"""The lab's seeds: levels are tuned on one set and reported on another. The two sets must not overlap, the
seeds the balancer wrote down must be tuning seeds, and the lab refuses to report on a seed that was tuned on.

  test_seeds.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import playtest  # noqa: E402


def main():
    problems = ["shipped: " + p for p in playtest.seed_problems(tuned=playtest.tuned_seeds())]
    cases = [
        # (sets, tuned, reported, what must be said)
        ({"tuning": (1, 500), "reporting": (400, 900)}, [], [], "overlap"),
        ({"tuning": (1, 500), "reporting": (501, 900)}, [3, 600], [], "are not tuning seeds"),
        ({"tuning": (1, 500), "reporting": (501, 900)}, [1, 2, 3], [3, 4], "3 are reported on but were tuned on"),
    ]
    for sets, tuned, reported, said in cases:
        got = playtest.seed_problems(sets, tuned, reported)
        if not any(said in line for line in got):
            problems.append("%r, tuned %r, reported %r: %r, want %r" % (sets, tuned, reported, got, said))
    if playtest.seed_problems({"tuning": (1, 500), "reporting": (501, 900)}, [1, 2], [501, 502]):
        problems.append("sets apart, tuned and reported apart: a problem was found")
    if playtest.seed_set_of([1, 40]) != "tuning" or playtest.seed_set_of([100001]) != "reporting" or \
            playtest.seed_set_of([1, 100001]) is not None:
        problems.append("seed_set_of names the wrong set")
    try:
        playtest.main(["--exe", sys.executable, "--out", os.devnull, "--seed-set", "reporting", "--first-seed", "5",
                       "--levels", "1"])
        problems.append("the lab played tuning seeds as reporting seeds")
    except SystemExit as e:
        if "not all reporting seeds" not in str(e):
            problems.append("tuning seeds as reporting seeds: %s" % e)
    for line in problems:
        print("FAIL:", line)
    print("seed sets checked")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
