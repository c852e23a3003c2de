#!/usr/bin/env python3
"""Fails when a file includes a folder above its own layer, or when the engine core includes SDL.

The layers, lowest first (docs/ARCHITECTURE.md):

    engine  <-  physics, data, animation  <-  app, platform  <-  board  <-  screens  <-  bot  <-  main

A folder may include its own headers and those of any folder on a lower layer. Folders on the same layer
do not include each other. The build enforces the same picture through each library's include path; this
check also covers headers that no source of their own library includes, and says plainly what is wrong.

Usage: check_layers.py [ROOT]   (prints one line per wrong include; exit status 1 when there is any)
"""
import os
import re
import sys

LAYERS = [["engine"], ["physics", "data", "animation"], ["app", "platform"], ["board"], ["screens"], ["bot"],
          ["main"]]
LEVEL = {folder: n for n, layer in enumerate(LAYERS) for folder in layer}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def allowed(source, target):
    return source == target or LEVEL[target] < LEVEL[source]


def problems(root):
    for folder in LEVEL:
        for base, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(base, name)
                rel = os.path.relpath(path, root)
                engine_core = folder == "engine" and not rel.startswith("engine/backend/")
                with open(path, encoding="utf-8") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        header = m.group(1)
                        top = header.split("/")[0]
                        if top in LEVEL and not allowed(folder, top):
                            yield f"{rel}:{number}: {folder}/ includes {header} from a layer above it"
                        if engine_core and (header.startswith("SDL") or header.startswith("engine/backend/")):
                            yield f"{rel}:{number}: the engine core includes {header}; that belongs to a backend"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = list(problems(root))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
