#!/usr/bin/env python3
"""Fails when a file of the layers breaks the house's include rules, and says which rule each line breaks.

The layers and the folders that may name a platform are read from the root CMakeLists.txt (PLUMTARN_LAYERS,
PLUMTARN_PLATFORM_FOLDERS), the one place they are written, and so is the product's name (its project()). A folder includes its own headers and those of the
layers below it, by folder ("engine/Node.h"), and nothing else:

  - no include with ".." in it, or by absolute path: those walk around each library's include path;
  - no include from the same layer, none from a layer above, none from outside the layers (tests/, tools/);
  - no platform header (SDL, OpenGL ES, EGL, the JNI, ...) and no backend's header outside the folders that
    may name a platform (the backends and the hosts that install them);
  - nothing of the engine (its core and its backends) names the product: the game gives its identity.

It also checks that the picture of the layers in docs/ARCHITECTURE.md draws the same list.

Usage: check_layers.py [ROOT]   (prints one line per problem; exit status 1 when there is any)
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
PLATFORM_HEADER = re.compile(r"^(SDL2?/|SDL(_\w+)?\.h$|GL/|GLES\d*/|EGL/|KHR/|X11/|jni(_md)?\.h$|android/|emscripten)")
SOURCES = (".h", ".cpp")


def cmake_list(text, name):
    """The items of `set(NAME ...)` in a CMakeLists text: quoted items whole, bare ones by word."""
    m = re.search(r"^\s*set\(\s*" + name + r"\b(.*?)\)", text, re.MULTILINE | re.DOTALL)
    if not m:
        return None
    body = "\n".join(line.split("#", 1)[0] for line in m.group(1).splitlines())
    return [a if a else b for a, b in re.findall(r'"([^"]*)"|(\S+)', body)]


def read_house(root):
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        text = f.read()
    layers = cmake_list(text, "PLUMTARN_LAYERS")
    platform = cmake_list(text, "PLUMTARN_PLATFORM_FOLDERS")
    product = re.search(r"^\s*project\(\s*(\w+)", text, re.MULTILINE)
    if not layers or platform is None or not product:
        raise SystemExit("check_layers: CMakeLists.txt sets no project, PLUMTARN_LAYERS or PLUMTARN_PLATFORM_FOLDERS")
    return ([layer.split() for layer in layers], [p.rstrip("/") + "/" for p in platform],
            re.compile(re.escape(product.group(1)), re.IGNORECASE))


def include_problems(root, rel, folder, level, header, quoted, platform):
    """What is wrong with `#include header` in file rel of `folder`, one message per broken rule."""
    parts = header.split("/")
    if ".." in parts or header.startswith("/"):
        yield f"includes {header} by a path of its own: a folder's headers are named from the root of the " \
              f"layers (\"board/Bubble.h\"), never with .. or from /"
        return
    top = parts[0]
    in_platform = any(rel.startswith(p) for p in platform)
    if top in level and len(parts) > 1:
        if top != folder and level[top] == level[folder]:
            yield f"{folder}/ includes {header} from the same layer: folders of one layer do not include " \
                  f"each other"
        elif level[top] > level[folder]:
            yield f"{folder}/ includes {header} from a layer above it: a folder includes only itself and the " \
                  f"layers below it"
        elif not in_platform and any(header.startswith(p) for p in platform):
            yield f"includes the backend header {header}: only the hosts (and other backends) name a backend"
    elif quoted and len(parts) > 1 and os.path.isdir(os.path.join(root, top)):
        yield f"includes {header} from outside the layers: the game's code never includes {top}/"
    if not in_platform and PLATFORM_HEADER.match(header):
        yield f"includes the platform header {header}: only {', '.join(platform)} name a platform"


def file_problems(root, rel, folder, level, platform, product):
    with open(os.path.join(root, rel), encoding="utf-8") as f:
        lines = f.readlines()
    for number, line in enumerate(lines, 1):
        m = INCLUDE.match(line)
        if m:
            for problem in include_problems(root, rel, folder, level, m.group(2), m.group(1) == '"', platform):
                yield f"{rel}:{number}: {problem}"
        if folder == "engine" and product.search(line):
            yield f"{rel}:{number}: the engine names the product: it knows none, the game gives its identity " \
                  f"(Application::setIdentity)"


def picture_problems(root, layers):
    """The picture in docs/ARCHITECTURE.md must draw the layers of the list, top layer first."""
    path = os.path.join(root, "docs", "ARCHITECTURE.md")
    if not os.path.exists(path):
        return
    with open(path, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"^## The layers\s*\n```\n(.*?)\n```", text, re.MULTILINE | re.DOTALL)
    if not m:
        yield "docs/ARCHITECTURE.md: no picture of the layers under \"## The layers\""
        return
    known = {folder for layer in layers for folder in layer}
    drawn = []
    for line in m.group(1).splitlines():
        # A folder is drawn as "name/" (a sub-folder such as engine/backend/sdl is part of its folder's layer).
        names = {n for n in re.findall(r"(?<![\w/.-])([a-z_]+)/(?!\w)", line) if n in known}
        if names and (not drawn or drawn[-1] != names):
            drawn.append(names)
    wanted = [set(layer) for layer in reversed(layers)]
    if drawn != wanted:
        def show(rows):
            return " | ".join(" ".join(sorted(r)) for r in rows)

        yield f"docs/ARCHITECTURE.md: the picture draws the layers {show(drawn)}, the list in CMakeLists.txt " \
              f"is {show(wanted)} (top first)"


def problems(root):
    layers, platform, product = read_house(root)
    level = {folder: n for n, layer in enumerate(layers) for folder in layer}
    for folder in level:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCES):
                    rel = os.path.relpath(os.path.join(base, name), root).replace(os.sep, "/")
                    yield from file_problems(root, rel, folder, level, platform, product)
    yield from picture_problems(root, layers)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = list(problems(root))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
