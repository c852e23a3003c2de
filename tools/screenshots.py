#!/usr/bin/python3
"""Regenerates the pictures under docs/ by running the game headless on the scripts in docs/scripts/.

Each script is an ordinary headless script: its options line sets seed, level, language and picture size,
its screenshot lines name the pictures (relative to the repository root). A comment line "# progress: N",
read here and not by the game, starts the run with levels 1 to N completed, through the legacy progress file
that the game takes over on its first start. Every run gets a fresh data folder.

Usage: tools/screenshots.py path/to/plumtarn
"""
import os
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
SCRIPTS = os.path.join(ROOT, "docs", "scripts")
LEVELS = 50


def legacy_progress(completed):
    """The 628-byte "Plumtarn.dat": 28 header bytes, then per level completed, 3 spare bytes, score, stars."""
    out = bytearray(28)
    for k in range(LEVELS):
        done = k < completed
        score = 900 + (k * 370) % 1300 if done else 0
        out += struct.pack("<B3xii", 1 if done else 0, score, 0)
    return bytes(out)


def progress_of(script):
    with open(script, encoding="utf-8") as f:
        for line in f:
            if line.startswith("# progress:"):
                return int(line.split(":", 1)[1])
    return 0


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    game = os.path.abspath(sys.argv[1])
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    for name in sorted(os.listdir(SCRIPTS)):
        if not name.endswith(".txt"):
            continue
        script = os.path.join(SCRIPTS, name)
        with tempfile.TemporaryDirectory(prefix="plumtarn-shots-") as data:
            completed = progress_of(script)
            if completed:
                with open(os.path.join(data, "Plumtarn.dat"), "wb") as f:
                    f.write(legacy_progress(completed))
            run = subprocess.run([game, "--headless", "--data-dir", data, "--script", script], cwd=ROOT, env=env,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if run.returncode != 0:
                sys.exit("screenshots: %s failed:\n%s" % (name, run.stdout))
        print("screenshots: %s" % name)


if __name__ == "__main__":
    main()
