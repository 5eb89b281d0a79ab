#!/usr/bin/python3
"""Stub UDP services on ADDRESS that answer only a well-formed request of their
protocol and ignore anything else (an empty datagram included), as the real
ones do: echo (7), DNS (53), NTP (123), NetBIOS name service (137), SNMP (161),
SSDP (1900) and mDNS (5353). Prints "ready" once every port is bound.
Usage: udp-services.py ADDRESS"""
import select
import struct
import sys
import socket


def dns_answer(data):
    # A header with one question, answered with the same id and no records.
    if len(data) < 17 or struct.unpack("!H", data[4:6])[0] < 1:
        return None
    return data[:2] + b"\x81\x80" + data[4:6] + b"\x00\x00\x00\x00\x00\x00" + data[12:]


def ntp_answer(data):
    if len(data) != 48 or data[0] & 0x07 != 3:  # mode 3: client
        return None
    return bytes([0x24]) + b"\x01" + bytes(46)  # mode 4: server, stratum 1


def netbios_answer(data):
    if len(data) < 50 or data[12] != 0x20 or data[46:48] != b"\x00\x21":
        return None
    return data[:2] + b"\x84\x00\x00\x00\x00\x01\x00\x00\x00\x00" + data[12:50] + b"\x00" * 10


def snmp_answer(data):
    if len(data) < 10 or data[0] != 0x30 or b"public" not in data:
        return None
    return b"\x30\x10\x02\x01\x00\x04\x06public\xa2\x03\x02\x01\x00"


def ssdp_answer(data):
    if not data.startswith(b"M-SEARCH * HTTP/1.1\r\n"):
        return None
    return b"HTTP/1.1 200 OK\r\nST: upnp:rootdevice\r\nUSN: uuid:larkspan-test\r\n\r\n"


SERVICES = {
    7: lambda data: data or None,
    53: dns_answer,
    123: ntp_answer,
    137: netbios_answer,
    161: snmp_answer,
    1900: ssdp_answer,
    5353: dns_answer,
}

address = sys.argv[1]
sockets = {}
for port, answer in SERVICES.items():
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind((address, port))
    sockets[sock] = answer
print("ready", flush=True)
while True:
    readable, _, _ = select.select(list(sockets), [], [])
    for sock in readable:
        data, peer = sock.recvfrom(65535)
        reply = sockets[sock](data)
        if reply:
            sock.sendto(reply, peer)
