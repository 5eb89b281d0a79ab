#!/usr/bin/python3
"""A device that answers its root description badly, on 127.0.0.1 only.

Prints the port it listens on, then serves until stdin closes:
  /huge.xml    10 MB of an endless, never-closed description
  /broken.xml  a description cut in the middle of a tag
"""
import http.server
import sys
import threading

HUGE = b'<?xml version="1.0"?><root xmlns="urn:schemas-upnp-org:device-1-0"><device>' + \
    b'<serviceList><service>' * 400000
BROKEN = b'<?xml version="1.0"?><root><device><deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1' \
    b'</deviceType><serviceList><service><serviceType>urn:schemas-upnp-org:service:WANIPConnection:1</serv'


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = {"/huge.xml": HUGE, "/broken.xml": BROKEN}.get(self.path)
        if body is None:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
sys.stdin.read()
server.shutdown()
