#!/usr/bin/env python3
"""tools/check_layers.py over a tree made in a temporary folder: the real root CMakeLists.txt (so the real layer
list) and the real architecture page, with one file for each way around the rules and files that keep them.
Every bypass must be reported on its own line with the rule it breaks; nothing else may be.

  test_check_layers.py ROOT
"""
import os
import subprocess
import sys
import tempfile

# path -> (text, what the check must say of its line 1, or None when it must say nothing)
FILES = {
    "board/Dotdot.h": ('#include "../screens/GameHud.h"\n', "by a path of its own"),
    "board/Nested.h": ('#include "board/../screens/GameHud.h"\n', "by a path of its own"),
    "board/Absolute.h": ('#include "/usr/include/zlib.h"\n', "by a path of its own"),
    "board/Above.h": ('#include "screens/GameScene.h"\n', "from a layer above it"),
    "physics/Same.h": ('#include "data/Stage.h"\n', "from the same layer"),
    "board/Tests.h": ('#include "tests/support/GameWorld.h"\n', "from outside the layers"),
    "engine/Sdl.cpp": ("#include <SDL.h>\n", "platform header SDL.h"),
    "engine/SdlImage.cpp": ("#include <SDL2/SDL_image.h>\n", "platform header SDL2/SDL_image.h"),
    "engine/Gles.cpp": ("#include <GLES2/gl2.h>\n", "platform header GLES2/gl2.h"),
    "engine/Gl.cpp": ("#include <GL/gl.h>\n", "platform header GL/gl.h"),
    "engine/Egl.cpp": ("#include <EGL/egl.h>\n", "platform header EGL/egl.h"),
    "engine/Java.h": ("#include <jni.h>\n", "platform header jni.h"),
    "engine/Backend.cpp": ('#include "engine/backend/sdl/SdlRenderer.h"\n', "backend header"),
    "screens/Window.cpp": ("#include <SDL.h>\n", "platform header SDL.h"),
    "engine/Name.cpp": ('const char* kTitle = "PlumTarn";\n', "names the product"),
    "engine/backend/sdl/Say.cpp": ('// says plumtarn: before each line\n', "names the product"),
    # What keeps the rules: its own folder and the layers below, a library, a platform where one may be named.
    "board/Good.h": ('#include "board/Bubble.h"\n#include "app/GameApp.h"\n#include "platform/ObjCalls.h"\n'
                     '#include "engine/Node.h"\n#include <box2d/box2d.h>\n#include "Local.h"\n', None),
    "engine/Good.cpp": ('#include "engine/Node.h"\n#include <zlib.h>\n#include <string>\n', None),
    "engine/backend/sdl/Good.cpp": ('#include <SDL.h>\n#include "engine/Renderer.h"\n', None),
    "engine/backend/java/Good.cpp": ("#include <jni.h>\n", None),
    "platform/java/Good.cpp": ('#include <jni.h>\n#include "engine/backend/java/Jni.h"\n', None),
    "main/Good.cpp": ('#include <jni.h>\n#include "engine/backend/gles/GlesRenderer.h"\n#include "bot/Bot.h"\n',
                      None),
    "tests/support/GameWorld.h": ('#include "../board/Bubble.h"\n', None),  # not a layer: not checked
}


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def run_check(source, tree):
    check = os.path.join(source, "tools", "check_layers.py")
    return subprocess.run([sys.executable, check, tree], capture_output=True, text=True)


def main():
    source = sys.argv[1]
    failures = []
    checks = len(FILES) + 4  # each file, the exit status, the same-layer wording, no line unasked, the picture
    with open(os.path.join(source, "CMakeLists.txt"), encoding="utf-8") as f:
        cmake = f.read()
    with open(os.path.join(source, "docs", "ARCHITECTURE.md"), encoding="utf-8") as f:
        page = f.read()
    with tempfile.TemporaryDirectory(prefix="plumtarn-layers-") as tree:
        write(tree, "CMakeLists.txt", cmake)
        write(tree, "docs/ARCHITECTURE.md", page)
        for rel, (text, _) in FILES.items():
            write(tree, rel, text)
        result = run_check(source, tree)
        lines = result.stdout.splitlines()
        if result.returncode != 1:
            failures.append(f"exit status {result.returncode}, not 1")
        for rel, (_, says) in FILES.items():
            said = [line for line in lines if line.startswith(rel + ":")]
            if says is None:
                if said:
                    failures.append(f"{rel} keeps the rules, but: {said}")
            elif len(said) != 1 or not said[0].startswith(rel + ":1: ") or says not in said[0]:
                failures.append(f"{rel}: wanted one line saying '{says}', got {said}")
        same = [line for line in lines if line.startswith("physics/Same.h:")]
        if any("above" in line for line in same):
            failures.append(f"a same-layer include is said to come from above: {same}")
        unasked = [line for line in lines if line.split(":", 1)[0] not in FILES]
        if unasked:
            failures.append(f"lines of no file of the tree: {unasked}")

        # The picture drawn with a layer missing.
        write(tree, "docs/ARCHITECTURE.md", page.replace("bot/", "robot/", 1))
        for rel, (_, says) in FILES.items():
            if says is not None:
                os.remove(os.path.join(tree, rel))
        result = run_check(source, tree)
        if result.returncode != 1 or "docs/ARCHITECTURE.md: the picture draws the layers" not in result.stdout:
            failures.append(f"a picture without bot/ passes: {result.stdout!r}")

    for f in failures:
        print("FAIL:", f)
    print(f"{checks - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
