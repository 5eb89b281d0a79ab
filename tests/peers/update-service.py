#!/usr/bin/python3
"""Update service and installer server for the update tests, on 127.0.0.1.

Usage: update-service.py CERT KEY LOG
Prints "PORT <n>" once listening. Every request is appended to LOG as one
JSON line: method, path, headers (in order) and the body in hex.

Paths:
  /reply?status=N&body=TEXT    answers TEXT (default status 200)
  /big                         answers 100 MB of "[" (no JSON ever ends)
  /silent                      accepts and says nothing for 60 s
  /file/N[.ext]                N bytes with Content-Length
  /unsized/N                   N bytes without a length, then closes
  /short/N/M                   announces N bytes, sends M, closes
  /long/N/M                    announces N bytes, sends M
  /slow/N                      N bytes with a length, 4 KB every 20 ms
  /stall/N/M                   announces N bytes, sends M, then nothing for 60 s
  /status/N                    status N with a short body
  /redirect?to=URL             302 to URL
"""
import json
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

CERT, KEY, LOG = sys.argv[1:4]
log_lock = threading.Lock()


def payload(n):
    block = bytes(range(256)) * 64
    out = bytearray()
    while len(out) < n:
        out += block
    return bytes(out[:n])


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, body):
        entry = {"method": self.command, "path": self.path,
                 "headers": [[k, v] for k, v in self.headers.items()], "body": body.hex()}
        with log_lock, open(LOG, "a") as f:
            f.write(json.dumps(entry) + "\n")

    def send(self, status, body, length=None, extra=()):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        self.record(body)
        self.answer()

    def do_GET(self):
        self.record(b"")
        self.answer()

    def answer(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        parts = [p for p in url.path.split("/") if p]
        name = parts[0] if parts else ""
        nums = [int(p.split(".")[0]) for p in parts[1:] if p.split(".")[0].isdigit()]
        try:
            if name == "reply":
                self.send(int(query.get("status", ["200"])[0]), query.get("body", [""])[0].encode())
            elif name == "big":
                self.send_response(200)
                self.send_header("Content-Length", str(100 * 1024 * 1024))
                self.end_headers()
                chunk = b"[" * 65536
                for _ in range(1600):
                    self.wfile.write(chunk)
            elif name == "silent":
                time.sleep(60)
            elif name == "file":
                self.send(200, payload(nums[0]))
            elif name == "unsized":
                self.send_response(200)
                self.send_header("Connection", "close")
                self.end_headers()
                self.wfile.write(payload(nums[0]))
                self.close_connection = True
            elif name == "short":
                self.send(200, payload(nums[1]), length=nums[0])
                self.close_connection = True
            elif name == "long":
                self.send(200, payload(nums[1]), length=nums[0])
                self.close_connection = True
            elif name == "stall":
                self.send(200, payload(nums[1]), length=nums[0])
                self.wfile.flush()
                time.sleep(60)
                self.close_connection = True
            elif name == "slow":
                self.send_response(200)
                self.send_header("Content-Length", str(nums[0]))
                self.end_headers()
                data = payload(nums[0])
                for i in range(0, len(data), 4096):
                    self.wfile.write(data[i:i + 4096])
                    self.wfile.flush()
                    time.sleep(0.02)
            elif name == "status":
                self.send(nums[0], b"no such file")
            elif name == "redirect":
                self.send(302, b"", extra=[("Location", query["to"][0])])
            else:
                self.send(404, b"unknown path")
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            self.close_connection = True


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(CERT, KEY)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT", server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
