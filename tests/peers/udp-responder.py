#!/usr/bin/python3
"""Answers every datagram on ADDRESS:PORT with the bytes of FILE, empty ones
included (socat takes an empty datagram for the end of its input and may
close before answering). Usage: udp-responder.py ADDRESS PORT FILE"""
import socket
import sys

address, port, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
with open(path, "rb") as payload_file:
    payload = payload_file.read()
sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.bind((address, port))
while True:
    _, peer = sock.recvfrom(65535)
    sock.sendto(payload, peer)
