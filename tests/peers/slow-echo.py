#!/usr/bin/python3
"""Answers ICMP echo requests to any 127.0.0.0/8 address DELAY milliseconds
late, from the address that was pinged, as a host across a slow link would.
Meant for a private network namespace whose kernel answers no echo itself
(net.ipv4.icmp_echo_ignore_all=1). Usage: slow-echo.py DELAY"""
import heapq
import select
import socket
import struct
import sys
import time


def checksum(data):
    if len(data) % 2:
        data += b"\0"
    total = sum(struct.unpack("!%dH" % (len(data) // 2), data))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return ~total & 0xFFFF


delay = int(sys.argv[1]) / 1000.0
listener = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_ICMP)
sender = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_RAW)  # we write the IP header
pending = []  # (due, sequence number of arrival, packet, destination)
arrivals = 0
print("ready", flush=True)
while True:
    timeout = max(0.0, pending[0][0] - time.monotonic()) if pending else None
    readable, _, _ = select.select([listener], [], [], timeout)
    now = time.monotonic()
    while pending and pending[0][0] <= now:
        _, _, packet, destination = heapq.heappop(pending)
        sender.sendto(packet, (destination, 0))
    if not readable:
        continue
    data = listener.recv(65535)
    header = (data[0] & 0x0F) * 4
    icmp = data[header:]
    if len(icmp) < 8 or icmp[0] != 8:  # echo requests only
        continue
    source, target = data[12:16], data[16:20]
    reply = b"\0\0\0\0" + icmp[4:]
    reply = reply[:2] + struct.pack("!H", checksum(reply)) + reply[4:]
    ip = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(reply), 0, 0, 64, socket.IPPROTO_ICMP, 0, target, source)
    arrivals += 1
    heapq.heappush(pending, (now + delay, arrivals, ip + reply, socket.inet_ntoa(source)))
