#!/usr/bin/python3
"""WebSocket echo peer (python3-websockets) for the WebSocket client's tests
and benchmarks. Usage: ws-echo.py ADDRESS [--no-limits]

Listens on ADDRESS with a port the system picks and prints that port. Echoes
every message as it came, except these text commands:
  !binary       a binary message of the bytes 0..255
  !empty        an empty binary message
  !nonascii     a text message with letters outside ASCII
  !fragmented   "fragmented" in three frames, a Ping between the first two
  !ping         a Ping; once its Pong came, the text "pong received"
  !close        a Close with code 4000
  !burst N SIZE N binary messages of SIZE bytes
After each connection it prints "closed CODE" with the close code it saw
(1006 when the client closed the TCP connection without a Close frame).
--no-limits serves with compression=None, max_size=None."""
import asyncio
import sys

import websockets

NON_ASCII = "Gr\u00fc\u00dfe \U0001F600!"


async def handler(ws, _path=None):
    try:
        async for message in ws:
            if message == "!binary":
                await ws.send(bytes(range(256)))
            elif message == "!empty":
                await ws.send(b"")
            elif message == "!nonascii":
                await ws.send(NON_ASCII)
            elif message == "!fragmented":
                async def fragments():
                    yield "frag"
                    await ws.ping(b"between")
                    yield "ment"
                    yield "ed"
                await ws.send(fragments())
            elif message == "!ping":
                pong = await ws.ping(b"are you there")
                await asyncio.wait_for(pong, 10)
                await ws.send("pong received")
            elif message == "!close":
                await ws.close(4000, "bye")
            elif isinstance(message, str) and message.startswith("!burst "):
                _, count, size = message.split()
                chunk = b"b" * int(size)
                for _ in range(int(count)):
                    await ws.send(chunk)
            else:
                await ws.send(message)
    except websockets.ConnectionClosed:
        pass
    await ws.wait_closed()
    print("closed %s" % ws.close_code, flush=True)


async def main():
    address = sys.argv[1]
    options = {}
    if "--no-limits" in sys.argv[2:]:
        options = {"compression": None, "max_size": None}
    server = await websockets.serve(handler, address, 0, **options)
    print(server.sockets[0].getsockname()[1], flush=True)
    await asyncio.Future()


asyncio.run(main())
