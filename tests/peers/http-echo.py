#!/usr/bin/python3
"""HTTP echo peer for the HTTP tool's tests, on loopback only.

Answers every request with 200 and a body that is the request exactly as it
arrived: request line, header lines and body. "/slow" waits (up to 30 s)
before answering, for the cancel and timeout cases. "/announce" promises a
4 GB body, sends 10 bytes, waits a second and closes. The hostile ones:
"/endless" streams a body without end (until the client goes, at most 60 s);
"/gzip-bomb" sends 250 KB of gzip that inflates to 256 MB. Prints the port it
listens on, then serves until killed.
"""
import gzip
import io
import socket
import sys
import threading
import time

MAX_REQUEST = 16 * 1024 * 1024
_bomb = None


def gzip_bomb():
    global _bomb
    if _bomb is None:
        out = io.BytesIO()
        with gzip.GzipFile(fileobj=out, mode="wb", compresslevel=9) as packer:
            block = bytes(1024 * 1024)
            for _ in range(256):
                packer.write(block)
        _bomb = out.getvalue()
    return _bomb


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(65536)
        if not chunk:
            return None
        data += chunk
        if len(data) > MAX_REQUEST:
            return None
    head, _, rest = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(rest) < length:
        chunk = conn.recv(65536)
        if not chunk:
            break
        rest += chunk
    return head + b"\r\n\r\n" + rest


def serve(conn):
    with conn:
        while True:
            request = read_request(conn)
            if request is None:
                return
            path = request.split(b" ", 2)[1]
            if path.startswith(b"/announce"):
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 4294967296\r\n\r\n0123456789")
                time.sleep(1)
                return
            if path.startswith(b"/endless"):
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n")
                block = b"e" * (256 * 1024)
                deadline = time.monotonic() + 60
                try:
                    while time.monotonic() < deadline:
                        conn.sendall(block)
                except OSError:
                    pass
                return
            if path.startswith(b"/gzip-bomb"):
                bomb = gzip_bomb()
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                             + b"Content-Encoding: gzip\r\nContent-Length: " + str(len(bomb)).encode()
                             + b"\r\n\r\n" + bomb)
                continue
            if request.split(b" ", 2)[1].startswith(b"/slow"):
                for _ in range(600):
                    time.sleep(0.05)
            status = b"200 OK"
            if request.startswith(b"HEAD "):
                body = b""
            else:
                body = request
            conn.sendall(b"HTTP/1.1 " + status + b"\r\nContent-Type: application/octet-stream\r\n"
                         + b"Content-Length: " + str(len(request)).encode() + b"\r\n\r\n" + body)


def main():
    host = sys.argv[1] if len(sys.argv) > 1 else "127.0.0.1"
    server = socket.socket(socket.AF_INET6 if ":" in host else socket.AF_INET)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind((host, 0))
    server.listen(64)
    print(server.getsockname()[1], flush=True)
    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    main()
