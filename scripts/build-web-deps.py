#!/usr/bin/python3
"""Builds the libraries the web build links, for WebAssembly, from Debian's source packages.

The sources come through apt's own source download, with an apt configuration of our own under the cache folder
(the machine's apt sources are read, never changed). The versions are those of the desktop build's development
packages where Debian ships one, so both builds link the same code. The result is cached outside the checkout,
keyed by those versions, the compiler's version and this script, so a second run prints the folder at once:

    ${XDG_CACHE_HOME:-~/.cache}/plumtarn/web-deps/<key>/  with include/ and lib/

Usage: build-web-deps.py [--jobs N]   (prints the folder on standard output)
"""
import argparse
import glob
import hashlib
import os
import re
import shutil
import subprocess
import sys
import time

# (source package, the binary package whose version the desktop build uses)
PACKAGES = [
    ("zlib", "zlib1g-dev"),
    ("minizip", "libminizip-dev"),
    ("tinyxml2", "libtinyxml2-dev"),
    ("box2d", "libbox2d-dev"),
    ("sqlcipher", "libsqlcipher-dev"),
    # The crypto provider SQLCipher is built with (the desktop's is OpenSSL, which does not build for wasm).
    ("libtomcrypt", "libtomcrypt-dev"),
]

# Flags every library is compiled with.
CFLAGS = "-O2"
# SQLCipher as the store needs it: the codec over libtomcrypt, no threads, temporary tables in memory.
SQLCIPHER_FLAGS = [
    "-DSQLITE_HAS_CODEC", "-DSQLCIPHER_CRYPTO_LIBTOMCRYPT", "-DSQLITE_TEMP_STORE=2", "-DSQLITE_THREADSAFE=0",
    "-DSQLITE_OMIT_LOAD_EXTENSION", "-DSQLITE_SECURE_DELETE", "-DHAVE_USLEEP=1",
]


def say(text):
    # The folder goes to standard output alone (the last line); the rest is told on standard error.
    print("build-web-deps: " + text, file=sys.stderr, flush=True)


def run(cmd, cwd=None, env=None, quiet=True):
    result = subprocess.run(cmd, cwd=cwd, env=env, stdout=subprocess.PIPE if quiet else None,
                            stderr=subprocess.STDOUT if quiet else None, text=True)
    if result.returncode != 0:
        if quiet:
            sys.stderr.write(result.stdout[-6000:])
        raise SystemExit("build-web-deps: failed (%d): %s" % (result.returncode, " ".join(cmd)))
    return result.stdout if quiet else ""


def emscripten_env():
    env = dict(os.environ)
    # Debian's emscripten finds its JavaScript modules (acorn) there, whatever Node.js the machine runs.
    env["NODE_PATH"] = "/usr/share/nodejs" + (":" + env["NODE_PATH"] if env.get("NODE_PATH") else "")
    return env


def package_version(binary):
    """(source package version) of the installed binary package, else of the one apt would install."""
    out = subprocess.run(["dpkg-query", "-W", "-f=${db:Status-Status} ${source:Version}", binary],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.split()
    if len(out) == 2 and out[0] == "installed":
        return out[1]
    show = subprocess.run(["apt-cache", "show", "--no-all-versions", binary], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True).stdout
    version = re.search(r"^Version: (\S+)", show, re.M)
    source = re.search(r"^Source: \S+(?: \((\S+)\))?", show, re.M)
    if source and source.group(1):
        return source.group(1)
    if version:
        return re.sub(r"\+b\d+$", "", version.group(1))
    raise SystemExit("build-web-deps: apt knows no package %s (run scripts/install-deps.sh)" % binary)


def emcc_version(env):
    # The package's version is quicker to ask than the compiler.
    out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "emscripten"], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True).stdout.strip()
    return "emscripten " + out if out else run(["emcc", "--version"], env=env).splitlines()[0].strip()


def cache_root():
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "plumtarn", "web-deps")


def deb_src_sources():
    """The machine's Debian archives as one deb-src list (deb822), for apt's source download."""
    stanzas = []
    for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
        with open(path) as f:
            for block in re.split(r"\n\s*\n", f.read()):
                fields = {}
                for line in block.splitlines():
                    m = re.match(r"^([A-Za-z-]+):\s*(.*)$", line)
                    if m:
                        fields[m.group(1)] = m.group(2).strip()
                if "deb" not in fields.get("Types", "").split() or "debian" not in fields.get("URIs", ""):
                    continue
                if fields.get("Enabled", "yes") == "no":
                    continue
                keys = ["URIs", "Suites", "Components", "Signed-By"]
                stanzas.append("Types: deb-src\n" + "".join("%s: %s\n" % (k, fields[k]) for k in keys if k in fields))
    if os.path.exists("/etc/apt/sources.list"):
        with open("/etc/apt/sources.list") as f:
            for line in f:
                m = re.match(r"^\s*deb\s+(\[[^]]*\]\s+)?(\S+)\s+(\S+)\s+(.+)$", line)
                if m and "debian" in m.group(2):
                    opts = m.group(1) or ""
                    stanzas.append("deb-src %s%s %s %s\n" % (opts, m.group(2), m.group(3), m.group(4).strip()))
    if not stanzas:
        raise SystemExit("build-web-deps: no Debian archive in the machine's apt sources")
    # One format per file: a one-line list goes to its own file name.
    return stanzas


class Apt:
    """apt-get and apt-cache over a private configuration in `root`."""

    def __init__(self, root):
        self.root = root
        for d in ("lists/partial", "cache/archives/partial", "etc"):
            os.makedirs(os.path.join(root, d), exist_ok=True)
        stanzas = deb_src_sources()
        deb822 = [s for s in stanzas if s.startswith("Types:")]
        oneline = [s for s in stanzas if not s.startswith("Types:")]
        self.lists = []
        if deb822:
            self.lists.append(self.write("etc/debian-src.sources", "\n".join(deb822)))
        if oneline:
            self.lists.append(self.write("etc/debian-src.list", "".join(oneline)))

    def write(self, name, text):
        path = os.path.join(self.root, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def options(self, source_list):
        user = "root" if os.geteuid() == 0 else os.environ.get("USER", "")
        opts = ["-o", "Dir::Etc::SourceList=" + source_list, "-o", "Dir::Etc::SourceParts=/dev/null",
                "-o", "Dir::State::Lists=" + os.path.join(self.root, "lists"),
                "-o", "Dir::Cache=" + os.path.join(self.root, "cache"), "-q"]
        if user:
            # The private folders belong to the caller; apt's download user could not write them.
            opts += ["-o", "APT::Sandbox::User=" + user]
        return opts

    def update(self):
        for source_list in self.lists:
            run(["apt-get"] + self.options(source_list) + ["update"])

    def versions(self, package):
        out = ""
        for source_list in self.lists:
            out += subprocess.run(["apt-cache"] + self.options(source_list) + ["showsrc", package],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
        versions = []
        for record in re.split(r"\n\s*\n", out):
            name = re.search(r"^Package: (\S+)", record, re.M)
            version = re.search(r"^Version: (\S+)", record, re.M)
            if name and version and name.group(1) == package and version.group(1) not in versions:
                versions.append(version.group(1))
        return versions

    def source(self, package, version, into):
        """Downloads and unpacks one source package; the version asked for first, else the closest other one
        the archive lists (a mirror may lack the files of one). Returns the version unpacked."""
        tried = []
        candidates = [version] + sorted((v for v in self.versions(package) if v != version),
                                        key=lambda v: v.split("+")[0] != version.split("+")[0])
        for v in candidates:
            for source_list in self.lists:
                result = subprocess.run(["apt-get"] + self.options(source_list) +
                                        ["source", "--download-only", "%s=%s" % (package, v)], cwd=into,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
                if result.returncode == 0:
                    upstream = re.sub(r"^\d+:", "", v)
                    dsc = os.path.join(into, "%s_%s.dsc" % (package, upstream))
                    run(["dpkg-source", "--no-check", "-x", dsc], cwd=into)
                    return v
            tried.append(v)
        raise SystemExit("build-web-deps: cannot download the source of %s (tried %s)" % (package, ", ".join(tried)))


def unpacked(src, package):
    dirs = [d for d in glob.glob(os.path.join(src, package + "-*")) if os.path.isdir(d)]
    if len(dirs) != 1:
        raise SystemExit("build-web-deps: no unpacked source of %s in %s" % (package, src))
    return dirs[0]


def compile_all(sources, out_dir, flags, env, jobs):
    """Compiles C or C++ files with emcc, `jobs` at a time; returns the objects."""
    os.makedirs(out_dir, exist_ok=True)
    objects, running = [], []
    for i, source in enumerate(sources):
        obj = os.path.join(out_dir, "%04d_%s.o" % (i, os.path.splitext(os.path.basename(source))[0]))
        compiler = "em++" if source.endswith(".cpp") else "emcc"
        running.append((subprocess.Popen([compiler] + flags + ["-c", source, "-o", obj], env=env,
                                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True), source))
        objects.append(obj)
        while len(running) >= jobs or (i == len(sources) - 1 and running):
            proc, name = running.pop(0)
            out = proc.communicate()[0]
            if proc.returncode != 0:
                sys.stderr.write(out[-4000:])
                raise SystemExit("build-web-deps: cannot compile " + name)
    return objects


def archive(objects, library, env):
    if os.path.exists(library):
        os.remove(library)
    run(["emar", "rcs", library] + objects, env=env)


def copy_headers(files, into):
    os.makedirs(into, exist_ok=True)
    for f in files:
        shutil.copy2(f, into)


def build_zlib(src, prefix, env, jobs):
    sources = [os.path.join(src, n + ".c") for n in (
        "adler32", "compress", "crc32", "deflate", "gzclose", "gzlib", "gzread", "gzwrite", "infback", "inffast",
        "inflate", "inftrees", "trees", "uncompr", "zutil")]
    objects = compile_all(sources, os.path.join(prefix, "obj", "zlib"), [CFLAGS, "-DHAVE_UNISTD_H"], env, jobs)
    archive(objects, os.path.join(prefix, "lib", "libz.a"), env)
    copy_headers([os.path.join(src, "zlib.h"), os.path.join(src, "zconf.h")], os.path.join(prefix, "include"))


def build_minizip(src, prefix, env, jobs):
    # What the desktop's libminizip holds: the reader, the writer and the file functions they share.
    sources = [os.path.join(src, n + ".c") for n in ("ioapi", "unzip", "zip", "mztools")]
    flags = [CFLAGS, "-I" + os.path.join(prefix, "include")]
    objects = compile_all(sources, os.path.join(prefix, "obj", "minizip"), flags, env, jobs)
    archive(objects, os.path.join(prefix, "lib", "libminizip.a"), env)
    copy_headers([os.path.join(src, n) for n in ("ioapi.h", "unzip.h", "zip.h", "mztools.h", "crypt.h")],
                 os.path.join(prefix, "include", "minizip"))


def build_tinyxml2(src, prefix, env, jobs):
    objects = compile_all([os.path.join(src, "tinyxml2.cpp")], os.path.join(prefix, "obj", "tinyxml2"), [CFLAGS],
                          env, jobs)
    archive(objects, os.path.join(prefix, "lib", "libtinyxml2.a"), env)
    copy_headers([os.path.join(src, "tinyxml2.h")], os.path.join(prefix, "include"))


def build_box2d(src, prefix, env, jobs):
    sources = sorted(glob.glob(os.path.join(src, "src", "*", "*.cpp")))
    flags = [CFLAGS, "-I" + os.path.join(src, "include"), "-I" + os.path.join(src, "src")]
    objects = compile_all(sources, os.path.join(prefix, "obj", "box2d"), flags, env, jobs)
    archive(objects, os.path.join(prefix, "lib", "libbox2d.a"), env)
    shutil.copytree(os.path.join(src, "include", "box2d"), os.path.join(prefix, "include", "box2d"))


def build_libtomcrypt(src, prefix, env, jobs):
    # Its own makefile, with emscripten's compiler; no math provider (SQLCipher uses ciphers, hashes and the PRNG).
    run(["make", "-j%d" % jobs, "CC=emcc", "AR=emar", "RANLIB=emranlib", "IGNORE_SPEED=1",
         "CFLAGS=%s -DLTC_NO_ASM" % CFLAGS, "libtomcrypt.a"], cwd=src, env=env)
    shutil.copy2(os.path.join(src, "libtomcrypt.a"), os.path.join(prefix, "lib", "libtomcrypt.a"))
    copy_headers(glob.glob(os.path.join(src, "src", "headers", "*.h")), os.path.join(prefix, "include", "tomcrypt"))


def build_sqlcipher(src, prefix, env, jobs):
    # The amalgamation, made by the source's own configure and make on this machine (tclsh writes it), then
    # compiled for wasm.
    if not os.path.exists(os.path.join(src, "sqlite3.c")):
        run(["./configure", "--disable-tcl", "CFLAGS=-DSQLITE_HAS_CODEC"], cwd=src)
        run(["make", "sqlite3.c"], cwd=src)
    flags = [CFLAGS, "-I" + os.path.join(prefix, "include", "tomcrypt")] + SQLCIPHER_FLAGS
    objects = compile_all([os.path.join(src, "sqlite3.c")], os.path.join(prefix, "obj", "sqlcipher"), flags, env,
                          jobs)
    archive(objects, os.path.join(prefix, "lib", "libsqlcipher.a"), env)
    copy_headers([os.path.join(src, "sqlite3.h")], os.path.join(prefix, "include", "sqlcipher"))


BUILDERS = {
    "zlib": build_zlib,
    "minizip": build_minizip,
    "tinyxml2": build_tinyxml2,
    "box2d": build_box2d,
    "libtomcrypt": build_libtomcrypt,
    "sqlcipher": build_sqlcipher,
}
# zlib before minizip; libtomcrypt before sqlcipher.
ORDER = ["zlib", "minizip", "tinyxml2", "box2d", "libtomcrypt", "sqlcipher"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = parser.parse_args()
    env = emscripten_env()
    if not shutil.which("emcc"):
        raise SystemExit("build-web-deps: emcc not found (run scripts/install-deps.sh)")

    wanted = {source: package_version(binary) for source, binary in PACKAGES}
    with open(os.path.abspath(__file__), "rb") as f:
        script = hashlib.sha256(f.read()).hexdigest()
    recipe = "".join("%s %s\n" % (p, wanted[p]) for p in ORDER) + emcc_version(env) + "\n" + script + "\n"
    key = hashlib.sha256(recipe.encode()).hexdigest()[:16]
    root = cache_root()
    prefix = os.path.join(root, key)
    if os.path.exists(os.path.join(prefix, "versions.txt")):
        print(prefix)
        return

    started = time.time()
    say("building the web dependencies into " + prefix)
    work = prefix + ".work"
    shutil.rmtree(work, ignore_errors=True)
    src = os.path.join(work, "src")
    os.makedirs(src)
    for d in ("include", "lib"):
        os.makedirs(os.path.join(work, d))
    apt = Apt(os.path.join(root, "apt"))
    say("reading the source lists of the machine's Debian archives")
    apt.update()
    got = {}
    for package in ORDER:
        got[package] = apt.source(package, wanted[package], src)
        say("%s %s: source unpacked" % (package, got[package]))
    for package in ORDER:
        t = time.time()
        BUILDERS[package](unpacked(src, package), work, env, args.jobs)
        say("%s %s: built in %.0f s" % (package, got[package], time.time() - t))
    shutil.rmtree(os.path.join(work, "obj"), ignore_errors=True)
    shutil.rmtree(src)
    with open(os.path.join(work, "versions.txt"), "w") as f:
        f.write("# source package, version built (and the one asked for, where the archive lacked it)\n")
        for p in ORDER:
            f.write("%s %s%s\n" % (p, got[p], "" if got[p] == wanted[p] else " (asked for %s)" % wanted[p]))
        f.write(emcc_version(env) + "\n")
    shutil.rmtree(prefix, ignore_errors=True)
    os.rename(work, prefix)
    say("done in %.0f s" % (time.time() - started))
    print(prefix)


if __name__ == "__main__":
    main()
