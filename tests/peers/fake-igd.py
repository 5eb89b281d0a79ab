#!/usr/bin/python3
"""A scripted Internet gateway device that lies, stalls or streams.

Answers SSDP searches (multicast group 239.255.255.250:1900, joined on the
address given as the first argument) and serves its description and SOAP
control on port 5000 of every address. What it does is the case named in the
file UPNP_CASE_FILE, read at every request: a JSON object {"case": NAME,
"victim": "http://host:port"}. Every SSDP search and HTTP request is appended to
UPNP_REQUEST_LOG, one line each. Prints "ready" once it listens; runs until
killed. Meant for a private network namespace only.

Cases: good, silent, endless-description, huge-description, drip-description,
drip-soap, endless-soap, soap-404, fault-0, spaces, location-elsewhere,
control-elsewhere, dotdot, many (100,000 mappings).
"""
import http.server
import json
import os
import socket
import struct
import sys
import threading
import time

ADDRESS = sys.argv[1]
PORT = 5000
SERVICE = "urn:schemas-upnp-org:service:WANIPConnection:1"
CASE_FILE = os.environ["UPNP_CASE_FILE"]
LOG_FILE = os.environ["UPNP_REQUEST_LOG"]
LOG_LOCK = threading.Lock()
DRIP_SECONDS = 120  # a drip outlasts any deadline the tests use


def current():
    try:
        with open(CASE_FILE) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {"case": "good"}


def log(line):
    with LOG_LOCK, open(LOG_FILE, "a") as f:
        f.write(line + "\n")


def description(control):
    return ('<?xml version="1.0"?><root xmlns="urn:schemas-upnp-org:device-1-0">'
            '<specVersion><major>1</major><minor>0</minor></specVersion><device>'
            '<deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType>'
            '<friendlyName>Scripted gateway</friendlyName><deviceList><device>'
            '<deviceType>urn:schemas-upnp-org:device:WANDevice:1</deviceType><deviceList><device>'
            '<deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1</deviceType><serviceList><service>'
            '<serviceType>%s</serviceType><serviceId>urn:upnp-org:serviceId:WANIPConn1</serviceId>'
            '<controlURL>%s</controlURL><eventSubURL>/evt</eventSubURL><SCPDURL>/scpd.xml</SCPDURL>'
            '</service></serviceList></device></deviceList></device></deviceList></device></root>'
            % (SERVICE, control)).encode()


def envelope(inner):
    return ('<?xml version="1.0"?><s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/" '
            's:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"><s:Body>%s</s:Body></s:Envelope>'
            % inner).encode()


def response(action, values=""):
    return envelope('<u:%sResponse xmlns:u="%s">%s</u:%sResponse>' % (action, SERVICE, values, action))


def fault(code, text):
    return envelope('<s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring><detail>'
                    '<UPnPError xmlns="urn:schemas-upnp-org:control-1-0"><errorCode>%d</errorCode>'
                    '<errorDescription>%s</errorDescription></UPnPError></detail></s:Fault>' % (code, text))


def entry(index, count):
    if index >= count:
        return 500, fault(713, "SpecifiedArrayIndexInvalid")
    text = "gui &lt;&amp;&gt; \u00e9" if index == 0 else "entry %d" % index
    values = ("<NewRemoteHost></NewRemoteHost><NewExternalPort>%d</NewExternalPort><NewProtocol>TCP</NewProtocol>"
              "<NewInternalPort>%d</NewInternalPort><NewInternalClient>10.77.0.2</NewInternalClient>"
              "<NewEnabled>1</NewEnabled><NewPortMappingDescription>%s</NewPortMappingDescription>"
              "<NewLeaseDuration>0</NewLeaseDuration>" % (10000 + index % 50000, 10000 + index % 50000, text))
    return 200, response("GetGenericPortMappingEntry", values)


class Handler(http.server.BaseHTTPRequestHandler):
    def send(self, status, body, length=True, content_type="text/xml"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        if length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def endless(self, chunk):
        self.send_response(200)
        self.send_header("Content-Type", "text/xml")
        self.end_headers()
        try:
            while True:
                self.wfile.write(chunk)
        except OSError:
            pass

    def drip(self, body):
        self.send_response(200)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            for i in range(DRIP_SECONDS):
                self.wfile.write(body[i:i + 1])
                self.wfile.flush()
                time.sleep(1)
        except OSError:
            pass

    def do_GET(self):
        case = current()
        name = case["case"]
        log("GET %s" % self.path)
        control = {"control-elsewhere": case.get("victim", "") + "/ctl",
                   "dotdot": "/ctl/../../../evil/%2e%2e/ctl"}.get(name, "/ctl")
        if name == "endless-description":
            self.endless(b"<serviceList><service>" * 1000)
        elif name == "huge-description":
            self.send_response(200)
            self.send_header("Content-Length", str(100 * 1024 * 1024))
            self.end_headers()
            try:
                self.wfile.write(b" " * 65536)
            except OSError:
                pass
        elif name == "drip-description":
            self.drip(description(control))
        else:
            self.send(200, description(control))

    def do_POST(self):
        case = current()
        name = case["case"]
        length = min(int(self.headers.get("Content-Length", "0")), 65536)
        body = self.rfile.read(length)
        action = self.headers.get("SOAPAction", "").strip('"').split("#")[-1]
        log("POST %s %s" % (self.path, action))
        if action == "GetExternalIPAddress":
            self.send(200, response(action, "<NewExternalIPAddress>11.77.0.2</NewExternalIPAddress>"))
        elif action == "GetGenericPortMappingEntry":
            tag = b"<NewPortMappingIndex>"
            start = body.find(tag) + len(tag)
            index = int(body[start:body.find(b"<", start)] or b"0")
            self.send(*entry(index, 100000 if name == "many" else 1))
        elif name == "drip-soap":
            self.drip(response(action))
        elif name == "endless-soap":
            self.endless(b"<x>" * 4096)
        elif name == "soap-404":
            self.send(404, b"<html><body>Not Found</body></html>", content_type="text/html")
        elif name == "fault-0":
            self.send(500, fault(0, "Success"))
        elif name == "spaces":
            self.send(200, b" " * 512)
        else:
            self.send(200, response(action))

    def log_message(self, *args):
        pass


def ssdp():
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM, socket.IPPROTO_UDP)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("", 1900))
    group = struct.pack("4s4s", socket.inet_aton("239.255.255.250"), socket.inet_aton(ADDRESS))
    sock.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, group)
    while True:
        data, sender = sock.recvfrom(8192)
        if not data.startswith(b"M-SEARCH"):
            continue
        case = current()
        log("SSDP %s" % sender[0])
        if case["case"] == "silent":
            continue
        location = "http://%s:%d/desc.xml" % (ADDRESS, PORT)
        if case["case"] == "location-elsewhere":
            location = case.get("victim", "") + "/desc.xml"
        target = "urn:schemas-upnp-org:device:InternetGatewayDevice:1"
        for line in data.split(b"\r\n"):
            if line.lower().startswith(b"st:"):
                target = line[3:].strip().decode(errors="replace")
        answer = ("HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\nST: %s\r\nUSN: uuid:scripted::%s\r\n"
                  "EXT:\r\nSERVER: Scripted/1.0 UPnP/1.0\r\nLOCATION: %s\r\n\r\n" % (target, target, location))
        sock.sendto(answer.encode(), sender)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 64


server = Server(("0.0.0.0", PORT), Handler)
threading.Thread(target=ssdp, daemon=True).start()
print("ready", flush=True)
server.serve_forever()
