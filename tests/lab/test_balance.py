#!/usr/bin/python3
"""The balancer on a small slice of the shipped levels: its notches move only the levers a designer left free and
stay within the bounds the level checks set; a run over two short levels, one of them with every lever pinned,
moves the free one towards its target and leaves the pinned one as it was, writes its proposal, report and chart,
and gives the same proposal when it is run again.

  test_balance.py --exe build/plumtarn --out DIR
"""
import argparse
import json
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import balance  # noqa: E402
import gen_levels  # noqa: E402
import playtest  # noqa: E402


def notches():
    problems = []
    rows = {r["id"]: r for r in gen_levels.level_rows()}
    free = rows[11]  # free birds: the bird limit and the birds to free
    hard, moved = balance.at_notch(free, 200, set())
    if hard["overflow"] != balance.overflow_least(hard) or hard["collect"] <= free["collect"] or moved <= 0:
        problems.append("200 notches harder on level 11: %r (moved %d)" % (hard, moved))
    easy, _ = balance.at_notch(free, -200, set())
    if easy["overflow"] != balance.overflow_most(easy) or easy["collect"] < 10:
        problems.append("200 notches easier on level 11 leaves the bounds: %r" % easy)
    pinned, moved = balance.at_notch(free, 3, {"overflow"})
    if pinned["overflow"] != free["overflow"] or pinned["collect"] != free["collect"] + 3 or moved != 3:
        problems.append("3 notches with the bird limit pinned: %r" % pinned)
    shared, _ = balance.at_notch(free, 4, set())
    if shared["overflow"] != free["overflow"] - 2 or shared["collect"] != free["collect"] + 2:
        problems.append("4 notches are not shared by the bird limit and the birds to free: %r" % shared)
    boss = rows[20]  # a boss with birds that keep coming: its hit points and the bird limit, not the pace
    harder, _ = balance.at_notch(boss, 4, set())
    if harder["hp"] != boss["hp"] + 4 or harder["overflow"] != boss["overflow"] - 2 or \
            harder["interval"] != boss["interval"]:
        problems.append("4 notches harder on level 20: %r" % harder)
    for lv, r in rows.items():
        for notch in (-60, 60):
            moved_row, _ = balance.at_notch(r, notch, set())
            if moved_row["overflow"] < balance.overflow_least(moved_row):
                problems.append("level %d %+d notches: the bird limit %d leaves no room" % (lv, notch, moved_row["overflow"]))
        same, moved = balance.at_notch(r, 5, {c for c in gen_levels.COLUMNS})
        if moved != 0 or same != r:
            problems.append("level %d with every lever pinned moved: %r" % (lv, same))
    # The greedy bot losing gives it a notch of what it loses on (the clock; the room where birds keep coming;
    # birds enough in a star level), and the human's notches are searched again; free birds with a refill have
    # no such lever (their bird limit is the human's too).
    for lv, column, change in ((15, "dead_sec", 2), (13, "interval", 0.05), (2, "bubble_base", 1), (11, "overflow", 0)):
        search = balance.Search(lv, rows[lv], 50, set(), 5)
        search.step(50, balance.GREEDY_LEAST - 5, allowed=lambda level, row: True)
        if abs(balance.as_number(search.roomy(), column) - balance.as_number(rows[lv], column) - change) > 1e-9 or \
                bool(search.seen) == bool(change):
            problems.append("level %d after the greedy bot lost: %s %r, seen %r"
                            % (lv, column, search.roomy()[column], search.seen))
    # Between two notches of the bird limit, both too far from the target, the search goes on from the nearer
    # one with the birds to free alone.
    timed = rows[28]
    search = balance.Search(28, timed, 70, set(), 2.5)
    search.seen, search.notch = {2: (75.0, 100.0)}, 3
    nearer = balance.at_notch(timed, 2, set())[0]
    search.step(60.0, 100.0, allowed=lambda level, row: True)
    row = search.row()
    if search.ladders is not balance.FINE or search.done or row["overflow"] != nearer["overflow"] or \
            row["collect"] <= nearer["collect"] or row["dead_sec"] != nearer["dead_sec"]:
        problems.append("level 28 between notches +2 and +3 went on to %r (from %r)" % (row, nearer))
    return problems


def run(exe, out, targets):
    shutil.rmtree(out, ignore_errors=True)
    status = balance.main(["--exe", exe, "--out", out, "--levels", "1,3", "--seeds", "3", "--greedy-seeds", "1",
                           "--rounds", "2", "-j", "2", "--targets", targets])
    with open(os.path.join(out, "overrides.json"), encoding="utf-8") as f:
        return status, json.load(f)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--exe", required=True)
    p.add_argument("--out", required=True)
    a = p.parse_args()
    problems = notches()
    os.makedirs(a.out, exist_ok=True)
    targets = os.path.join(a.out, "targets.csv")
    with open(targets, "w", encoding="utf-8") as f:
        f.write("level,target,pinned\n")
        for lv in range(1, 51):
            # levels 1 and 3 are won always: a target of 0 asks for harder; level 1 is pinned whole
            pinned = " ".join(c for c in gen_levels.COLUMNS if c not in ("id", "name")) if lv == 1 else ""
            f.write("%d,%d,%s\n" % (lv, 0 if lv in (1, 3) else 50, pinned))
    status, first = run(a.exe, os.path.join(a.out, "one"), targets)
    _, again = run(a.exe, os.path.join(a.out, "two"), targets)
    if status != 0:
        problems.append("the balancer's status was %d" % status)
    if "1" in first["levels"]:
        problems.append("level 1's levers are pinned, yet it moved: %r" % first["levels"]["1"])
    moved = first["levels"].get("3", {})
    plan = {r["id"]: r for r in gen_levels.plan_rows()}[3]
    if not moved or not (moved.get("overflow", plan["overflow"]) < plan["overflow"] or
                         moved.get("collect", plan["collect"]) > plan["collect"]):
        problems.append("level 3 was not made harder: %r" % moved)
    if first != again:
        problems.append("two runs, two proposals: %r and %r" % (first, again))
    if playtest.seed_problems(tuned=range(first["tuning_seeds"][0], first["tuning_seeds"][1] + 1)):
        problems.append("tuned on seeds %r" % first["tuning_seeds"])
    one = os.path.join(a.out, "one")
    with open(os.path.join(one, "report.md"), encoding="utf-8") as f:
        report = f.read()
    if "| 3 | free birds | 0 % | 100 % |" not in report:
        problems.append("the report has no before/after row for level 3:\n" + report)
    with open(os.path.join(one, "balance.png"), "rb") as f:
        if f.read(8) != b"\x89PNG\r\n\x1a\n":
            problems.append("balance.png is not a PNG picture")
    if not os.path.exists(os.path.join(one, "Data", "level.csv")):
        problems.append("no proposed level table")
    for line in problems:
        print("FAIL:", line)
    print("balancer checked")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
