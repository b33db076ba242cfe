"""The reference server with the demo company over a throw-away database,
the program started against it, and the server's records read over its REST
API to check what the program did."""

import http.cookiejar
import json
import os
import re
import signal
import subprocess
import tempfile
import time
import urllib.request

from atspi import wait_for

COMPANY, USER, PASSWORD = "DEMO", "admin", "admin123"


class Server:
    def __init__(self, build):
        self.files = tempfile.TemporaryDirectory(prefix="spinwell-a11y-server-")
        self.log = open(os.path.join(self.files.name, "server.log"), "w+")
        self.build = build
        self.url = self._start("0")
        self.cookies = http.cookiejar.CookieJar()
        self.opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(self.cookies))
        self.request("POST", "/api/Auth/v1/login",
                     {"username": USER, "password": PASSWORD, "codigoEmpresa": COMPANY})

    def _start(self, port):
        seen = len(self.output())
        self.process = subprocess.Popen(
            [os.path.join(self.build, "server", "spinwell-server"), "--demo", "--port", port,
             "--db", os.path.join(self.files.name, "spinwell.db"), "--files", os.path.join(self.files.name, "uploads"),
             "--pix-approval-delay", "1"],
            stdout=self.log, stderr=subprocess.STDOUT, env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))

        def listening():
            if self.process.poll() is not None:
                raise RuntimeError("the server stopped: " + self.output())
            found = re.search(r"^listening on (\S+)", self.output()[seen:], re.M)
            return found and found.group(1)
        return wait_for(listening, "the server to listen", 60)

    def kill(self):
        """Gone as by a crash or a pulled cable: nothing answers."""
        self.process.kill()
        self.process.wait(30)

    def start_again(self):
        """On the same port and database."""
        self._start(self.url.rsplit(":", 1)[1])
        self.request("POST", "/api/Auth/v1/login",
                     {"username": USER, "password": PASSWORD, "codigoEmpresa": COMPANY})

    def output(self):
        self.log.flush()
        with open(self.log.name) as log:
            return log.read()

    def request(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.url + path, data=data, method=method,
                                         headers={"Content-Type": "application/json", "Accept": "application/json"})
        with self.opener.open(request, timeout=10) as answer:
            text = answer.read().decode()
        return json.loads(text) if text else None

    def get(self, path):
        answer = self.request("GET", path)
        # The server's envelope: {"data": ...} around what was asked.
        return answer.get("data", answer) if isinstance(answer, dict) else answer

    def order(self, rol):
        return self.get(f"/api/Pedidos/v1/{rol}")[0]

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(30)
        self.log.close()
        self.files.cleanup()


class Program:
    def __init__(self, build, server_url):
        self.home = tempfile.TemporaryDirectory(prefix="spinwell-a11y-home-")
        env = dict(os.environ)
        env.update({
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_QPA_PLATFORM": "xcb",
            "XDG_DATA_HOME": os.path.join(self.home.name, "data"),
            "XDG_CONFIG_HOME": os.path.join(self.home.name, "config"),
            "XDG_CACHE_HOME": os.path.join(self.home.name, "cache"),
            "TZ": "America/Sao_Paulo",
            "LANG": "C.UTF-8",
            # Killed at the end, not closed: nothing to report then.
            "ASAN_OPTIONS": "detect_leaks=0",
        })
        self.log = open(os.path.join(self.home.name, "program.log"), "w+")
        self.process = subprocess.Popen([os.path.join(build, "tests", "tools", "spinwell-at-host"), server_url],
                                        stdout=self.log, stderr=subprocess.STDOUT, env=env)

    def output(self):
        self.log.flush()
        with open(self.log.name) as log:
            return log.read()

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
        self.home.cleanup()
