#!/usr/bin/python3
"""Regenerates the pictures under docs/ by running the game headless on the scripts in docs/scripts/.

Each script is an ordinary headless script: its options line sets seed, level, language and picture size,
its screenshot lines name the pictures (relative to the repository root). Comment lines read here and not by
the game:
  # progress: N        the run starts with levels 1 to N completed, through the legacy progress file that the
                       game takes over on its first start (best scores from a fixed list)
  # each: OPTIONS      the script runs once for each such line, with these options on the command line (which
                       win over its options line); "{lang}" in a screenshot's name stands for the --lang given
  # resources: DIR     loose resources (a level table of the script's own, say), relative to the repository
  # shrink: WIDTH      every picture is scaled down to WIDTH pixels wide and stored with a palette, so that many
                       of them stay small in the repository
  # bot: NAME          that bot plays (--bot NAME --rounds 0) while the script takes its pictures
  # next run           ends a run of the game: the lines after it are the next start of the game on the same
                       data folder (the options line holds for every run)
  # x-server: SIZE     not headless: the game in a window on a virtual X server of that size without a window
                       manager (tests/support/xvfb.sh), F11 pressed on the title, and the whole screen as the X
                       server shows it stored as the script's one screenshot; its other lines are not played
"{when}" in a screenshot's name stands for --when (after by default). Every run gets a fresh data folder.

The before and after pictures of docs/screens come from the scripts in docs/scripts/screens, run over the build
before a change and after it:
  tools/screenshots.py OLD/plumtarn --scripts docs/scripts/screens --when before
  tools/screenshots.py build/plumtarn --scripts docs/scripts/screens

Usage: tools/screenshots.py path/to/plumtarn [--scripts DIR] [--when NAME]
"""
import argparse
import ctypes
import os
import re
import shlex
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
SCRIPTS = os.path.join(ROOT, "docs", "scripts")
LEVELS = 50


def legacy_progress(completed):
    """The 628-byte "Plumtarn.dat": 28 header bytes, then per level completed, 3 spare bytes, score, stars."""
    out = bytearray(28)
    for k in range(LEVELS):
        done = k < completed
        score = 150 + (k * 370) % 1300 if done else 0
        out += struct.pack("<B3xii", 1 if done else 0, score, 0)
    return bytes(out)


def comment(text, name):
    """The values of the comment lines "# name: value", in order."""
    return [m.group(1).strip() for m in re.finditer(r"^# %s:(.*)$" % re.escape(name), text, re.M)]


def option(options, name):
    words = shlex.split(options)
    for i, w in enumerate(words[:-1]):
        if w == name:
            return words[i + 1]
    return ""


def shrink(path, width):
    from PIL import Image
    im = Image.open(path).convert("RGB")
    if im.size[0] > width:
        im = im.resize((width, round(im.size[1] * width / im.size[0])), Image.LANCZOS)
    im.quantize(colors=256, method=Image.MEDIANCUT, dither=Image.NONE).save(path, optimize=True)


def runs_of(body):
    """The script's runs, split at "# next run", each with the script's options line."""
    options = "".join(line for line in body.splitlines(True) if line.startswith("# options:"))
    return [options + part for part in re.split(r"^# next run\n", body, flags=re.M)]


def grab_screen(path):
    """The X server's whole screen as a PNG, read with Xlib through ctypes (24-bit colour, 32 bits a pixel)."""
    from PIL import Image
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.c_void_p
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XDisplayWidth.argtypes = x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]

    class XImage(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                    ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                    ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]

    display = x11.XOpenDisplay(None)
    w, h = x11.XDisplayWidth(display, 0), x11.XDisplayHeight(display, 0)
    image = ctypes.cast(x11.XGetImage(display, x11.XDefaultRootWindow(display), 0, 0, w, h, 0xFFFFFFFF, 2),
                        ctypes.POINTER(XImage)).contents
    raw = ctypes.string_at(image.data, image.bytes_per_line * h)
    Image.frombuffer("RGB", (w, h), raw, "raw", "BGRX", image.bytes_per_line, 1).save(path)


def window_shot(game, size, options, picture):
    """Inside the virtual X server: the game in a window, F11 on the title, and the screen."""
    w, h = (int(v) for v in size.split("x"))
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    with tempfile.TemporaryDirectory(prefix="plumtarn-shots-") as data:
        window = "%dx%d" % (w * 3 // 5, h * 3 // 5)
        proc = subprocess.Popen([game, "--window", window, "--data-dir", data] + shlex.split(options), env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            found = []
            for _ in range(300):
                found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Plumtarn$"],
                                       stdout=subprocess.PIPE, text=True).stdout.split()
                if found:
                    break
                time.sleep(0.05)
            if not found:
                sys.exit("screenshots: the game's window never showed")
            time.sleep(6)  # the splash, then the title menu in place
            subprocess.run(["xdotool", "key", "--window", found[0], "F11"])
            time.sleep(2)
            grab_screen(picture)
        finally:
            proc.terminate()
            proc.wait()


def play(game, body, each, data, env):
    """Every run of the script on that data folder; the game's output when one fails."""
    bot = (comment(body, "bot") or [""])[0]
    resources = (comment(body, "resources") or [""])[0]
    for k, part in enumerate(runs_of(body)):
        expanded = os.path.join(data, "script-%d.txt" % k)
        with open(expanded, "w", encoding="utf-8") as f:
            f.write(part)
        command = [game, "--headless", "--data-dir", data, "--script", expanded] + shlex.split(each)
        if bot:
            command += ["--bot", bot, "--rounds", "0"]
        if resources:
            command += ["--resources", os.path.join(ROOT, resources)]
        done = subprocess.run(command, cwd=ROOT, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True)
        if done.returncode != 0:
            return done.stdout
    return None


def run(game, script, when):
    with open(script, encoding="utf-8") as f:
        text = f.read()
    completed = int((comment(text, "progress") or ["0"])[0])
    width = int((comment(text, "shrink") or ["0"])[0])
    screen = (comment(text, "x-server") or [""])[0]
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    for each in comment(text, "each") or [""]:
        lang = option(each, "--lang") or option((comment(text, "options") or [""])[0], "--lang")
        body = text.replace("{when}", when).replace("{lang}", lang)
        pictures = re.findall(r"^\d+ screenshot (\S+)$", body, re.M)
        if screen:
            options = " ".join((comment(text, "options") or []) + [each])
            done = subprocess.run(["sh", os.path.join(ROOT, "tests", "support", "xvfb.sh"), screen, sys.executable,
                                   os.path.abspath(__file__), "--window-shot", game, screen, options,
                                   os.path.join(ROOT, pictures[0])], cwd=ROOT, env=env)
            failed = "the window's picture failed" if done.returncode != 0 else None
        else:
            with tempfile.TemporaryDirectory(prefix="plumtarn-shots-") as data:
                if completed:
                    with open(os.path.join(data, "Plumtarn.dat"), "wb") as f:
                        f.write(legacy_progress(completed))
                failed = play(game, body, each, data, env)
        if failed:
            sys.exit("screenshots: %s %s failed:\n%s" % (os.path.basename(script), each, failed))
        for picture in pictures:
            if width:
                shrink(os.path.join(ROOT, picture), width)
        print("screenshots: %s %s" % (os.path.basename(script), each))


def main():
    if sys.argv[1:2] == ["--window-shot"]:
        return window_shot(*sys.argv[2:])
    parser = argparse.ArgumentParser(usage=__doc__.strip().splitlines()[-1][len("Usage: "):])
    parser.add_argument("game")
    parser.add_argument("--scripts", default=SCRIPTS)
    parser.add_argument("--when", default="after")
    args = parser.parse_args()
    game = os.path.abspath(args.game)
    folder = os.path.abspath(args.scripts)
    for name in sorted(os.listdir(folder)):
        if name.endswith(".txt"):
            run(game, os.path.join(folder, name), args.when)


if __name__ == "__main__":
    main()
