#!/usr/bin/env python3
"""Floods the reference server from some loopback addresses while an honest
client on another one reads the customer list, signed in, on a new
connection each time. Printed, never asserted.

  flood.py PORT COOKIE [SECONDS]

Cases: no flood; 1,000 connections from one address sending a header byte a
second; 1,000 saying nothing; 1,000 slow ones spread over 20 addresses (50
each, so the server's overall limit is what they meet); and failed sign-ins
under made-up names from 8 threads. An attacker's connection that the server
closes is opened again a second later. Prints one line per case:

  RESULT case reads p50-ms p99-ms failed-reads attacker-figures

Everything goes to 127.0.0.0/8: the honest reader comes from 127.0.0.2,
the attackers from 127.0.0.3, 127.0.0.4 and 127.0.1.x.
"""
import asyncio
import http.client
import json
import multiprocessing
import resource
import socket
import statistics
import sys
import threading
import time
import uuid

READER = "127.0.0.2"
ATTACKER = "127.0.0.3"
SIGNER = "127.0.0.4"
SPREAD = [f"127.0.1.{n}" for n in range(1, 21)]
FLOOD_CONNECTIONS = 1000
READ_INTERVAL = 0.02
READ_TIMEOUT = 5.0
LIST_PATH = "/api/Clientes/v1?pageNum=1&itemsPerPage=10"


def raise_file_limit():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


async def hold_one(port, address, trickle, stop, counters):
    """One attacker connection, opened again (a second later) whenever the
    server closes it."""
    while not stop.is_set():
        try:
            reader, writer = await asyncio.open_connection("127.0.0.1", port, local_addr=(address, 0))
        except OSError:
            await asyncio.sleep(1)
            continue
        counters["opened"] += 1
        counters["open"] += 1
        try:
            request = b"GET /ws/01001000/json/ HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "
            sent = 0
            while not stop.is_set():
                if trickle:
                    writer.write(request[sent:sent + 1] if sent < len(request) else b"a")
                    sent += 1
                    await writer.drain()
                try:
                    if await asyncio.wait_for(reader.read(4096), 1.0) == b"":
                        break
                except asyncio.TimeoutError:
                    pass
        except OSError:
            pass
        finally:
            counters["open"] -= 1
            counters["closed"] += 1
            writer.close()
        await asyncio.sleep(1)


def connection_flood(port, addresses, trickle, stop, ready, figures):
    raise_file_limit()
    counters = {"opened": 0, "open": 0, "closed": 0}

    async def main():
        tasks = []
        for i in range(FLOOD_CONNECTIONS):
            tasks.append(asyncio.create_task(
                hold_one(port, addresses[i % len(addresses)], trickle, stop, counters)))
            if i % 100 == 99:
                await asyncio.sleep(0.05)
        # Ready once every connection has been tried, whatever became of it.
        await asyncio.sleep(1.5)
        ready.set()
        while not stop.is_set():
            await asyncio.sleep(0.1)
        figures.put(dict(counters))
        for task in tasks:
            task.cancel()
        await asyncio.gather(*tasks, return_exceptions=True)

    asyncio.run(main())


def sign_in_flood(port, stop, ready, figures):
    statuses = {}
    lock = threading.Lock()

    def attempts():
        connection = None
        while not stop.is_set():
            if connection is None:
                connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10,
                                                        source_address=(SIGNER, 0))
            body = json.dumps({"codigoEmpresa": "DEMO", "username": "x" + uuid.uuid4().hex[:12],
                               "password": "not the password"})
            try:
                connection.request("POST", "/api/Auth/v1/login", body,
                                   {"Content-Type": "application/json"})
                answer = connection.getresponse()
                answer.read()
                status = answer.status
            except (OSError, http.client.HTTPException):
                connection.close()
                connection = None
                status = 0
            with lock:
                statuses[status] = statuses.get(status, 0) + 1

    threads = [threading.Thread(target=attempts) for _ in range(8)]
    started = time.monotonic()
    for thread in threads:
        thread.start()
    ready.set()
    stop.wait()
    for thread in threads:
        thread.join()
    elapsed = time.monotonic() - started
    figures.put({"attempts/s": round(sum(statuses.values()) / elapsed, 1),
                 **{f"status {k}": v for k, v in sorted(statuses.items())}})


def read_once(port, cookie):
    """A new connection, one signed-in list read; seconds, or None on failure."""
    request = (f"GET {LIST_PATH} HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: {cookie}\r\n"
               "Connection: close\r\n\r\n").encode()
    started = time.monotonic()
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=READ_TIMEOUT,
                                      source_address=(READER, 0)) as s:
            s.sendall(request)
            data = b""
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                data += chunk
    except OSError:
        return None
    if not data.startswith(b"HTTP/1.1 200"):
        return None
    return time.monotonic() - started


def honest_reads(port, cookie, seconds):
    times, failed = [], 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        took = read_once(port, cookie)
        if took is None:
            failed += 1
        else:
            times.append(took)
        time.sleep(READ_INTERVAL)
    return times, failed


def percentile(values, share):
    if not values:
        return float("nan")
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def run_case(name, port, cookie, seconds, attacker):
    stop, ready = multiprocessing.Event(), multiprocessing.Event()
    figures = multiprocessing.Queue()
    process = None
    if attacker is not None:
        process = multiprocessing.Process(target=attacker, args=(port, stop, ready, figures))
        process.start()
        ready.wait(30)
    times, failed = honest_reads(port, cookie, seconds)
    said = {}
    if process is not None:
        stop.set()
        said = figures.get(timeout=60)
        process.join(60)
    p50 = statistics.median(times) * 1000 if times else float("nan")
    p99 = percentile(times, 0.99) * 1000
    extra = " ".join(f"{k.replace(' ', '-')}={v}" for k, v in said.items()) or "-"
    print(f"RESULT {name} {len(times) + failed} {p50:.2f} {p99:.2f} {failed} {extra}", flush=True)


def main():
    port, cookie = int(sys.argv[1]), sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
    raise_file_limit()
    cases = [
        ("none", None),
        ("slow", lambda p, s, r, f: connection_flood(p, [ATTACKER], True, s, r, f)),
        ("silent", lambda p, s, r, f: connection_flood(p, [ATTACKER], False, s, r, f)),
        ("slow-20-addresses", lambda p, s, r, f: connection_flood(p, SPREAD, True, s, r, f)),
        ("sign-in", sign_in_flood),
    ]
    for name, attacker in cases:
        run_case(name, port, cookie, seconds, attacker)
        # Let the server close what the attacker left before the next case.
        time.sleep(2)


if __name__ == "__main__":
    multiprocessing.set_start_method("fork")
    main()
