#!/usr/bin/env python3
"""Serves the web build on 127.0.0.1 only, as a web server would: the right types, gzip where
the browser asks for it, nothing cached (a rebuild shows at the next reload).

Usage: web/serve.py BUILD_WEB_DIR [PORT]   (port 0 picks a free one)
"""
import gzip
import http.server
import os
import sys
import threading

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
         ".html": "text/html; charset=utf-8", ".css": "text/css"}
COMPRESSED = {".wasm", ".js", ".data", ".html", ".css"}


class Server:
    """The folder on 127.0.0.1:port, in a thread of its own."""

    def __init__(self, folder, port=0):
        folder = os.path.abspath(folder)
        packed = {}  # path → (mtime, gzip bytes)
        lock = threading.Lock()

        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES)

            def __init__(self, *a, **kw):
                super().__init__(*a, directory=folder, **kw)

            def log_message(self, *a):
                pass

            def end_headers(self):
                self.send_header("Cache-Control", "no-store")
                super().end_headers()

            def do_GET(self):
                path = self.translate_path(self.path)
                ext = os.path.splitext(path)[1]
                wants = "gzip" in self.headers.get("Accept-Encoding", "")
                if not (wants and ext in COMPRESSED and os.path.isfile(path)):
                    return super().do_GET()
                mtime = os.path.getmtime(path)
                with lock:
                    hit = packed.get(path)
                    if not hit or hit[0] != mtime:
                        with open(path, "rb") as f:
                            hit = packed[path] = (mtime, gzip.compress(f.read(), 6))
                body = hit[1]
                self.send_response(200)
                self.send_header("Content-Type", self.guess_type(path))
                self.send_header("Content-Encoding", "gzip")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                try:
                    self.wfile.write(body)
                except ConnectionError:
                    pass  # the page went on to another address before it had everything

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, query=""):
        return f"http://127.0.0.1:{self.port}/index.html{query}"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    server = Server(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 8080)
    print(f"Touchdown on {server.url()} (Ctrl-C stops)", flush=True)
    try:
        server.thread.join()
    except KeyboardInterrupt:
        server.close()
