#!/usr/bin/python3
"""Checks level.csv and the star layouts against the board's rules.

Reads the files the way the game does (first line fixes the column count, second
line names the columns, rows keyed by their first cell) and checks:
- levels 1..50 without gaps, every column present, values in range;
- every goal type appears; boss levels 10/20/30/40/50 are goal types 5..9, 40 on a layout;
- overflow leaves room for the first drop and keeps the whole pile on screen
  (capacity measured on 640 x 1136: 40 birds ~740 px, 60 ~1000 px, 70+ leaves the screen);
- star cells inside the funnel, at least 3 columns or 3 rows apart, colours the level
  can spawn, low enough for the first drop to bury them, with a channel for falling birds;
- difficulty: colours never jump by more than one from one level to the next;
- distinct levels: no two levels are the same level, every star level has a layout of its own (no two layouts
  put their stars in the same cells), and no later level is an easier copy of an earlier one (the same kind of
  level, none of its levers harder);
- the target curve (tools/levels/targets.csv) names every level, with bosses as peaks of difficulty.
Exit status 0 when everything passes.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_common import DATA  # noqa: E402
import playtest  # noqa: E402

W, H = 640, 1136
R = 48
FLOOR = (H - 1136) / 2 + 128
STAR_IDS = [2, 4, 7, 9, 12, 14, 17, 19, 22, 24, 27, 29, 32, 34, 37, 39, 42, 44, 47, 49]
COLUMNS = ["id", "bubbles", "special", "init_func", "check_func", "bubble_base", "interval", "add_count",
           "min_add", "max_add", "overflow", "collect", "star_level", "dead_sec", "hp", "name",
           "two_stars", "three_stars"]
# pile top (px) by number of birds in the container, from play on 640 x 1136
PILE = [(0, 128), (10, 330), (20, 480), (30, 610), (40, 740), (50, 870), (60, 1000), (70, 1136)]
HUD_BAND = 1036      # lowest point of the HUD across the top of the screen
MAX_BIRDS = 58       # a pile of 58 tops out below the HUD even when it settles badly

errors = []


def err(msg):
    errors.append(msg)


def pile_top(n):
    for (n0, y0), (n1, y1) in zip(PILE, PILE[1:]):
        if n <= n1:
            return y0 + (y1 - y0) * (n - n0) / float(n1 - n0)
    return PILE[-1][1] + (n - PILE[-1][0]) * 13.6


def read_table(path):
    data = open(path, "rb").read()
    if b"\r" in data:
        err("%s: carriage returns in file" % os.path.basename(path))
    lines = data.decode("utf-8").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    ncol = len(lines[0].split(","))
    names = lines[1].split(",")
    rows, keys = [], set()
    for ln in lines[2:]:
        cells = ln.split(",")
        if len(cells) != ncol:
            err("%s: row %r has %d cells, header %d" % (os.path.basename(path), cells[0], len(cells), ncol))
        cells += [""] * (ncol - len(cells))
        if cells[0] in keys:
            err("%s: repeated key %r" % (os.path.basename(path), cells[0]))
            continue
        keys.add(cells[0])
        rows.append(cells)
    return ncol, names, rows


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / float(dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def inside(x, y):
    edges = [(W / 2 - 170, FLOOR, W / 2 + 170, FLOOR), (0, FLOOR + 64, W / 2 - 170, FLOOR),
             (W / 2 + 170, FLOOR, W, FLOOR + 64), (0, FLOOR + 64, 0, H), (W, FLOOR + 64, W, H)]
    if y + R > H:
        return False
    return all(seg_dist(x, y, *e) >= R - 0.01 for e in edges) and 0 < x < W


def cell_xy(col, row):
    return W / 2 + (col - 9) * 32, int((H - 1136) / 2 + 128 + (30 - row) * 32)


def load_layouts():
    layouts = {}
    for sid in STAR_IDS:
        path = os.path.join(DATA, "star_lv%d.csv" % sid)
        if not os.path.exists(path):
            err("missing star_lv%d.csv" % sid)
            continue
        ncol, names, rows = read_table(path)
        if ncol < 21:
            err("star_lv%d.csv: %d columns, need a label and 20 grid cells" % (sid, ncol))
        cells = []
        for i, row in enumerate(rows):
            for c in range(1, 21):
                v = row[c] if c < len(row) else ""
                if v != "":
                    if not v.strip().isdigit():
                        err("star_lv%d.csv: cell %r at row %d is not a colour" % (sid, v, i))
                        continue
                    cells.append((int(v), c - 1, i))
        layouts[sid] = cells
        name = "star_lv%d" % sid
        if not cells:
            err("%s: no star cells" % name)
        for k, (v, col, row) in enumerate(cells):
            if not 0 <= v <= 8:
                err("%s: colour %d out of range" % (name, v))
            x, y = cell_xy(col, row)
            if not inside(x, y):
                err("%s: cell row %d col %d at (%d, %d) is outside the funnel" % (name, row, col, x, y))
            for v2, col2, row2 in cells[k + 1:]:
                if abs(col - col2) < 3 and abs(row - row2) < 3:
                    err("%s: cells (%d,%d) and (%d,%d) overlap" % (name, row, col, row2, col2))
                if v == v2 and math.hypot((col - col2) * 32, (row - row2) * 32) <= 160:
                    err("%s: same-colour stars (%d,%d) and (%d,%d) could be linked with no help"
                        % (name, row, col, row2, col2))
        # falling birds need a way down past the stars at every height
        ys = sorted(set(cell_xy(c, r)[1] for _, c, r in cells))
        for y in ys:
            spans = sorted((cell_xy(c, r)[0] - R, cell_xy(c, r)[0] + R) for _, c, r in cells
                           if abs(cell_xy(c, r)[1] - y) < 2 * R)
            gaps, edge = [], 0
            for a, b in spans:
                gaps.append(a - edge)
                edge = max(edge, b)
            gaps.append(W - edge)
            if max(gaps) < 100:
                err("%s: stars near y=%d leave no channel for falling birds" % (name, y))
    return layouts


# How each lever of a level row makes it harder: +1 the bigger the harder, -1 the smaller the harder.
# Birds a container must take above its first drop, its stars and the first refill: a level is not lost by
# its first short chain.
START_ROOM = 2
LEVERS = {"bubbles": 1, "bubble_base": 1, "interval": -1, "add_count": 1, "min_add": 1, "max_add": 1,
          "overflow": -1, "collect": 1, "dead_sec": -1, "hp": 1}


def kind_of(L, layouts):
    """What makes two levels the same kind of level: the goal, the spawning, whether a burst brings back as many
    birds as it took, and where the stars stand (their cells, not their colours)."""
    cells = None
    if L["check_func"] in (2, 4, 8):
        cells = tuple(sorted((col, row) for _, col, row in layouts.get(L["star_level"], [])))
    return (L["check_func"], L["init_func"], L["min_add"] == L["max_add"] == 0, cells)


def copies(levels, layouts):
    """Pairs of levels that break distinctness, as sentences: the same level twice, two star levels on one
    layout, a later level that is an easier copy of an earlier one."""
    out = []
    for i, a in enumerate(levels):
        for b in levels[i + 1:]:
            if kind_of(a, layouts) != kind_of(b, layouts):
                continue
            harder = [c for c, d in LEVERS.items() if d * (b[c] - a[c]) > 0]
            if all(a[c] == b[c] for c in LEVERS):
                out.append("levels %d and %d are the same level" % (a["id"], b["id"]))
            elif not harder:
                easier = [c for c, d in LEVERS.items() if d * (b[c] - a[c]) < 0]
                out.append("level %d is an easier copy of level %d (%s)"
                           % (b["id"], a["id"], ", ".join("%s %s -> %s" % (c, a[c], b[c]) for c in easier)))
    stars = [L for L in levels if L["check_func"] in (2, 4)]
    for L in stars:
        if L["star_level"] != L["id"]:
            out.append("level %d: a star level on layout %d, not its own" % (L["id"], L["star_level"]))
    cells = {}
    for sid, c in sorted(layouts.items()):
        key = tuple(sorted((col, row) for _, col, row in c))
        if key in cells:
            out.append("star layouts %d and %d put their stars in the same cells" % (cells[key], sid))
        cells.setdefault(key, sid)
    return out


def read_targets(path, levels):
    """The target curve: level -> human win rate (per cent). Checks it names every level and makes every boss a
    peak of difficulty (a target below both neighbours')."""
    if not os.path.exists(path):
        err("%s is missing" % path)
        return {}
    targets = {}
    for cells in playtest.target_rows(path):
        try:
            targets[int(cells["level"])] = float(cells["target"])
        except (KeyError, ValueError):
            err("%s: bad row %r" % (os.path.basename(path), ",".join(cells.values())))
    ids = [L["id"] for L in levels]
    if sorted(targets) != ids:
        err("%s: levels %s, want %d-%d" % (os.path.basename(path), sorted(targets), ids[0], ids[-1]))
    for L in levels:
        lv = L["id"]
        if 5 <= L["check_func"] <= 9 and lv in targets:
            near = [targets[n] for n in (lv - 1, lv + 1) if n in targets]
            if not all(targets[lv] < n for n in near):
                err("%s: boss %d (%.0f %%) is not below both neighbours %s"
                    % (os.path.basename(path), lv, targets[lv], near))
    return targets


TARGETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "levels", "targets.csv")


def main():
    layouts = load_layouts()
    ncol, names, rows = read_table(os.path.join(DATA, "level.csv"))
    for c in COLUMNS:
        if c not in names:
            err("level.csv: column %r missing" % c)
    if ncol != len(names):
        err("level.csv: caption line has %d cells, name line %d" % (ncol, len(names)))
    idx = {n: i for i, n in enumerate(names)}
    levels = []
    for row in rows:
        L = {}
        for c in COLUMNS:
            v = row[idx[c]]
            L[c] = v if c == "name" else (float(v) if c == "interval" else int(v))
        levels.append(L)
    ids = [L["id"] for L in levels]
    if ids != list(range(1, 51)):
        err("level.csv: ids are %s, want 1..50 in order" % ids)
    seen_types = set()
    prev = None
    for L in levels:
        n = "level %d" % L["id"]
        t = L["check_func"]
        seen_types.add(t)
        if not 1 <= L["bubbles"] <= 9:
            err("%s: bubbles %d" % (n, L["bubbles"]))
        if L["init_func"] not in (1, 2):
            err("%s: init_func %d spawns nothing" % (n, L["init_func"]))
        if not 1 <= t <= 9:
            err("%s: check_func %d" % (n, t))
        if L["min_add"] > L["max_add"] or L["min_add"] < 0:
            err("%s: min_add %d, max_add %d" % (n, L["min_add"], L["max_add"]))
        if L["init_func"] == 1 and (L["interval"] <= 0 or L["add_count"] < 1):
            err("%s: timer spawn needs interval > 0 and add_count >= 1" % n)
        stars = 0
        if t in (2, 4, 8):
            cells = layouts.get(L["star_level"])
            if not cells:
                err("%s: star_level %d has no layout" % (n, L["star_level"]))
                cells = []
            stars = len(cells)
            for v, col, row in cells:
                if v >= L["bubbles"]:
                    err("%s: star colour %d never spawns with %d colours" % (n, v, L["bubbles"]))
                x, y = cell_xy(col, row)
                if y > pile_top(L["bubble_base"] + stars) - 20:
                    err("%s: star at y=%d sits above the first pile (~%d px)"
                        % (n, y, pile_top(L["bubble_base"] + stars)))
        if t in (1, 3) and L["collect"] <= 0:
            err("%s: collect %d" % (n, L["collect"]))
        if t in (3, 4) and L["dead_sec"] <= 0:
            err("%s: dead_sec %d" % (n, L["dead_sec"]))
        if 5 <= t <= 9 and L["hp"] <= 0:
            err("%s: hp %d" % (n, L["hp"]))
        first = L["add_count"] if L["init_func"] == 1 else (L["max_add"] or 3)
        if L["overflow"] < L["bubble_base"] + stars + first + START_ROOM:
            err("%s: overflow %d leaves no room after the first drop (%d + %d stars + %d)"
                % (n, L["overflow"], L["bubble_base"], stars, first))
        if L["overflow"] > MAX_BIRDS or pile_top(L["overflow"]) > HUD_BAND:
            err("%s: overflow %d lets the pile grow to ~%d px, beyond reach"
                % (n, L["overflow"], pile_top(L["overflow"])))
        if prev is not None:
            if L["bubbles"] < prev["bubbles"] or L["bubbles"] > prev["bubbles"] + 1:
                err("%s: colours jump from %d to %d" % (n, prev["bubbles"], L["bubbles"]))
        if "," in L["name"]:
            err("%s: comma in name" % n)
        if not 0 < L["two_stars"] < L["three_stars"]:
            err("%s: scores for two and three stars %d and %d (each star needs a higher one)"
                % (n, L["two_stars"], L["three_stars"]))
        prev = L
    for t in range(1, 10):
        if t not in seen_types:
            err("goal type %d never appears" % t)
    for lv, t in ((10, 5), (20, 6), (30, 7), (40, 8), (50, 9)):
        if len(levels) >= lv and levels[lv - 1]["check_func"] != t:
            err("level %d: boss goal type %d, want %d" % (lv, levels[lv - 1]["check_func"], t))
    for L in levels:
        if 5 <= L["check_func"] <= 9 and L["id"] % 10:
            err("level %d: boss outside a chapter end" % L["id"])
    for msg in copies(levels, layouts):
        err(msg)
    read_targets(TARGETS, levels)
    used = set(L["star_level"] for L in levels if L["check_func"] in (2, 4, 8))
    for sid in STAR_IDS:
        if sid not in used:
            err("star_lv%d.csv is not used by any star level" % sid)
    if errors:
        for e in errors:
            print("FAIL:", e)
        return 1
    print("levels ok: 50 levels, %d layouts, goal types %s" % (len(layouts), sorted(seen_types)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
