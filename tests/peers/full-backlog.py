#!/usr/bin/python3
"""Listens on ADDRESS with a backlog that is already full and never accepts,
so a further connect attempt hangs. Prints the port, then sleeps until killed.
Usage: full-backlog.py ADDRESS"""
import socket
import sys
import time

address = sys.argv[1]
family = socket.AF_INET6 if ":" in address else socket.AF_INET
listener = socket.socket(family, socket.SOCK_STREAM)
listener.bind((address, 0))
listener.listen(0)
port = listener.getsockname()[1]
fillers = []
for _ in range(4):
    filler = socket.socket(family, socket.SOCK_STREAM)
    filler.setblocking(False)
    try:
        filler.connect((address, port))
    except BlockingIOError:
        pass
    fillers.append(filler)
time.sleep(0.3)
print(port, flush=True)
while True:
    time.sleep(60)
