#!/usr/bin/python3
"""Sends datagrams to a UDP server and prints what comes back, as hex, one
line per answer. Usage: udp-sender.py ADDRESS PORT SIZE COUNT SOCKETS
Each of SOCKETS sockets (a source port each) sends COUNT datagrams of SIZE
bytes (byte i is i % 251) and waits up to 2 s for each answer."""
import socket
import sys

address, port, size, count, sockets = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
family = socket.AF_INET6 if ":" in address else socket.AF_INET
payload = bytes(i % 251 for i in range(size))
for _ in range(sockets):
    sock = socket.socket(family, socket.SOCK_DGRAM)
    sock.settimeout(2.0)
    for _ in range(count):
        sock.sendto(payload, (address, port))
        try:
            answer, _ = sock.recvfrom(70000)
            print(len(answer), answer == payload, flush=True)
        except socket.timeout:
            print("timeout", flush=True)
    sock.close()
