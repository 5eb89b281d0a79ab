#!/usr/bin/python3
"""The reference client of the WebSocket benchmarks (python3-websockets):
COUNT sequential echoes of a SIZE-byte text message through ws://HOST:PORT/.
Prints the seconds they took. Usage: ws-roundtrips.py HOST PORT COUNT SIZE"""
import asyncio
import sys
import time

import websockets


async def main():
    host, port, count, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    message = "m" * size
    async with websockets.connect("ws://%s:%d/" % (host, port), compression=None, max_size=None) as ws:
        start = time.perf_counter()
        for _ in range(count):
            await ws.send(message)
            await ws.recv()
        print("%.6f" % (time.perf_counter() - start), flush=True)


asyncio.run(main())
