#!/usr/bin/python3
"""Writes level.csv (levels 1..50) and the twenty star_lv<N>.csv layouts.

Board facts the numbers are tuned against (640 x 1136, 32 px per metre):
- a bird is 96 px across; star cells are 32 px apart, column 9 on the centre line,
  row 30 on the floor (y = 128), row 0 960 px above it;
- the funnel floor is 340 px wide at y = 128 and the slopes rise to y = 192 at the sides;
- 40 birds pile up to about 740 px, 60 to about 1000 px, and from about 70 the pile
  leaves the top of the screen. So no level allows more than 58 birds (51 with star
  birds, whose pinned pillars leave holes that make the pile stand taller): it is lost
  while every bird is still below the HUD and within reach (tools/check_pile.cpp drops
  every level's birds into the game's container to confirm it).
Star birds stand in pillars with channels of 128 px between them, so falling birds
still reach the floor and the pile grows around the stars instead of on a shelf.

How the levels get harder. A level is lost when the container holds more birds than
`overflow` (those still falling count too). A burst of n birds brings back min_add to
max_add new ones (exactly n in the first levels), so a player whose chains are longer
than the refill shrinks the pile and one whose chains are shorter grows it. The numbers
below were tuned in the play-testing lab (tools/playtest.py, `make playtest`): the
greedy bot, whose chains are the longest on the board, wins every level; the casual
"human" bot, with shorter chains and a slower hand, wins the first levels always and
the last about half the time, the bosses a step less often than the levels around them.
The levers, level by level:
- colours: 3, then 4 from level 5 and 5 from level 15 (more colours, shorter chains);
- the refill after a burst: as many as burst at first, then 3 to 5 birds (3 to 4 in
  star levels, whose stars need birds of their colour around them for long);
- the margin: birds the container takes above the first drop (and the star birds);
  in star levels the first drop and the number of stars;
- the goal: birds to free, stars to burst, boss hit points, a time limit;
- timed spawning: 3 birds every `interval` seconds, sooner in later levels.

Stars. A win is one star; two_stars and three_stars are the scores for two and three,
taken from how the lab's bots score when they win: the median and the 90th percentile
of the winning scores of each level, all bots together. Those scores are kept in
tools/score_spread.csv (per level: runs, wins and the quartiles and 90th percentile of
the winning scores), which this script reads; the columns change nothing in play, so
the lab plays the same with any thresholds. After a re-balance, `make star-thresholds`
plays every level in the lab and runs this script with `--spread` on the lab's
playtest.csv, which rewrites score_spread.csv and then level.csv.

The plan below is the designer's; the balancer (tools/balance.py, `make balance`) fits it to the target curve
in tools/levels/targets.csv and writes what it moved to tools/levels/overrides.json, which this script applies
on top of the plan (a level's column set to a value). Delete a level's entry there to go back to the plan.
"""
import argparse
import csv
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_common import DATA  # noqa: E402

OVERRIDES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "levels", "overrides.json")
MAX_BIRDS = 58  # tried on the moving pile: 58 birds settle below the HUD
MAX_STAR_BIRDS = 51  # the same on a pile with pinned pillars in it
STAR_IDS = [2, 4, 7, 9, 12, 14, 17, 19, 22, 24, 27, 29, 32, 34, 37, 39, 42, 44, 47, 49]
GRID_COLS = 20
GRID_ROWS = 30
FIRST_DROP = 30

# layout id -> {column: [rows]}; rows 17..26 keep every star inside the pile's reach. Later levels get more
# stars and taller pillars, whose upper stars the pile covers last. Every star level has a layout of its own:
# no two put their stars in the same cells (tools/check_levels.py says so); boss 4 borrows level 39's.
PILLARS = {
    2: {2: [26], 9: [26], 16: [26]},
    4: {5: [26, 23], 12: [26, 23]},
    7: {2: [26], 9: [26, 23], 16: [26]},
    9: {2: [26, 23], 9: [26], 16: [26, 23]},
    12: {4: [26, 23], 14: [26, 23]},
    14: {2: [26, 23], 9: [26, 23], 16: [26, 23]},
    17: {2: [26, 23], 9: [26], 16: [26]},
    19: {2: [26, 23], 9: [23, 20], 16: [26, 23]},
    22: {2: [26, 23], 9: [26, 23], 16: [26]},
    24: {2: [26, 23], 9: [26, 23, 20], 16: [26, 23]},
    27: {3: [26, 23], 10: [26], 17: [26, 23]},
    29: {2: [26, 23, 20], 9: [26], 16: [26, 23, 20]},
    32: {3: [26, 23], 10: [26, 23], 17: [26, 23]},
    34: {3: [26, 23, 20], 10: [26, 23], 17: [26, 23]},
    37: {2: [25, 22], 9: [26, 23], 16: [25, 22]},
    39: {2: [26, 23, 20], 9: [26, 23], 16: [26, 23, 20]},
    42: {2: [25, 22], 9: [26, 23, 20], 16: [25, 22]},
    44: {2: [26, 23, 20], 9: [26, 23, 20], 16: [26, 23, 20]},
    47: {3: [26, 23, 20], 10: [26], 17: [26, 23, 20]},
    49: {2: [25, 22, 19], 9: [26, 23, 20], 16: [25, 22, 19]},
}

COLUMNS = ["id", "bubbles", "special", "init_func", "check_func", "bubble_base", "interval", "add_count",
           "min_add", "max_add", "overflow", "collect", "star_level", "dead_sec", "hp", "name",
           "two_stars", "three_stars"]
CAPTIONS = ["Level", "Colours", "Special", "Spawn mode", "Goal", "First drop", "Spawn every (s)",
            "Birds per spawn", "Min after burst", "Max after burst", "Most birds", "Birds to free",
            "Star layout", "Time limit (s)", "Boss HP", "Name", "Score for 2 stars", "Score for 3 stars"]

SPREAD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "score_spread.csv")
SPREAD_COLUMNS = ["level", "runs", "wins", "p25", "p50", "p75", "p90"]
TWO_STARS, THREE_STARS = "p50", "p90"  # the percentiles of the winning scores that earn two and three stars

CHAPTERS = ["Meadow", "Orchard", "Riverside", "Hilltop", "Storm Peak"]

# The plan, by kind of level. Within a chapter the kinds stand at the same places: 1 free birds, 2 stars,
# 3 free birds as they keep coming, 4 and 9 stars against the clock, 5 and 8 free birds against the clock,
# 6 birds that keep coming, 7 stars, 10 the boss (level 3 frees birds, level 4 bursts stars).
# refill (min_add, max_add): (0, 0) brings back as many birds as burst.
# free birds: level -> (birds to free, margin, refill)
FREE = {1: (15, 20, (0, 0)), 3: (20, 20, (0, 0)), 11: (40, 13, (3, 5)), 21: (55, 17, (3, 5)),
        31: (65, 17, (3, 5)), 41: (75, 17, (3, 5))}
# free birds against the clock: level -> (birds to free, seconds, margin, refill)
TIMED_FREE = {5: (30, 90, 20, (0, 0)), 8: (35, 75, 18, (3, 5)), 15: (40, 45, 14, (3, 5)),
              18: (45, 50, 15, (3, 5)), 25: (50, 50, 15, (3, 5)), 28: (50, 45, 14, (3, 5)),
              35: (55, 50, 14, (3, 5)), 38: (60, 55, 14, (3, 5)), 45: (60, 50, 13, (3, 5)),
              48: (65, 55, 13, (3, 5))}
# birds that keep coming: level -> (birds to free, seconds between spawns, margin)
TIMER = {6: (25, 4.0, 24), 13: (50, 2.4, 12), 16: (45, 2.8, 16), 23: (50, 2.6, 16), 26: (55, 2.5, 16),
         33: (60, 4.8, 13), 36: (65, 4.6, 15), 43: (70, 4.4, 14), 46: (75, 4.2, 14)}
# stars: level -> (first drop, refill); the container takes MAX_STAR_BIRDS, so a bigger first drop and more
# stars (the layouts above) leave less room
STARS = {2: (30, (0, 0)), 4: (30, (0, 0)), 7: (30, (0, 0)), 12: (34, (3, 4)), 17: (30, (3, 4)),
         22: (28, (3, 4)), 27: (30, (3, 4)), 32: (32, (3, 4)), 37: (33, (3, 4)), 42: (33, (3, 4)),
         47: (34, (3, 4))}
# stars against the clock: level -> (seconds, margin, refill); a burst brings back as many birds as it takes,
# so the container never holds more than the first drop and the margin only has to clear the checks.
TIMED_STARS = {9: (120, 9, (0, 0)), 14: (60, 9, (0, 0)), 19: (80, 9, (0, 0)), 24: (85, 9, (0, 0)),
               29: (80, 9, (0, 0)), 34: (75, 9, (0, 0)), 39: (85, 9, (0, 0)), 44: (52, 9, (0, 0)),
               49: (55, 9, (0, 0))}
# bosses: level -> (goal type, hit points, margin, refill or None for birds that keep coming, interval)
BOSSES = {10: (5, 70, 16, (3, 5), 0), 20: (6, 90, 20, None, 2.8), 30: (7, 90, 18, (3, 5), 0),
          40: (8, 100, 16, (3, 5), 0), 50: (9, 180, 20, None, 5.0)}
BOSS_LAYOUT = {40: 39}


def birds_a_spawn(level):
    """Birds that keep coming come three at a time; from the fourth chapter on in flocks of six, half as often:
    as many birds a second, in waves that a player who waits for the pile to settle can use, and that bury a
    hasty one."""
    return 3 if level <= 30 else 6


def colours_for(level):
    if level <= 4:
        return 3
    if level <= 14:
        return 4
    return 5


def star_count(layout_id):
    return sum(len(rows) for rows in PILLARS[layout_id].values())


def percentile(scores, p):
    """Nearest rank: the score that p per cent of the sorted scores reach or stay under."""
    return scores[max(0, int(math.ceil(p / 100.0 * len(scores))) - 1)]


def spread_from_lab(path):
    """Per level, from the lab's playtest.csv: runs, wins and percentiles of the winning scores."""
    runs, wins = {}, {}
    with open(path, encoding="utf-8", newline="") as f:
        for row in csv.DictReader(f):
            lv = int(row["level"])
            runs[lv] = runs.get(lv, 0) + 1
            if row["result"] == "won":
                wins.setdefault(lv, []).append(int(row["score"]))
    spread = {}
    for lv in sorted(runs):
        scores = sorted(wins.get(lv, []))
        entry = {"level": lv, "runs": runs[lv], "wins": len(scores)}
        for name in SPREAD_COLUMNS[3:]:
            entry[name] = percentile(scores, int(name[1:])) if scores else 0
        spread[lv] = entry
    return spread


def write_spread(spread, path):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(",".join(SPREAD_COLUMNS) + "\n")
        for lv in sorted(spread):
            f.write(",".join(str(spread[lv][c]) for c in SPREAD_COLUMNS) + "\n")


def read_spread(path):
    if not os.path.exists(path):
        return {}
    with open(path, encoding="utf-8", newline="") as f:
        return {int(r["level"]): {c: int(r[c]) for c in SPREAD_COLUMNS} for r in csv.DictReader(f)}


def star_scores(entry):
    """(two_stars, three_stars) of a level's spread; 0 and 0 (a win is one star, always) without wins."""
    if not entry or entry["wins"] == 0 or entry[TWO_STARS] <= 0:
        return 0, 0
    two = entry[TWO_STARS]
    return two, max(entry[THREE_STARS], two + 10)


def interval_text(value):
    """Seconds between timed spawns as the level table writes them: two decimals at most, one at least."""
    text = ("%.2f" % value).rstrip("0")
    return text + "0" if text.endswith(".") else text


def read_overrides(path=OVERRIDES):
    """level -> {column: value} from the balancer's file; nothing when there is no file."""
    if not path or not os.path.exists(path):
        return {}
    with open(path, encoding="utf-8") as f:
        levels = json.load(f).get("levels", {})
    return {int(lv): dict(cols) for lv, cols in levels.items()}


def level_rows(overrides=None, spread=None):
    """The fifty level rows: the plan, then the balancer's overrides on top."""
    rows = plan_rows(spread)
    for r in rows:
        for column, value in (overrides or {}).get(r["id"], {}).items():
            if column not in COLUMNS or column in ("id", "name", "check_func", "init_func", "star_level"):
                raise SystemExit("gen_levels: level %d: %r is not a lever" % (r["id"], column))
            r[column] = interval_text(value) if column == "interval" else int(value)
    return rows


def plan_rows(spread=None):
    spread = spread or {}
    rows = []
    for lv in range(1, 51):
        ch, k = (lv - 1) // 10, (lv - 1) % 10
        r = dict(id=lv, bubbles=colours_for(lv), special=0, init_func=2, check_func=1, bubble_base=FIRST_DROP,
                 interval="0", add_count=0, min_add=0, max_add=0, overflow=0, collect=0, star_level=0,
                 dead_sec=0, hp=0, name="%s %d" % (CHAPTERS[ch], k + 1))
        margin = None  # birds the container takes above the first drop and the stars; None: all it may take
        if lv in FREE:
            r["collect"], margin, (r["min_add"], r["max_add"]) = FREE[lv]
        elif lv in TIMED_FREE:
            r["check_func"] = 3
            r["collect"], r["dead_sec"], margin, (r["min_add"], r["max_add"]) = TIMED_FREE[lv]
        elif lv in TIMER:
            r["collect"], interval, margin = TIMER[lv]
            r["init_func"], r["interval"], r["add_count"] = 1, "%.1f" % interval, birds_a_spawn(lv)
        elif lv in STARS:
            r["check_func"], r["star_level"] = 2, lv
            r["bubble_base"], (r["min_add"], r["max_add"]) = STARS[lv]
        elif lv in TIMED_STARS:
            r["check_func"], r["star_level"] = 4, lv
            r["dead_sec"], margin, (r["min_add"], r["max_add"]) = TIMED_STARS[lv]
        else:
            r["check_func"], r["hp"], margin, refill, interval = BOSSES[lv]
            if refill:
                r["min_add"], r["max_add"] = refill
            else:
                r["init_func"], r["interval"], r["add_count"] = 1, "%.1f" % interval, birds_a_spawn(lv)
            if lv in BOSS_LAYOUT:
                r["star_level"] = BOSS_LAYOUT[lv]
        stars = star_count(r["star_level"]) if r["check_func"] in (2, 4, 8) else 0
        most = MAX_STAR_BIRDS if stars else MAX_BIRDS
        r["overflow"] = most if margin is None else min(most, r["bubble_base"] + stars + margin)
        r["two_stars"], r["three_stars"] = star_scores(spread.get(lv))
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


def write_level_csv(rows, data):
    lines = [",".join(CAPTIONS), ",".join(COLUMNS)]
    for r in rows:
        lines.append(",".join(str(r[c]) for c in COLUMNS))
    with open(os.path.join(data, "level.csv"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def write_star_csv(layout_id, cells, data):
    grid = [[""] * GRID_COLS for _ in range(GRID_ROWS)]
    for row, col, colour in cells:
        grid[row][col] = str(colour)
    lines = [",".join(["Row"] + ["C%d" % (c + 1) for c in range(GRID_COLS)]),
             ",".join(["row"] + ["c%d" % c for c in range(GRID_COLS)])]
    for i, g in enumerate(grid):
        lines.append(",".join(["r%02d" % i] + g))
    with open(os.path.join(data, "star_lv%d.csv" % layout_id), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--out", default=DATA, help="folder to write into (default: resources/Data)")
    p.add_argument("--spread", metavar="PLAYTEST_CSV",
                   help="first rewrite tools/score_spread.csv from the lab's playtest.csv (all levels, all bots)")
    p.add_argument("--overrides", default=OVERRIDES, help="the balancer's overrides (default: %(default)s)")
    a = p.parse_args(argv)
    if a.spread:
        fresh = spread_from_lab(a.spread)
        missing = [lv for lv in range(1, 51) if lv not in fresh]
        if missing:
            raise SystemExit("gen_levels: %s has no runs of levels %s" % (a.spread, missing))
        write_spread(fresh, SPREAD)
        print("score_spread.csv: %d levels from %s" % (len(fresh), a.spread))
    print(write_all(level_rows(read_overrides(a.overrides), read_spread(SPREAD)), a.out))


def write_all(rows, out):
    """level.csv and the star layouts into `out`."""
    os.makedirs(out, exist_ok=True)
    write_level_csv(rows, out)
    users = {}
    for r in rows:
        if r["check_func"] in (2, 4, 8):
            users.setdefault(r["star_level"], []).append(r["bubbles"])
    for sid in STAR_IDS:
        ncol = min(users.get(sid, [3]))
        write_star_csv(sid, star_cells(sid, ncol), out)
    return "level.csv: %d levels; %d star layouts" % (len(rows), len(STAR_IDS))


if __name__ == "__main__":
    main()
