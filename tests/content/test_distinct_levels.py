#!/usr/bin/python3
"""The content check of the level table (tools/check_levels.py): the shipped levels pass it whole, and its rule
of distinct levels catches what it is there for, on small tables made here: the same level twice, a later
level that is an easier copy of an earlier one, two star levels whose stars stand in the same cells. A later
copy that is harder on some lever, or a star level whose layout differs, is no fault.

  test_distinct_levels.py
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, "..", "..", "tools")
sys.path.insert(0, TOOLS)
import check_levels  # noqa: E402

BASE = {"bubbles": 5, "bubble_base": 30, "interval": 0.0, "add_count": 0, "min_add": 3, "max_add": 5,
        "overflow": 50, "collect": 40, "dead_sec": 50, "hp": 0, "check_func": 3, "init_func": 2, "star_level": 0}


def level(i, **change):
    row = dict(BASE, id=i)
    row.update(change)
    return row


def main():
    problems = []
    shipped = subprocess.run([sys.executable, os.path.join(TOOLS, "check_levels.py")], capture_output=True,
                             text=True)
    if shipped.returncode != 0:
        problems.append("the shipped levels fail the check:\n" + shipped.stdout)
    # layout -> cells (colour, column, row): 2 and 4 differ only in colour
    same = {2: [(0, 2, 26), (1, 9, 26)], 4: [(1, 2, 26), (2, 9, 26)]}
    apart = {2: [(0, 2, 26), (1, 9, 26)], 4: [(0, 5, 26), (1, 12, 26)]}
    cases = [
        # (levels, layouts, what the check must say, or None for nothing)
        ([level(1), level(2)], {}, "levels 1 and 2 are the same level"),
        ([level(1), level(2, dead_sec=55)], {}, "level 2 is an easier copy of level 1 (dead_sec 50 -> 55)"),
        ([level(1), level(2, overflow=52, collect=38)], {}, "level 2 is an easier copy of level 1"),
        ([level(1), level(2, dead_sec=55, collect=45)], {}, None),
        ([level(1), level(2, dead_sec=55, bubbles=6)], {}, None),
        ([level(1), level(2, dead_sec=55, min_add=0, max_add=0)], {}, None),
        ([level(2, check_func=2, star_level=2), level(4, check_func=2, star_level=4)], same,
         "star layouts 2 and 4 put their stars in the same cells"),
        ([level(2, check_func=2, star_level=2), level(4, check_func=2, star_level=4)], apart, None),
        ([level(2, check_func=2, star_level=2), level(4, check_func=2, star_level=2)], apart,
         "level 4: a star level on layout 2, not its own"),
    ]
    for levels, layouts, said in cases:
        got = check_levels.copies(levels, layouts)
        if said is None and got:
            problems.append("%r: %r, want nothing" % (levels, got))
        elif said is not None and not any(said in g for g in got):
            problems.append("%r: %r, want %r" % (levels, got, said))
    for line in problems:
        print("FAIL:", line)
    print("%d tables checked" % (len(cases) + 1))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
