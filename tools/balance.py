#!/usr/bin/python3
"""The balancer: fits the levels to the target curve with the play-testing lab in the loop.

It reads the target curve (tools/levels/targets.csv: the human bot's win rate per level, bosses as peaks of
difficulty, and the levers a designer pinned), makes the level table the way tools/gen_levels.py does (the plan
and the overrides in tools/levels/overrides.json), and then, round after round, plays every level that is not
yet fitted with the human bot on tuning seeds (and with the greedy bot, which must keep winning), and moves each
level's levers a few notches towards its target: harder where the human wins too often, easier where it wins
too seldom or the greedy bot loses. A level is fitted when its win rate is within the tolerance of its target,
or when the notches on both sides of it have been seen too easy and too hard (it keeps the better one).

What a notch is depends on the kind of level (LADDERS below): the bird limit of the container, birds to free,
the first drop of a star level, the time limit of timed stars, the boss's hit points. The notches go round the
kind's levers that are not pinned, one lever a notch, so all of them share a move; a lever at its bound leaves
its turns to the others; where a bird of room is too big a notch, the search goes on with a finer lever (FINE).
What the greedy bot alone loses on (ROOM: the clock of timed free birds, the pace of birds that keep coming, a
boss's room, a star level's first drop) is given to it a notch at a time while it loses too often, and the
human's levers are searched again. A coarse search on fewer seeds comes first (--coarse-seeds).
Colours and star layouts are not searched: colours rise from chapter to chapter and never fall, and a layout is a
designer's drawing (tools/check_levels.py keeps both). A move that would make a level the same as another, or an
easier copy of an earlier one, is not made: the level waits a few rounds for the other one to move first.

Only tuning seeds are played (the reporting seeds are held out for `make playtest`), the same ones every round,
so the balancer is deterministic: the same seed, targets and levels give the same proposal. Under --out:
  overrides.json    the proposed overrides (what gen_levels.py reads), with the tuning seeds used
  Data/             the proposed level table and star layouts
  report.md         before and after: human and greedy win rates per level against the targets, what moved
  balance.png       the human win rate per level before and after, and the target band
--apply writes overrides.json to tools/levels/ and the table to resources/Data.

  tools/balance.py --exe build/plumtarn --out build/balance            # every level, default seeds
  tools/balance.py --levels 1-3 --seeds 4 --greedy-seeds 2 --rounds 2  # a small slice
"""
import argparse
import json
import os
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_levels  # noqa: E402
import gen_levels  # noqa: E402
import playtest  # noqa: E402

ROOT = os.path.abspath(os.path.join(HERE, ".."))
TARGETS = os.path.join(HERE, "levels", "targets.csv")
GREEDY_LEAST = 97.5  # per cent the greedy bot must win of every level on the tuning seeds (95 on held-out ones)
BLOCKED_ROUNDS = 4  # rounds a level waits for a move that would copy another level before it stops
SLOPE = 2.0  # points of win rate a notch moves, first guess (then learnt from what each level shows)
JUMP_MOST = 30  # notches a level moves in one round at most


def overflow_least(r):
    """The fewest birds a container may take and still pass the checks: the first drop, the stars, the first
    refill and the room a level starts with."""
    stars = gen_levels.star_count(r["star_level"]) if r["check_func"] in (2, 4, 8) else 0
    first = r["add_count"] if r["init_func"] == 1 else (r["max_add"] or 3)
    return r["bubble_base"] + stars + first + check_levels.START_ROOM


def base_most(r):
    """The biggest first drop the bird limit leaves room for (the same checks)."""
    return r["bubble_base"] + r["overflow"] - overflow_least(r)


def overflow_most(r):
    stars = r["check_func"] in (2, 4, 8)
    return gen_levels.MAX_STAR_BIRDS if stars else gen_levels.MAX_BIRDS


# Per kind of level, the levers the notches go round: (column, change per notch towards harder, bound on the
# easy side, bound on the hard side). A bound given as a function of the row is worked out from it. The notches
# are small (a bird, a second, two hit points), so that a level can be brought within a few points of its target.
OVERFLOW = ("overflow", -1, overflow_most, overflow_least)
HP = ("hp", 2, 30, 400)
COLLECT = ("collect", 1, 10, 150)
LADDERS = {
    "free birds": [OVERFLOW, COLLECT],
    "free birds, timed": [OVERFLOW, COLLECT],
    "birds that keep coming": [OVERFLOW, COLLECT],
    # Not the refill: a bird more or less back after a burst is the difference between a pile that shrinks and
    # one that grows for a player of short chains.
    "stars": [OVERFLOW, ("bubble_base", 1, 24, base_most)],
    # The clock: the greedy bot does not wait for the pile against it, so it weighs on the casual player.
    "stars, timed": [("dead_sec", -1, 240, 20)],
    # A boss's hit points weigh on a casual player far more than on the greedy one, whose long chains hurt most.
    "boss": [HP],
    "boss, birds that keep coming": [HP, OVERFLOW],
}
# A bird of room is a big notch where a level is tight: once a level's search has it between two notches of its
# ladder, both too far from its target, it goes on from the nearer one with only the fine lever of these kinds.
FINE = {"free birds": [COLLECT], "free birds, timed": [COLLECT]}

# What the greedy bot loses on where the human bot does not, kept out of the human's ladder: the clock of timed
# free birds (it waits for the pile to settle, to find the longest chain), the pace of birds that keep coming,
# the room of a container a boss walks in, and birds enough in a star level. While the greedy bot loses too often, this
# lever gives it a notch more (column, change, bound), and the human's notches are searched again on the level
# that makes.
ROOM = {
    # A star level is lost by the greedy bot when its pile runs down so far that a star has too few birds of
    # its colour left to link with: a bigger first drop.
    "stars": ("bubble_base", 1, base_most),
    "free birds, timed": ("dead_sec", 2, 240),
    # Where birds keep coming, the pace of the spawns: they bury the bot that waits for the pile to settle.
    "birds that keep coming": ("interval", 0.05, 6.0),
    "boss": ("overflow", 1, overflow_most),
    "boss, birds that keep coming": ("interval", 0.05, 6.0),
}
ROOM_MOST = 12  # notches of room at most; then the human's levers make the level easier instead


def kind(r):
    t = r["check_func"]
    if 5 <= t <= 9:
        return "boss, birds that keep coming" if r["init_func"] == 1 else "boss"
    if t == 1:
        return "birds that keep coming" if r["init_func"] == 1 else "free birds"
    return {2: "stars", 3: "free birds, timed", 4: "stars, timed"}[t]


def bound(b, r):
    return b(r) if callable(b) else b


def as_number(r, column):
    return float(r[column]) if column == "interval" else int(r[column])


def at_notch(start, notch, pinned, ladders=None):
    """The row `notch` notches harder (negative: easier) than `start`, and how many notches it really moved
    (fewer when every lever ran into its bound). The notches go round the kind's free levers one at a time, so
    every lever shares the move; a lever at its bound leaves its turns to the others."""
    r = dict(start)
    moved = 0
    towards = 1 if notch > 0 else -1
    ladder = (ladders or LADDERS)[kind(start)]
    levers = [lv for lv in ladder if lv[0] not in pinned]  # a lever may take several turns
    stuck = set()
    turn = 0
    while moved != notch and len(stuck) < len({lv[0] for lv in levers}):
        column, step, easy, hard = levers[turn % len(levers)]
        turn += 1
        if column in stuck:
            continue
        limit = bound(hard if towards > 0 else easy, r)
        value = as_number(r, column) + towards * step
        if (step * towards > 0 and value > limit + 1e-9) or (step * towards < 0 and value < limit - 1e-9):
            stuck.add(column)
            continue
        r[column] = gen_levels.interval_text(value) if column == "interval" else int(value)
        moved += towards
    return r, moved


# ---------------------------------------------------------------- the target curve

def read_targets(path=TARGETS):
    """level -> (target per cent, set of pinned columns)."""
    return {int(c["level"]): (float(c["target"]), set((c.get("pinned") or "").split()))
            for c in playtest.target_rows(path)}


# ---------------------------------------------------------------- the lab in the loop

def measure(exe, rows, levels, human_seeds, greedy_seeds, workers, scratch, number, cap):
    """Win rates (per cent) of the human and the greedy bot per level, on the table `rows`."""
    res = os.path.join(scratch, "round-%d" % number)
    gen_levels.write_all(rows, os.path.join(res, "Data"))
    jobs = [(lv, "human", s) for lv in levels for s in human_seeds]
    jobs += [(lv, "greedy", s) for lv in levels for s in greedy_seeds]
    jobs.sort(key=lambda j: (-j[0], j[1], j[2]))
    ran, failures, wall = playtest.run_all(jobs, exe, cap, res, workers)
    if failures:
        raise SystemExit("balance: %d lab runs failed" % failures)
    shutil.rmtree(res, ignore_errors=True)
    won = {}
    for r in ran:
        won.setdefault((r["level"], r["bot"]), []).append(r["result"] == "won")
    rate = {k: 100.0 * sum(v) / len(v) for k, v in won.items()}
    return {lv: (rate.get((lv, "human")), rate.get((lv, "greedy"), 100.0)) for lv in levels}, wall


class Search:
    """One level's search along its notches."""

    def __init__(self, level, start, target, pinned, tolerance):
        self.level, self.start, self.target, self.pinned, self.tol = level, start, target, pinned, tolerance
        self.notch = 0
        self.room = 0  # notches of room given to the greedy bot (ROOM)
        self.ladders = LADDERS  # FINE once the ladder's own notches are too big for the level
        self.seen = {}  # notch -> (human, greedy), at this room
        self.done = False
        self.why = ""
        self.blocked = 0  # rounds the next notch has waited for other levels

    def roomy(self):
        """The start with the room given for the greedy bot."""
        r = dict(self.start)
        if self.room:
            column, change, _ = ROOM[kind(r)]
            value = as_number(r, column) + change * self.room
            r[column] = gen_levels.interval_text(value) if column == "interval" else value
        return r

    def row(self):
        return self.row_at(self.notch)

    def widen(self):
        """A notch more room when the greedy bot loses too often; False when there is none to give (the human's
        levers then make the level easier instead)."""
        lever = ROOM.get(kind(self.start))
        if not lever or lever[0] in self.pinned or self.room >= ROOM_MOST:
            return False
        column, change, most = lever
        if as_number(self.row(), column) + change > bound(most, self.row()) + 1e-9:
            return False
        self.room += 1
        self.seen = {}  # another level now: its notches are measured again
        return True

    def refine(self, best):
        """Goes on from notch `best` with the kind's fine lever; False when there is none, or it is in use."""
        fine = FINE.get(kind(self.start))
        if self.ladders is FINE or not fine or all(lv[0] in self.pinned for lv in fine):
            return False
        figures = self.seen[best]
        self.start, self.room, self.notch = self.row_at(best), 0, 0
        self.ladders, self.seen = FINE, {0: figures}
        return True

    def row_at(self, notch):
        return at_notch(self.roomy(), notch, self.pinned, self.ladders)[0]

    def error(self, human, greedy):
        """Positive: too easy (harder wanted); negative: too hard."""
        if greedy < GREEDY_LEAST:
            return -100.0
        return human - self.target

    def fits(self, human, greedy):
        return greedy >= GREEDY_LEAST and abs(human - self.target) <= self.tol

    def best(self):
        """The notch seen nearest its target (the greedy bot winning), the smaller move on a tie."""
        return min(self.seen, key=lambda n: (abs(self.error(*self.seen[n])), abs(n)))

    def step(self, human, greedy, allowed):
        """Takes this round's figures; sets the next notch or ends the search."""
        if greedy < GREEDY_LEAST and self.widen():
            return
        self.seen[self.notch] = (human, greedy)
        if self.fits(human, greedy):
            self.done, self.why = True, "within %g points" % self.tol
            return
        e = self.error(human, greedy)
        easy = [n for n, hg in self.seen.items() if self.error(*hg) > self.tol]
        hard = [n for n, hg in self.seen.items() if self.error(*hg) < -self.tol]
        lo, hi = (max(easy) if easy else None), (min(hard) if hard else None)
        if lo is not None and hi is not None and hi - lo <= 1:
            best = self.best()
            if self.refine(best):
                return self.step(*self.seen[0], allowed=allowed)
            self.notch, self.done = best, True
            self.why = "between notches %+d and %+d: kept %+d" % (lo, hi, best)
            return
        # Points of win rate per notch: from what was seen, else a first guess.
        slope = SLOPE
        pts = sorted((n, hg[0]) for n, hg in self.seen.items() if hg[1] >= GREEDY_LEAST)
        if len(pts) >= 2 and pts[-1][0] != pts[0][0]:
            slope = max(0.5, min(20.0, (pts[0][1] - pts[-1][1]) / float(pts[-1][0] - pts[0][0])))
        jump = 4 if greedy < GREEDY_LEAST else max(1, min(JUMP_MOST, int(round(abs(e) / slope))))
        want = self.notch + (jump if e > 0 else -jump)
        if lo is not None:
            want = max(want, lo + 1)
        if hi is not None:
            want = min(want, hi - 1)
        if lo is not None and hi is not None:
            want = (lo + hi) // 2 if not lo < want < hi else want
        row, moved = at_notch(self.roomy(), want, self.pinned, self.ladders)
        if moved == self.notch or moved in self.seen and moved != want:
            self.notch = self.best()
            self.done, self.why = True, "no lever left to move %s: kept %+d" % ("harder" if e > 0 else "easier",
                                                                              self.notch)
            return
        # The longest move towards `want` that copies no other level.
        towards = 1 if moved > self.notch else -1
        while moved != self.notch and not allowed(self.level, row):
            row, moved = at_notch(self.roomy(), moved - towards, self.pinned, self.ladders)
        if moved == self.notch:
            # Another level of the kind has to move first; it may this round, so the level waits, a while.
            self.blocked += 1
            if self.blocked >= BLOCKED_ROUNDS:
                self.done, self.why = True, "the next notch would copy another level"
            return
        self.blocked = 0
        self.notch = moved


def tuning_seeds(block, count):
    """`count` seeds of the tuning set's block `block` (1: seeds 1 on; 2: 1001 on; ...)."""
    first = (block - 1) * 1000 + 1
    seeds = list(range(first, first + count))
    low, high = playtest.SEED_SETS["tuning"]
    if count and (seeds[0] < low or seeds[-1] > high):
        raise SystemExit("balance: seeds %s are not all tuning seeds" % playtest.compact(seeds))
    return seeds


def balance(exe, out, rows, human_seeds, greedy_seeds, workers, levels, rounds, tolerance, cap, log, targets):
    """One search of every level from the table `rows`; returns the proposed table, the figures before and after,
    and each level's search."""
    by_id = {r["id"]: r for r in rows}
    layouts = {sid: [(0, col, row) for col, rws in gen_levels.PILLARS[sid].items() for row in rws]
               for sid in gen_levels.STAR_IDS}

    def table(change=None):
        return [check_levels_row(change if change and r["id"] == change["id"] else current_row(r)) for r in rows]

    def current_row(r):
        return searches[r["id"]].row() if r["id"] in searches else r

    def allowed(level, row):
        """A move may not make a level the same as another or an easier copy of one."""
        return set(check_levels.copies(table(row), layouts)) <= set(check_levels.copies(table(), layouts))

    searches = {lv: Search(lv, by_id[lv], targets[lv][0], targets[lv][1], tolerance) for lv in levels}
    scratch = os.path.join(out, "scratch")
    before, t0 = None, time.monotonic()
    for number in range(rounds + 1):
        active = [lv for lv in levels if not searches[lv].done]
        if not active:
            break
        current = [searches[r["id"]].row() if r["id"] in searches else r for r in rows]
        figures, wall = measure(exe, current, active, human_seeds, greedy_seeds, workers, scratch, number, cap)
        if before is None:
            before = dict(figures)
        if number == rounds:
            for lv in active:
                searches[lv].seen[searches[lv].notch] = figures[lv]
            break
        for lv in active:
            searches[lv].step(*figures[lv], allowed=allowed)
        fitted = sum(1 for lv in levels if searches[lv].done)
        log("balance: round %d: %d levels played in %s; %d of %d fitted (%s elapsed)"
            % (number + 1, len(active), playtest.clock(wall), fitted, len(levels), playtest.clock(time.monotonic() - t0)))
        for lv in active:
            s = searches[lv]
            h, g = figures[lv]
            log("  level %2d: human %3.0f %% (target %.0f), greedy %3.0f %% -> %s"
                % (lv, h, s.target, g, s.why if s.done else "notch %+d%s%s" % (
                    s.notch, ", %d notches of room" % s.room if s.room else "",
                    ", waits for another level to move" if s.blocked else "")))
    shutil.rmtree(scratch, ignore_errors=True)

    # The figures of the chosen notches: measured at them, whenever the search saw them.
    after = {lv: searches[lv].seen.get(searches[lv].notch) for lv in levels}
    missing = [lv for lv in levels if after[lv] is None]
    if missing:
        current = [searches[r["id"]].row() if r["id"] in searches else r for r in rows]
        figures, _ = measure(exe, current, missing, human_seeds, greedy_seeds, workers, scratch, rounds + 1, cap)
        after.update(figures)
        shutil.rmtree(scratch, ignore_errors=True)
    final = [searches[r["id"]].row() if r["id"] in searches else r for r in rows]
    return final, before, after, searches


def check_levels_row(r):
    """A generated row as check_levels reads one from the file."""
    out = {c: r[c] for c in check_levels.COLUMNS}
    for c in check_levels.COLUMNS:
        if c != "name":
            out[c] = float(r[c]) if c == "interval" else int(r[c])
    return out


# ---------------------------------------------------------------- writing it down

def overrides_of(final, plan, human_seeds, greedy_seeds):
    levels = {}
    for r in final:
        moved = {c: (float(r[c]) if c == "interval" else int(r[c])) for c in gen_levels.COLUMNS
                 if c not in ("id", "name", "two_stars", "three_stars") and str(r[c]) != str(plan[r["id"]][c])}
        if moved:
            levels[str(r["id"])] = moved
    seeds = human_seeds + greedy_seeds
    return {"about": "Written by tools/balance.py (make balance): the levers it moved from the plan in "
                     "tools/gen_levels.py, which applies them. Tuned on the tuning seeds below, never on the "
                     "reporting seeds.",
            "tuning_seeds": [min(seeds), max(seeds)], "levels": levels}


def write_report(path, levels, targets, before, after, searches, start, final, human_seeds, greedy_seeds,
                 tolerance, command, coarse=0):
    by_start = {r["id"]: r for r in start}
    by_final = {r["id"]: r for r in final}
    lines = ["# Balance", "", "Made with `%s`." % command, "",
             "Human bot on tuning seeds %s, greedy bot on tuning seeds %s (the held-out reporting seeds are "
             "`make playtest`'s). A level is fitted within %g points of its target here, so that the held-out "
             "figures land within 10." % (playtest.compact(human_seeds), playtest.compact(greedy_seeds),
                                          tolerance)
             + (" The figures before are the coarse search's first, on the first %d of those seeds." % coarse
                if coarse else ""), "",
             "![Human win rate before and after](balance.png)", "",
             "| level | kind | target | human before | human after | greedy before | greedy after | what moved | "
             "search |", "|---|---|---|---|---|---|---|---|---|"]
    for lv in levels:
        moved = []
        for c in gen_levels.COLUMNS:
            if c not in ("id", "name") and str(by_start[lv][c]) != str(by_final[lv][c]):
                moved.append("%s %s → %s" % (c, by_start[lv][c], by_final[lv][c]))
        hb, gb = before[lv]
        ha, ga = after[lv]
        s = searches[lv]
        lines.append("| %d | %s | %.0f %% | %.0f %% | %.0f %% | %.0f %% | %.0f %% | %s | %s |"
                     % (lv, kind(by_final[lv]), targets[lv][0], hb, ha, gb, ga, ", ".join(moved) or "–",
                        s.why or "rounds ran out at notch %+d" % s.notch))
    off = [lv for lv in levels if abs(after[lv][0] - targets[lv][0]) > 10]
    lines += ["", "Levels more than 10 points from their target on the tuning seeds after balancing: %s."
              % (", ".join(map(str, off)) or "none"), ""]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def draw(path, levels, targets, before, after, goals):
    t = playtest.Table([], levels, ["target", "before", "after"], goals)
    c = playtest.Chart(t, "Human win rate per level: before and after balancing (tuning seeds)", "win %", 100, 25)
    for i, lv in enumerate(levels):
        lo, hi = targets[lv][0] - 10, targets[lv][0] + 10
        c.d.rectangle([c.x(i) - c.slot / 2, c.y(hi), c.x(i) + c.slot / 2, c.y(lo)], fill=(222, 236, 222))
    c.lines({"target": [targets[lv][0] for lv in levels], "before": [before[lv][0] for lv in levels],
             "after": [after[lv][0] for lv in levels]})
    c.save(path)


def main(argv=None):
    p = argparse.ArgumentParser(description="Fits the levels to the target curve with the lab in the loop.")
    p.add_argument("--exe", default=os.path.join(ROOT, "build", "plumtarn"), help="the game executable")
    p.add_argument("--out", default=os.path.join(ROOT, "build", "balance"), help="folder for the proposal")
    p.add_argument("--levels", help="levels to balance, e.g. 1-10,15 (default: all)")
    p.add_argument("--seed", type=int, default=1, help="which block of tuning seeds to play (default: 1, "
                                                       "seeds 1 on; 2: 1001 on; ...)")
    p.add_argument("--seeds", type=int, default=600, help="human seeds per level (default: %(default)s)")
    p.add_argument("--greedy-seeds", type=int, default=200, help="greedy seeds per level (default: %(default)s)")
    p.add_argument("--rounds", type=int, default=8, help="most rounds of the lab (default: %(default)s)")
    p.add_argument("--tolerance", type=float, default=2.5, help="points from the target a fitted level may be "
                                                                "on the tuning seeds (default: %(default)s)")
    p.add_argument("--coarse-seeds", type=int, default=150,
                   help="first a search on fewer human seeds (the first ones of --seeds; and at most as many "
                        "greedy seeds), which brings the levels near their targets fast; 0: none (default: "
                        "%(default)s)")
    p.add_argument("--coarse-tolerance", type=float, default=5, help="the coarse search's tolerance "
                                                                     "(default: %(default)s)")
    p.add_argument("--cap", type=float, default=600, help="seconds of play after which a run is unfinished")
    p.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 2, help="parallel game processes")
    p.add_argument("--targets", default=TARGETS, help="the target curve (default: tools/levels/targets.csv)")
    p.add_argument("--apply", action="store_true", help="write the overrides to tools/levels/ and the table to "
                                                        "resources/Data")
    a = p.parse_args(argv)
    if not os.access(a.exe, os.X_OK):
        raise SystemExit("balance: no game executable at %s (build it first, or give --exe)" % a.exe)
    if a.seed < 1 or a.seeds < 1 or a.greedy_seeds < 0 or a.rounds < 0 or a.jobs < 1 or a.coarse_seeds < 0:
        raise SystemExit("balance: --seed, --seeds, -j must be positive; --greedy-seeds, --rounds, --coarse-seeds "
                         "not negative")
    targets = read_targets(a.targets)
    levels = playtest.parse_levels(a.levels, {lv: 0 for lv in targets})
    os.makedirs(a.out, exist_ok=True)

    def log(line):
        sys.stderr.write(line + "\n")
        sys.stderr.flush()

    start = gen_levels.level_rows(gen_levels.read_overrides(), gen_levels.read_spread(gen_levels.SPREAD))
    plan = {r["id"]: dict(r) for r in gen_levels.plan_rows(gen_levels.read_spread(gen_levels.SPREAD))}
    hs, gs = tuning_seeds(a.seed, a.seeds), tuning_seeds(a.seed, a.greedy_seeds)
    exe = os.path.abspath(a.exe)
    rows, before = start, None
    if 0 < a.coarse_seeds < a.seeds:
        log("balance: the coarse search, on %d human seeds" % a.coarse_seeds)
        rows, before, _, _ = balance(exe, a.out, rows, hs[:a.coarse_seeds], gs[:a.coarse_seeds], a.jobs, levels,
                                     a.rounds, a.coarse_tolerance, a.cap, log, targets)
        log("balance: the fine search, on %d human seeds" % a.seeds)
    final, fine_before, after, searches = balance(exe, a.out, rows, hs, gs, a.jobs, levels, a.rounds, a.tolerance,
                                                  a.cap, log, targets)
    before = before or fine_before
    overrides = overrides_of(final, plan, hs, gs)
    with open(os.path.join(a.out, "overrides.json"), "w", encoding="utf-8") as f:
        json.dump(overrides, f, indent=1, sort_keys=True)
        f.write("\n")
    gen_levels.write_all(final, os.path.join(a.out, "Data"))
    command = " ".join(["tools/balance.py"] + list(sys.argv[1:] if argv is None else argv))
    write_report(os.path.join(a.out, "report.md"), levels, targets, before, after, searches, start, final, hs, gs,
                 a.tolerance, command, a.coarse_seeds if 0 < a.coarse_seeds < a.seeds else 0)
    draw(os.path.join(a.out, "balance.png"), levels, targets, before, after, {r["id"]: r["check_func"] for r in final})
    if a.apply:
        shutil.copy(os.path.join(a.out, "overrides.json"), gen_levels.OVERRIDES)
        applied = gen_levels.level_rows(gen_levels.read_overrides(), gen_levels.read_spread(gen_levels.SPREAD))
        print(gen_levels.write_all(applied, gen_levels.DATA))
    fitted = sum(1 for lv in levels if abs(after[lv][0] - targets[lv][0]) <= a.tolerance)
    print("balance: %d of %d levels within %g points of their target on the tuning seeds; %s"
          % (fitted, len(levels), a.tolerance, os.path.join(a.out, "report.md")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
