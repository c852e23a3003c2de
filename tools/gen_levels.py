#!/usr/bin/python3
"""Writes level.csv (levels 1..50) and the twenty star_lv<N>.csv layouts.

Board facts the numbers are tuned against (640 x 1136, 32 px per metre):
- a bird is 96 px across; star cells are 32 px apart, column 9 on the centre line,
  row 30 on the floor (y = 128), row 0 960 px above it;
- the funnel floor is 340 px wide at y = 128 and the slopes rise to y = 192 at the sides;
- 40 birds pile up to about 740 px, 60 to about 1000 px, and from about 70 the pile
  leaves the top of the screen. So no level allows more than 58 birds: it is lost
  while every bird is still below the HUD and within reach (tools/check_pile.cpp
  drops every level's birds in Box2D to confirm it).
Star birds stand in pillars with channels of 128 px between them, so falling birds
still reach the floor and the pile grows around the stars instead of on a shelf.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_common import DATA  # noqa: E402

MAX_BIRDS = 58  # tried on the moving pile: 58 birds settle below the HUD
STAR_IDS = [2, 4, 7, 9, 12, 14, 17, 19, 22, 24, 27, 29, 32, 34, 37, 39, 42, 44, 47, 49]
GRID_COLS = 20
GRID_ROWS = 30

# layout id -> {column: [rows]}; rows 17..26 keep every star inside the pile's reach
PILLARS = {
    2: {2: [26], 9: [26], 16: [26]},
    4: {5: [26, 23], 12: [26, 23]},
    7: {2: [26, 23], 9: [26], 16: [26, 23]},
    9: {3: [26, 23], 10: [26, 23, 20], 17: [26]},
    12: {2: [26, 23, 20], 9: [26], 16: [26, 23, 20]},
    14: {5: [26, 23, 20], 12: [26, 23, 20]},
    17: {1: [26, 23], 8: [26, 23, 20], 15: [26, 23, 20]},
    19: {2: [25, 22], 9: [26, 23, 20, 17], 16: [25, 22]},
    22: {3: [26, 23, 20], 10: [26, 23, 20], 17: [26, 23, 20]},
    24: {2: [26, 23], 9: [26, 23, 20], 16: [26, 23]},
    27: {2: [26, 23, 20], 9: [25, 22, 19], 16: [26, 23, 20]},
    29: {5: [26, 23, 20, 17], 12: [26, 23, 20, 17]},
    32: {1: [26, 23, 20], 8: [26, 23, 20, 17], 15: [26, 23, 20]},
    34: {3: [26, 23, 20], 10: [25, 22, 19], 17: [26, 23, 20]},
    37: {2: [26, 23, 20, 17], 9: [26, 23, 20], 16: [26, 23, 20, 17]},
    39: {2: [26, 23, 20], 9: [26, 23, 20], 16: [26, 23, 20]},
    42: {3: [26, 23, 20, 17], 10: [26, 23, 20, 17], 17: [26, 23, 20]},
    44: {1: [26, 23, 20], 8: [25, 22, 19], 15: [26, 23, 20]},
    47: {2: [26, 23, 20, 17], 9: [26, 23, 20, 17], 16: [26, 23, 20, 17]},
    49: {2: [25, 22, 19], 9: [26, 23, 20, 17], 16: [25, 22, 19]},
}

COLUMNS = ["id", "bubbles", "special", "init_func", "check_func", "bubble_base", "interval", "add_count",
           "min_add", "max_add", "overflow", "collect", "star_level", "dead_sec", "hp", "name"]
CAPTIONS = ["Level", "Colours", "Special", "Spawn mode", "Goal", "First drop", "Spawn every (s)",
            "Birds per spawn", "Min after burst", "Max after burst", "Most birds", "Birds to free",
            "Star layout", "Time limit (s)", "Boss HP", "Name"]

CHAPTERS = ["Meadow", "Orchard", "Riverside", "Hilltop", "Storm Peak"]


def colours_for(level):
    if level <= 4:
        return 3
    if level <= 14:
        return 4
    if level <= 31:
        return 5
    return 6


def level_rows():
    """Hand-tuned plan: goal and spawn per level, numbers rising gently by chapter."""
    rows = []
    timer_levels = {6, 13, 16, 20, 23, 26, 33, 36, 43, 46, 50}
    boss = {10: 5, 20: 6, 30: 7, 40: 8, 50: 9}
    boss_hp = {10: 40, 20: 60, 30: 80, 40: 100, 50: 120}
    timed_collect = {5, 8, 15, 18, 25, 28, 35, 38, 45, 48}
    for lv in range(1, 51):
        ch = (lv - 1) // 10          # chapter 0..4
        k = (lv - 1) % 10            # place within the chapter
        r = dict(id=lv, bubbles=colours_for(lv), special=0, init_func=2, check_func=1, bubble_base=30,
                 interval="0", add_count=0, min_add=0, max_add=0, overflow=50, collect=0, star_level=0,
                 dead_sec=0, hp=0, name="%s %d" % (CHAPTERS[ch], k + 1))
        r["bubble_base"] = 30 + min(8, ch * 2 + k // 4)
        r["overflow"] = min(MAX_BIRDS, 50 + ch * 2 + k // 3)
        # after the first chapter, bursts are refilled by a few more birds than they free
        if lv >= 7:
            r["min_add"], r["max_add"] = (3, 4) if lv < 25 else (3, 5)
        if lv in timer_levels:
            r["init_func"] = 1
            r["min_add"] = r["max_add"] = 0
            r["interval"] = "%.1f" % (4.0 if lv < 20 else 3.5 if lv < 40 else 3.2)
            r["add_count"] = 3
        if lv in STAR_IDS:
            r["star_level"] = lv
            r["check_func"] = 4 if lv % 10 in (4, 9) and lv > 4 else 2
            if r["check_func"] == 4:
                r["dead_sec"] = 150 if lv < 30 else 180
        elif lv in boss:
            r["check_func"] = boss[lv]
            r["hp"] = boss_hp[lv]
            if lv == 40:
                r["star_level"] = 39
        elif lv in timed_collect:
            r["check_func"] = 3
            r["collect"] = 30 + lv // 2 + (5 if lv > 30 else 0)
            r["dead_sec"] = 120 if lv < 20 else 150
        else:
            r["check_func"] = 1
            r["collect"] = 15 + lv + (lv // 10) * 3 if lv > 1 else 15
        if r["check_func"] in (2, 4, 8):
            # the pinned stars take room too: keep the first drop clear of the limit
            stars = sum(len(v) for v in PILLARS[r["star_level"]].values())
            r["bubble_base"] -= stars // 2
            first = r["add_count"] if r["init_func"] == 1 else (r["max_add"] or 3)
            r["overflow"] = min(MAX_BIRDS, max(r["overflow"], r["bubble_base"] + stars + first + 6))
        rows.append(r)
    return rows


def star_cells(layout_id, ncol):
    """Cells (row, col, colour): colours chosen so no two stars within chain reach match."""
    cells = []
    for col in sorted(PILLARS[layout_id]):
        for row in PILLARS[layout_id][col]:
            cells.append([row, col, -1])
    cells.sort()
    used = [0] * ncol
    for i, c in enumerate(cells):
        near = set()
        for d in cells[:i]:
            dx, dy = (c[1] - d[1]) * 32, (c[0] - d[0]) * 32
            if dx * dx + dy * dy <= 170 * 170:
                near.add(d[2])
        options = [k for k in range(ncol) if k not in near]
        # least used first, then rotate by position so layouts do not all start red
        options.sort(key=lambda k: (used[k], (k - i - layout_id) % ncol))
        c[2] = options[0]
        used[c[2]] += 1
    return [tuple(c) for c in cells]


def write_level_csv(rows):
    lines = [",".join(CAPTIONS), ",".join(COLUMNS)]
    for r in rows:
        lines.append(",".join(str(r[c]) for c in COLUMNS))
    with open(os.path.join(DATA, "level.csv"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def write_star_csv(layout_id, cells):
    grid = [[""] * GRID_COLS for _ in range(GRID_ROWS)]
    for row, col, colour in cells:
        grid[row][col] = str(colour)
    lines = [",".join(["Row"] + ["C%d" % (c + 1) for c in range(GRID_COLS)]),
             ",".join(["row"] + ["c%d" % c for c in range(GRID_COLS)])]
    for i, g in enumerate(grid):
        lines.append(",".join(["r%02d" % i] + g))
    with open(os.path.join(DATA, "star_lv%d.csv" % layout_id), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    os.makedirs(DATA, exist_ok=True)
    rows = level_rows()
    write_level_csv(rows)
    users = {}
    for r in rows:
        if r["check_func"] in (2, 4, 8):
            users.setdefault(r["star_level"], []).append(r["bubbles"])
    for sid in STAR_IDS:
        ncol = min(users.get(sid, [3]))
        write_star_csv(sid, star_cells(sid, ncol))
    print("level.csv: %d levels; %d star layouts" % (len(rows), len(STAR_IDS)))


if __name__ == "__main__":
    main()
