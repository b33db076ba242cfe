#!/usr/bin/env python3
"""Counts the statements (each one round trip) that one request of a kind
makes PostgreSQL run, as PostgreSQL itself logs them: statement logging is
switched on for the whole cluster, the same request is sent a number of
times between two marker statements, and the logged statements between the
markers are counted. The server is warmed up first, so that the statements
it keeps prepared per connection are prepared already: the count is that of
a request in the steady state.

Usage: statements.py PG_ADDRESS PG_LOG URL METHOD COOKIE [BODY_FILE]
Prints the statements per request. Nothing leaves 127.0.0.1."""
import subprocess
import sys
import time
import urllib.request

WARM_UP = 60
COUNTED = 20

address, log_path, url, method, cookie = sys.argv[1:6]
body = open(sys.argv[6], "rb").read() if len(sys.argv) > 6 else None


def psql(sql):
    subprocess.run(["psql", "-q", "-X", "-d", address, "-c", sql], check=True,
                   stdout=subprocess.DEVNULL)


def send():
    request = urllib.request.Request(url, data=body, method=method)
    request.add_header("Cookie", cookie)
    request.add_header("Content-Type", "application/json")
    with urllib.request.urlopen(request, timeout=30) as answer:
        answer.read()


for _ in range(WARM_UP):
    send()
with open(log_path, "rb") as log:
    log.seek(0, 2)
    start = log.tell()
psql("ALTER SYSTEM SET log_statement = 'all'")
psql("SELECT pg_reload_conf()")
time.sleep(0.5)
try:
    psql("SELECT 'spinwell-count-begin'")
    for _ in range(COUNTED):
        send()
    psql("SELECT 'spinwell-count-end'")
finally:
    psql("ALTER SYSTEM RESET log_statement")
    psql("SELECT pg_reload_conf()")

counting = False
statements = 0
with open(log_path, "rb") as log:
    log.seek(start)
    for line in log.read().decode(errors="replace").splitlines():
        if "spinwell-count-begin" in line:
            counting = True
        elif "spinwell-count-end" in line:
            break
        elif counting and ("LOG:  statement: " in line or "LOG:  execute " in line):
            statements += 1
print(f"{statements / COUNTED:.1f}")
