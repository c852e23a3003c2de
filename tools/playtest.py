#!/usr/bin/python3
"""The play-testing lab: the game's bots play every level with many seeds, and the outcome is tabled and drawn.

Each run plays one level with one bot and one seed to its result, from the state a new game process has. Runs go
in batches to headless game processes (`plumtarn --runs LIST`, a list of "LEVEL BOT SEED REPORT" lines, played
one after another in one process), and the batches in parallel over the machine's cores. Under the output folder:
  playtest.csv      one row per run: level, goal type, bot, seed, result, score, time played (s), chains made,
                    longest chain, birds at the end, boss hit points left
  summary.md        win rate, median time to win and median score per level and bot, and the balance checks
  winrate.png       win rate per level per bot
  time_to_win.png   median time to win per level per bot
  score_spread.png  score per level and bot: range, middle half and median
A run that reaches --cap seconds of play without a result counts as "unfinished" (not won). Seeds come from the
held-out reporting set unless --seed-set tuning is given; the summary says which.

  tools/playtest.py --out lab                       # every level, the three bots, the default (reporting) seeds
  tools/playtest.py --out lab --seeds 20 --bots greedy,human -j 8
  tools/playtest.py --out lab --resources my_levels   # my_levels/Data/level.csv (and star layouts)
"""
import argparse
import concurrent.futures
import csv
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
BOTS = ["greedy", "random", "human"]
GOALS = {1: "free birds", 2: "stars", 3: "free birds, timed", 4: "stars, timed", 5: "boss 1", 6: "boss 2",
         7: "boss 3", 8: "boss 4 (stars)", 9: "boss 5"}
COLUMNS = ["level", "goal_type", "bot", "seed", "result", "score", "time_played", "chains", "longest_chain",
           "birds_at_end", "boss_hp_left"]
# Seeds per level and bot. A level's win rate from n runs varies by about 50/sqrt(n) points mid-curve (8 points
# at 40 runs), so the human bot, whose figures the levels are balanced to, plays 400 (2.5 points) and the greedy
# bot, which must win nearly always, 200.
DEFAULT_SEEDS = {"greedy": 200, "random": 40, "human": 400}
# The levels are tuned on one set of seeds and their figures reported on another that no tuning ever read, so
# that the published figures hold for players the levels were not fitted to (each human seed is another player).
SEED_SETS = {"tuning": (1, 100000), "reporting": (100001, 200000)}
# Reports begin here: the first hundred reporting seeds were looked at while earlier level tables were balanced.
REPORTING_FIRST = 100101
# The seeds the balancer tuned the shipped levels on, as it wrote them down.
BALANCE_FILE = os.path.join(ROOT, "tools", "levels", "overrides.json")
BATCH_MOST = 100  # runs one game process plays at most
MAX_LEVEL = 50  # the game's progress record holds fifty levels


# ---------------------------------------------------------------- the level table

def read_levels(resources):
    """Level id -> goal type, read from the table the game will load (the first two lines are captions and
    column names, as the game reads them)."""
    path = os.path.join(resources, "Data", "level.csv")
    if not os.path.isfile(path):
        raise SystemExit("playtest: no level table at %s" % path)
    with open(path, encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))
    if len(rows) < 3:
        raise SystemExit("playtest: %s holds no levels" % path)
    names = rows[1]
    for need in ("id", "check_func"):
        if need not in names:
            raise SystemExit("playtest: %s has no column %r" % (path, need))
    levels = {}
    for row in rows[2:]:
        if not row or not row[0].strip():
            continue
        cells = dict(zip(names, row))
        try:
            levels[int(cells["id"])] = int(cells.get("check_func") or 0)
        except ValueError:
            raise SystemExit("playtest: %s: level row %r is not a number" % (path, row[0]))
    return {lv: g for lv, g in levels.items() if 1 <= lv <= MAX_LEVEL}


def parse_levels(wanted, available):
    if not wanted:
        return sorted(available)
    chosen = set()
    for part in wanted.split(","):
        part = part.strip()
        try:
            if "-" in part:
                a, b = part.split("-", 1)
                chosen.update(range(int(a), int(b) + 1))
            elif part:
                chosen.add(int(part))
        except ValueError:
            raise SystemExit("playtest: bad level list %r (e.g. 1-10,15)" % wanted)
    missing = sorted(chosen - set(available))
    if missing:
        raise SystemExit("playtest: levels %s are not in the table" % missing)
    return sorted(chosen)


# ---------------------------------------------------------------- seeds

def seed_set_of(seeds):
    """The name of the set that holds every one of these seeds, or None."""
    for name, (low, high) in SEED_SETS.items():
        if all(low <= s <= high for s in seeds):
            return name
    return None


def seed_problems(sets=None, tuned=None, reported=None):
    """What is wrong with the seeds: the tuning and reporting sets overlap, seeds tuned on are not tuning seeds,
    or seeds reported on were tuned on. A list of sentences, empty when all is well."""
    sets = sets or SEED_SETS
    out = []
    (t0, t1), (r0, r1) = sets["tuning"], sets["reporting"]
    if t0 <= r1 and r0 <= t1:
        out.append("the tuning seeds %d-%d and the reporting seeds %d-%d overlap" % (t0, t1, r0, r1))
    tuned = sorted(set(tuned or []))
    stray = [s for s in tuned if not t0 <= s <= t1]
    if stray:
        out.append("seeds %s were tuned on but are not tuning seeds" % compact(stray))
    both = sorted(set(tuned) & set(reported or []))
    if both:
        out.append("seeds %s are reported on but were tuned on" % compact(both))
    return out


def tuned_seeds(path=BALANCE_FILE):
    """The seeds the balancer wrote down that it tuned on (none when the levels were never balanced)."""
    try:
        with open(path, encoding="utf-8") as f:
            low, high = json.load(f).get("tuning_seeds", [0, -1])
    except (OSError, ValueError, TypeError):
        return []
    return list(range(int(low), int(high) + 1))


def compact(seeds):
    """1-3,7 for [1, 2, 3, 7]."""
    parts, seeds = [], sorted(seeds)
    i = 0
    while i < len(seeds):
        j = i
        while j + 1 < len(seeds) and seeds[j + 1] == seeds[j] + 1:
            j += 1
        parts.append(str(seeds[i]) if i == j else "%d-%d" % (seeds[i], seeds[j]))
        i = j + 1
    return ",".join(parts)


# ---------------------------------------------------------------- running

def seed_counts(text, bots):
    """Seeds per bot from "N" (every bot) or "BOT=N,..." (the bots not named: their default)."""
    try:
        if "=" not in text:
            return {b: int(text) for b in bots}
        named = {k.strip(): int(v) for k, v in (part.split("=") for part in text.split(",") if part.strip())}
    except ValueError:
        raise SystemExit("playtest: --seeds %r: want N or BOT=N,..." % text)
    unknown = set(named) - set(BOTS)
    if unknown:
        raise SystemExit("playtest: --seeds names unknown bots %s" % ", ".join(sorted(unknown)))
    return {b: named.get(b, DEFAULT_SEEDS[b]) for b in bots}


def row_of(level, bot, seed, r):
    """A run's table row from its report."""
    result = {"won": "won", "lost": "lost"}.get(r.get("result"), "unfinished")
    goal = r.get("goal_type", 0)
    row = {"level": level, "goal_type": goal, "bot": bot, "seed": seed, "result": result,
           "score": r.get("score", 0), "time_played": round(float(r.get("time_played", 0)), 2),
           "chains": r.get("chains", 0), "longest_chain": r.get("longest_chain", 0),
           "birds_at_end": r.get("birds", 0),
           # a last beam may take the boss below zero; what is left is nothing
           "boss_hp_left": max(0, r.get("boss_hp", 0)) if 5 <= goal <= 9 else 0}
    row["report"] = r  # the whole report, for callers that want more than the table
    return row


def run_batch(exe, number, batch, cap, resources, scratch):
    """Plays a batch of (level, bot, seed) runs in one game process; a row per run, None for a failed one (the
    game leaves no report for a run that failed)."""
    name = os.path.join(scratch, "batch-%d" % number)
    reports = ["%s-%s-%d-%d.json" % (name, bot, level, seed) for level, bot, seed in batch]
    with open(name + ".runs", "w", encoding="utf-8") as f:
        for (level, bot, seed), report in zip(batch, reports):
            f.write("%d %s %d %s\n" % (level, bot, seed, report))
    cmd = [exe, "--runs", name + ".runs", "--frames", str(int(cap * 60) + 120), "--data-dir", name + ".data"]
    if resources:
        cmd += ["--resources", resources]
    proc = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    rows = []
    for (level, bot, seed), report in zip(batch, reports):
        try:
            with open(report, encoding="utf-8") as f:
                r = json.load(f)
            # A game that could not start the level (no resources, a table it cannot read) reports no level.
            rows.append(row_of(level, bot, seed, r) if r.get("level") == level else None)
        except (OSError, ValueError):
            rows.append(None)
    if proc.returncode != 0 or None in rows:
        failed = ["level %d %s seed %d" % job for job, row in zip(batch, rows) if row is None]
        sys.stderr.write("\nplaytest: %s failed (status %d; runs without a report: %s): %s\n"
                         % (" ".join(cmd), proc.returncode, ", ".join(failed) or "none",
                            proc.stderr.strip()[-400:]))
    return rows


def batches(jobs, workers):
    """The runs (longest first) cut into consecutive batches that shrink as the work left does, down to single
    runs at the end, so that no worker is left alone with a long batch."""
    out, at = [], 0
    while at < len(jobs):
        size = max(1, min(BATCH_MOST, (len(jobs) - at) // (workers * 3)))
        out.append(jobs[at:at + size])
        at += size
    return out


def clock(seconds):
    seconds = int(seconds + 0.5)
    return "%d:%02d" % (seconds // 60, seconds % 60)


def run_all(jobs, exe, cap, resources, workers):
    rows, failures = [], 0
    lock = threading.Lock()
    start = time.monotonic()
    done = 0
    shown = [-1.0, -1]  # when the line was last written, and the tenth of the work it showed
    tty = sys.stderr.isatty()

    def progress():
        elapsed = time.monotonic() - start
        tenth = 10 * done // max(1, len(jobs))
        # on a terminal one line rewritten a few times a second; in a log a line every tenth of the work
        if tty and done < len(jobs) and elapsed - shown[0] < 0.25:
            return
        if not tty and tenth == shown[1]:
            return
        shown[0], shown[1] = elapsed, tenth
        left = elapsed / done * (len(jobs) - done) if done else 0
        sys.stderr.write("%splaytest: %d/%d runs (%d%%), %s elapsed, about %s left%s"
                         % ("\r" if tty else "", done, len(jobs), 100 * done // max(1, len(jobs)), clock(elapsed),
                            clock(left), "   " if tty else "\n"))
        sys.stderr.flush()

    with tempfile.TemporaryDirectory(prefix="plumtarn-playtest-") as scratch:
        with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
            futures = [pool.submit(run_batch, exe, n, batch, cap, resources, scratch)
                       for n, batch in enumerate(batches(jobs, workers))]
            progress()
            for fut in concurrent.futures.as_completed(futures):
                batch_rows = fut.result()
                with lock:
                    done += len(batch_rows)
                    failures += batch_rows.count(None)
                    rows += [r for r in batch_rows if r is not None]
                    progress()
    if tty:
        sys.stderr.write("\n")
    order = {b: i for i, b in enumerate(BOTS)}
    rows.sort(key=lambda r: (r["level"], order.get(r["bot"], len(BOTS)), r["bot"], r["seed"]))
    return rows, failures, time.monotonic() - start


# ---------------------------------------------------------------- reading the runs

class Table:
    """Per level and bot: runs, wins, times to win, scores."""

    def __init__(self, rows, levels, bots, goals):
        self.levels, self.bots, self.goals = levels, bots, goals
        self.cell = {(lv, b): [] for lv in levels for b in bots}
        for r in rows:
            key = (r["level"], r["bot"])
            if key in self.cell:
                self.cell[key].append(r)

    def runs(self, lv, b):
        return self.cell[(lv, b)]

    def win_rate(self, lv, b):
        runs = self.runs(lv, b)
        return 100.0 * sum(r["result"] == "won" for r in runs) / len(runs) if runs else None

    def win_time(self, lv, b):
        times = [r["time_played"] for r in self.runs(lv, b) if r["result"] == "won"]
        return statistics.median(times) if times else None

    def scores(self, lv, b):
        return sorted(r["score"] for r in self.runs(lv, b))

    def is_boss(self, lv):
        return 5 <= self.goals.get(lv, 0) <= 9


TARGETS = os.path.join(ROOT, "tools", "levels", "targets.csv")


def target_rows(path=TARGETS):
    """The target curve's rows as {column: cell} (its comment lines left out); OSError when there is no file."""
    with open(path, encoding="utf-8") as f:
        lines = [ln.rstrip("\n") for ln in f if ln.strip() and not ln.startswith("#")]
    head = lines[0].split(",")
    return [dict(zip(head, ln.split(","))) for ln in lines[1:]]


def read_targets(path=TARGETS):
    """level -> the human win rate (per cent) the level is balanced to; empty when there is no curve."""
    try:
        rows = target_rows(path)
    except OSError:
        return {}
    return {int(c["level"]): float(c["target"]) for c in rows}


def checks(t, targets=None):
    """The balance the levels are tuned for, as lines of text."""
    out = []
    if "greedy" in t.bots:
        weak = [lv for lv in t.levels if (t.win_rate(lv, "greedy") or 0) < 95]
        out.append("- greedy wins every level in at least 95 %% of its runs: %s"
                   % ("yes" if not weak else "no, levels %s" % ", ".join(map(str, weak))))
    if "human" in t.bots:
        early = [lv for lv in t.levels if lv <= 5]
        late = [lv for lv in t.levels if 41 <= lv <= 50]
        if early:
            low = [lv for lv in early if t.win_rate(lv, "human") < 95]
            out.append("- human wins levels 1-5 in at least 95 %%: %s"
                       % ("yes" if not low else "no, levels %s" % ", ".join(map(str, low))))
        if late:
            off = [lv for lv in late if not 40 <= t.win_rate(lv, "human") <= 60]
            out.append("- human wins levels 41-50 in 40-60 %%: %s"
                       % ("yes" if not off else "no, levels %s" % ", ".join(
                           "%d (%.0f %%)" % (lv, t.win_rate(lv, "human")) for lv in off)))
        if targets:
            off = [lv for lv in t.levels if lv in targets and abs(t.win_rate(lv, "human") - targets[lv]) > 10]
            out.append("- human within 10 points of the target curve (tools/levels/targets.csv) on every level: %s"
                       % ("yes" if not off else "no, levels %s" % ", ".join(
                           "%d (%.0f %%, target %.0f)" % (lv, t.win_rate(lv, "human"), targets[lv]) for lv in off)))
        cliffs, peaks, flat = [], [], []
        for i, lv in enumerate(t.levels):
            w = t.win_rate(lv, "human")
            if i and t.levels[i - 1] == lv - 1 and t.win_rate(lv - 1, "human") - w > 25:
                cliffs.append("%d (%.0f %% after %.0f %%)" % (lv, w, t.win_rate(lv - 1, "human")))
            near = [t.win_rate(n, "human") for n in (lv - 1, lv + 1) if n in t.levels]
            if t.is_boss(lv) and near:
                peaks.append("%d (%.0f %%, neighbours %s)" % (lv, w, " / ".join("%.0f %%" % n for n in near)))
                if not all(w < n for n in near):
                    flat.append(str(lv))
        out.append("- each boss won less often than both its neighbours: %s"
                   % ("yes" if not flat else "no, bosses %s" % ", ".join(flat)))
        out.append("- cliffs (the human win rate falling more than 25 points from one level to the next): %s"
                   % (", ".join(cliffs) if cliffs else "none"))
        if peaks:
            out.append("- boss levels for the human bot: " + "; ".join(peaks))
    return out


def fmt(v, unit=""):
    return "–" if v is None else ("%.0f%s" % (v, unit))


def write_csv(path, rows):
    with open(path, "w", encoding="utf-8", newline="") as f:
        w = csv.DictWriter(f, fieldnames=COLUMNS, lineterminator="\n", extrasaction="ignore")
        w.writeheader()
        for r in rows:
            w.writerow(r)


def write_summary(path, t, rows, seeds, failures, wall, workers, charts, source, command):
    lines = ["# Play-testing lab", "", "Made with `%s`." % command, ""]
    per_bot = ", ".join("%s %d (seeds %s)" % (b, len(seeds[b]), compact(seeds[b])) for b in t.bots)
    lines.append("%d runs: levels %d-%d; seeds per level: %s; %s of wall time on %d parallel processes."
                 % (len(rows), t.levels[0], t.levels[-1], per_bot, clock(wall), workers))
    which = seed_set_of(sorted(set().union(*seeds.values())))
    tuned = compact(tuned_seeds())
    lines.append({"reporting": "Seeds: **reporting seeds**, held out: no tuning of the levels read them (%s)."
                               % ("the levels were tuned on seeds %s" % tuned if tuned else "the levels have not "
                                  "been through the balancer"),
                  "tuning": "Seeds: **tuning seeds**, the ones the levels are fitted to: these figures say how "
                            "well the fit went, not how the levels play for others."}.get(
        which, "Seeds: from both the tuning and the reporting set."))
    lines.append("Level table: %s." % source)
    if failures:
        lines.append("**%d runs failed** (see the messages of the lab); they are left out." % failures)
    targets = read_targets() if source == "the shipped levels" else {}
    lines += ["", "## Balance", ""] + checks(t, targets)
    if charts:
        lines += ["", "## Charts", "", "![Win rate per level](winrate.png)", "",
                  "![Median time to win per level](time_to_win.png)", "", "![Score spread](score_spread.png)"]
    lines += ["", "## Per level", ""]
    head = ["level", "goal"] + ["%s win" % b for b in t.bots] + (["human target"] if targets else []) + \
        ["%s time to win (s)" % b for b in t.bots] + ["%s median score" % b for b in t.bots]
    lines.append("| " + " | ".join(head) + " |")
    lines.append("|" + "---|" * len(head))
    for lv in t.levels:
        cells = [str(lv), GOALS.get(t.goals.get(lv, 0), "?")]
        cells += [fmt(t.win_rate(lv, b), " %") for b in t.bots]
        cells += [fmt(targets.get(lv), " %")] if targets else []
        cells += [fmt(t.win_time(lv, b)) for b in t.bots]
        cells += [fmt(statistics.median(t.scores(lv, b)) if t.scores(lv, b) else None) for b in t.bots]
        lines.append("| " + " | ".join(cells) + " |")
    lines += ["", "Results: won, lost (the container held more birds than the level allows, or the clock ran out) "
              "or unfinished (no result within the lab's cap). Times are seconds of play from the countdown's "
              "end to the result.", ""]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


# ---------------------------------------------------------------- charts (Pillow)

COLOURS = {"greedy": (38, 112, 196), "random": (150, 150, 150), "human": (214, 96, 38)}
EXTRA = [(90, 160, 60), (150, 70, 170), (200, 170, 30)]


def colour(bot, i):
    return COLOURS.get(bot, EXTRA[i % len(EXTRA)])


def font(size):
    from PIL import ImageFont
    for path in ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",):
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


class Chart:
    def __init__(self, t, title, ylabel, ymax, ystep):
        from PIL import Image, ImageDraw
        self.t = t
        self.w, self.h = 1400, 560
        self.left, self.right, self.top, self.bottom = 80, 30, 60, 70
        self.img = Image.new("RGB", (self.w, self.h), (255, 255, 255))
        self.d = ImageDraw.Draw(self.img)
        self.ymax = ymax
        self.f, self.small = font(16), font(12)
        n = len(t.levels)
        self.slot = (self.w - self.left - self.right) / float(n)
        # boss levels get a shaded column
        for i, lv in enumerate(t.levels):
            if t.is_boss(lv):
                x0 = self.left + i * self.slot
                self.d.rectangle([x0, self.top, x0 + self.slot, self.h - self.bottom], fill=(245, 236, 222))
        y = 0
        while y <= ymax + 1e-9:
            py = self.y(y)
            self.d.line([self.left, py, self.w - self.right, py], fill=(225, 225, 225))
            self.d.text((self.left - 8, py), ("%g" % y), fill=(80, 80, 80), font=self.small, anchor="rm")
            y += ystep
        self.d.line([self.left, self.top, self.left, self.h - self.bottom], fill=(60, 60, 60))
        self.d.line([self.left, self.h - self.bottom, self.w - self.right, self.h - self.bottom], fill=(60, 60, 60))
        every = 1 if n <= 25 else 5
        for i, lv in enumerate(t.levels):
            if lv % every == 0 or n <= 25 or i == 0:
                self.d.text((self.x(i), self.h - self.bottom + 6), str(lv), fill=(80, 80, 80), font=self.small,
                            anchor="mt")
        self.d.text((self.w / 2, self.h - 24), "level (shaded: boss)", fill=(60, 60, 60), font=self.f, anchor="mm")
        self.d.text((self.left, 22), title, fill=(30, 30, 30), font=font(20), anchor="lm")
        self.d.text((self.left - 8, self.top - 18), ylabel, fill=(60, 60, 60), font=self.small, anchor="rm")
        x = self.w - self.right
        for i, b in reversed(list(enumerate(t.bots))):
            tw = self.d.textlength(b, font=self.f)
            x -= tw + 10
            self.d.text((x, 22), b, fill=(40, 40, 40), font=self.f, anchor="lm")
            x -= 26
            self.d.rectangle([x, 16, x + 18, 28], fill=colour(b, i))
            x -= 16

    def x(self, i):
        return self.left + (i + 0.5) * self.slot

    def y(self, v):
        v = max(0.0, min(self.ymax, v))
        return self.h - self.bottom - v / self.ymax * (self.h - self.top - self.bottom)

    def lines(self, values):
        for i, b in enumerate(self.t.bots):
            c = colour(b, i)
            pts = [(self.x(k), self.y(v)) for k, v in enumerate(values[b]) if v is not None]
            prev = None
            for k, v in enumerate(values[b]):
                if v is None:
                    prev = None
                    continue
                p = (self.x(k), self.y(v))
                if prev:
                    self.d.line([prev, p], fill=c, width=2)
                prev = p
            for px, py in pts:
                self.d.ellipse([px - 3, py - 3, px + 3, py + 3], fill=c)

    def save(self, path):
        self.img.save(path, optimize=True)


def nice_step(top):
    for step in (1, 2, 5, 10, 15, 20, 30, 60, 120, 300, 600, 1200, 3000, 6000, 12000):
        if top / step <= 8:
            return step
    return top / 8


def draw_charts(out, t):
    c = Chart(t, "Win rate per level", "win %", 100, 25)
    c.lines({b: [t.win_rate(lv, b) for lv in t.levels] for b in t.bots})
    c.save(os.path.join(out, "winrate.png"))

    times = {b: [t.win_time(lv, b) for lv in t.levels] for b in t.bots}
    top = max([v for vs in times.values() for v in vs if v is not None] or [10])
    step = nice_step(top)
    c = Chart(t, "Median time to win per level (seconds of play)", "seconds", step * (int(top / step) + 1), step)
    c.lines(times)
    c.save(os.path.join(out, "time_to_win.png"))

    top = max([s for lv in t.levels for b in t.bots for s in t.scores(lv, b)] or [10])
    step = nice_step(top)
    c = Chart(t, "Score per level: range, middle half and median", "score", step * (int(top / step) + 1), step)
    width = c.slot / (len(t.bots) + 1)
    for k, lv in enumerate(t.levels):
        for i, b in enumerate(t.bots):
            s = t.scores(lv, b)
            if not s:
                continue
            cx = c.left + k * c.slot + width * (i + 1)
            q1, med, q3 = s[len(s) // 4], statistics.median(s), s[(3 * len(s)) // 4]
            col = colour(b, i)
            c.d.line([cx, c.y(s[0]), cx, c.y(s[-1])], fill=col, width=1)
            c.d.rectangle([cx - width * 0.35, c.y(q3), cx + width * 0.35, c.y(q1)], outline=col, fill=col)
            c.d.line([cx - width * 0.45, c.y(med), cx + width * 0.45, c.y(med)], fill=(0, 0, 0), width=1)
    c.save(os.path.join(out, "score_spread.png"))


# ---------------------------------------------------------------- main

def main(argv=None):
    p = argparse.ArgumentParser(description="Plays levels with the game's bots and writes a CSV, a summary and "
                                            "charts.")
    p.add_argument("--out", default="playtest-out", help="folder for the results (made if missing)")
    p.add_argument("--exe", default=os.path.join(ROOT, "build", "plumtarn"), help="the game executable")
    p.add_argument("--resources", help="a resource folder whose Data/ holds the level table to test "
                                       "(default: the shipped levels)")
    p.add_argument("--bots", default=",".join(BOTS), help="comma-separated bots (default: %(default)s)")
    p.add_argument("--levels", help="levels to play, e.g. 1-10,15 (default: every level of the table)")
    p.add_argument("--seeds", default=",".join("%s=%d" % kv for kv in sorted(DEFAULT_SEEDS.items())),
                   help="seeds per level: N for every bot, or BOT=N,... (default: %(default)s)")
    p.add_argument("--seed-set", choices=sorted(SEED_SETS), default="reporting",
                   help="play the held-out reporting seeds or the tuning seeds (default: %(default)s)")
    p.add_argument("--first-seed", type=int, help="the first seed (default: %d for the reporting seeds, the "
                                                  "first of the set for the others)" % REPORTING_FIRST)
    p.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 2,
                   help="parallel game processes (default: the number of cores, %(default)s)")
    p.add_argument("--cap", type=float, default=600, help="seconds of play after which a run counts as "
                                                          "unfinished (default: %(default)s)")
    p.add_argument("--no-charts", action="store_true", help="skip the PNG charts")
    a = p.parse_args(argv)

    if not os.access(a.exe, os.X_OK):
        raise SystemExit("playtest: no game executable at %s (build it first, or give --exe)" % a.exe)
    bots = [b.strip() for b in a.bots.split(",") if b.strip()]
    unknown = [b for b in bots if b not in BOTS]
    if unknown or not bots:
        raise SystemExit("playtest: unknown bots %s (known: %s)" % (unknown, ", ".join(BOTS)))
    counts = seed_counts(a.seeds, bots)
    if min(counts.values()) < 1 or a.jobs < 1 or a.cap <= 0:
        raise SystemExit("playtest: --seeds, -j and --cap must be positive")
    resources = os.path.abspath(a.resources) if a.resources else None
    goals = read_levels(resources or os.path.join(ROOT, "resources"))
    levels = parse_levels(a.levels, goals)
    low, high = SEED_SETS[a.seed_set]
    first = a.first_seed if a.first_seed is not None else REPORTING_FIRST if a.seed_set == "reporting" else low
    seeds = {b: list(range(first, first + counts[b])) for b in bots}
    every = sorted(set().union(*seeds.values()))
    if every[0] < low or every[-1] > high:
        raise SystemExit("playtest: seeds %s are not all %s seeds (%d-%d)" % (compact(every), a.seed_set, low, high))
    problems = seed_problems(tuned=tuned_seeds(), reported=every if a.seed_set == "reporting" else [])
    if problems:
        raise SystemExit("playtest: " + "; ".join(problems))
    os.makedirs(a.out, exist_ok=True)

    jobs = [(lv, b, s) for lv in levels for b in bots for s in seeds[b]]
    # the long levels first, so that the last minutes are not one process alone
    jobs.sort(key=lambda j: (-j[0], j[1], j[2]))
    rows, failures, wall = run_all(jobs, os.path.abspath(a.exe), a.cap, resources, a.jobs)

    write_csv(os.path.join(a.out, "playtest.csv"), rows)
    t = Table(rows, levels, bots, goals)
    if not a.no_charts:
        draw_charts(a.out, t)
    source = ("%s/Data/level.csv" % a.resources) if a.resources else "the shipped levels"
    command = " ".join(["tools/playtest.py"] + [x for x in (sys.argv[1:] if argv is None else argv)])
    write_summary(os.path.join(a.out, "summary.md"), t, rows, seeds, failures, wall, a.jobs, not a.no_charts, source,
                  command)
    print("playtest: %d runs in %s; %s" % (len(rows), clock(wall), os.path.join(a.out, "summary.md")))
    for line in checks(t, read_targets() if not a.resources else None):
        print(line)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
