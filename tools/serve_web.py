#!/usr/bin/python3
"""Serves the web build (build-web/) on 127.0.0.1 and prints its address: make serve-web.

    serve_web.py [FOLDER] [--port N]     (port 0: any free port)

Files go out compressed when the browser accepts it, as a web server would send them (the size a player
downloads). The build's files are compressed once, before the first request, as a web server serves files it
keeps compressed beside them: a page's load never waits for the compressing."""
import argparse
import functools
import gzip
import http.server
import io
import os
import sys
import threading

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
         ".html": "text/html; charset=utf-8", ".txt": "text/plain; charset=utf-8", ".png": "image/png"}


class Handler(http.server.SimpleHTTPRequestHandler):
    gzipped = {}  # path -> (modification time, compressed bytes)
    lock = threading.Lock()
    extra = None  # a second folder, served under /extra/ (tests put their scripts there)

    def translate_path(self, path):
        if self.extra and path.startswith("/extra/"):
            name = os.path.basename(path.split("?")[0])
            return os.path.join(self.extra, name)
        return super().translate_path(path)

    def log_message(self, *args):
        pass

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1], super().guess_type(path))

    def send_head(self):
        path = self.translate_path(self.path)
        if "gzip" not in self.headers.get("Accept-Encoding", "") or not os.path.isfile(path):
            return super().send_head()
        body = compressed(path)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        return io.BytesIO(body)


def compressed(path):
    """The file's bytes gzipped, made once for each version of the file."""
    mtime = os.path.getmtime(path)
    with Handler.lock:
        cached = Handler.gzipped.get(path)
    if not cached or cached[0] != mtime:
        with open(path, "rb") as f:
            cached = (mtime, gzip.compress(f.read(), 6))
        with Handler.lock:
            Handler.gzipped[path] = cached
    return cached[1]


def compress_ahead(folder):
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path) and os.path.splitext(name)[1] in TYPES:
            compressed(path)


def start(folder, port=0, extra=None):
    """A server on 127.0.0.1 in a thread of its own; returns it (server.server_address[1] is the port)."""
    compress_ahead(folder)
    Handler.extra = extra
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=folder))
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    parser = argparse.ArgumentParser(description="Serves the web build on 127.0.0.1.")
    parser.add_argument("folder", nargs="?", default="build-web")
    parser.add_argument("--port", type=int, default=8080)
    args = parser.parse_args()
    if not os.path.exists(os.path.join(args.folder, "index.html")):
        sys.exit("serve_web: no %s/index.html (make web builds it)" % args.folder)
    compress_ahead(args.folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port),
                                             functools.partial(Handler, directory=args.folder))
    print("Plumtarn in the browser: http://127.0.0.1:%d/  (Ctrl+C stops)" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
