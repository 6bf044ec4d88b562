"""A small client of Chromium's DevTools protocol (python3-websocket).

Chromium runs headless with WebGL2 on SwiftShader and without any network of its own; the page
comes from web/serve.py on 127.0.0.1.
"""
import base64
import gzip
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

import websocket  # python3-websocket

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web"))
from serve import Server  # noqa: E402,F401  the page's server


def find_chromium():
    """Chromium from $CHROMIUM, else on PATH; None when there is none."""
    for name in [os.environ.get("CHROMIUM"), "chromium", "chromium-browser"]:
        if name and shutil.which(name):
            return shutil.which(name)
    return None


def served_sizes(folder):
    """Bytes of the wasm and the data as they are, and gzip-compressed as a server sends them."""
    out = {}
    for name in ["touchdown.wasm", "touchdown.data", "touchdown.js"]:
        with open(os.path.join(folder, name), "rb") as f:
            raw = f.read()
        out[name] = {"bytes": len(raw), "gzip": len(gzip.compress(raw, 6))}
    return out


class Browser:
    """One headless Chromium with one page, driven over the DevTools protocol."""

    def __init__(self, chromium, width, height, scale=1.0, mobile=False):
        self.profile = tempfile.mkdtemp(prefix="td-chromium-")
        flags = [
            "--headless", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
            "--ignore-gpu-blocklist", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--disable-quic",
            "--no-first-run", "--no-default-browser-check", "--disable-extensions",
            "--mute-audio", "--autoplay-policy=no-user-gesture-required", "--lang=en-US",
            f"--window-size={width},{height}", "--remote-debugging-port=0",
            f"--user-data-dir={self.profile}", "about:blank",
        ]
        # Chromium's sandbox does not start for root; a user keeps it.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.insert(0, "--no-sandbox")
        self.proc = subprocess.Popen([chromium] + flags, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.time() > deadline or self.proc.poll() is not None:
                self.close()
                raise RuntimeError("chromium did not open its DevTools port")
            time.sleep(0.1)
        with open(port_file) as f:
            port = int(f.readline())
        page = None
        while page is None and time.time() < deadline:
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list") as r:
                pages = [t for t in json.load(r) if t["type"] == "page"]
            page = pages[0] if pages else None
            time.sleep(0.1)
        self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=60,
                                              suppress_origin=True)
        self.next_id = 0
        self.console = []
        self.send("Runtime.enable")
        self.send("Log.enable")  # the browser's own warnings (WebGL among them)
        self.send("Page.enable")
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=scale, mobile=mobile)
        self.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        self.width, self.height, self.scale = width, height, scale

    def send(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("method") == "Runtime.consoleAPICalled":
                args = msg["params"].get("args", [])
                self.console.append(" ".join(str(a.get("value", "")) for a in args))
            elif msg.get("method") == "Log.entryAdded":
                entry = msg["params"]["entry"]
                self.console.append(
                    f"[{entry.get('source')}] {entry.get('text')} {entry.get('url', '')}")
            if msg.get("id") == my_id:
                if "error" in msg:
                    raise RuntimeError(f"{method}: {msg['error']}")
                return msg.get("result", {})

    def eval(self, expression):
        r = self.send("Runtime.evaluate", expression=expression, returnByValue=True,
                      awaitPromise=True)
        if "exceptionDetails" in r:
            raise RuntimeError(f"{expression}: {r['exceptionDetails']}")
        return r["result"].get("value")

    def open(self, url):
        self.send("Page.navigate", url=url)

    def wait_for(self, expression, seconds, what):
        deadline = time.time() + seconds
        while time.time() < deadline:
            value = self.eval(expression)
            if value:
                return value
            time.sleep(0.2)
        tail = "\n".join(self.console[-15:])
        raise AssertionError(f"timed out after {seconds} s waiting for {what}\n"
                             f"last console lines:\n{tail}")

    # ---- touches ----

    def touch(self, kind, points):
        self.send("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y, "id": i} for i, (x, y) in points])

    def tap(self, x, y):
        self.touch("touchStart", [(0, (x, y))])
        time.sleep(0.08)
        self.touch("touchEnd", [])

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        shutil.rmtree(self.profile, ignore_errors=True)
