#!/usr/bin/env python3
"""A loopback HTTP server for the URL object's tests.

Binds 127.0.0.1 on a port the system chooses, prints that port on one line,
and serves until it is sent SIGTERM:
  /ok            200 with a short page
  /missing       404
  /empty         200 with no body
  /slow          200 after three seconds
  /to-ok         302 to /ok
  /to-ftp        302 to an ftp: URL
  /big           200 with a body of 3 MiB
"""
import http.server
import signal
import sys
import time


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path == "/ok":
            self.send(200, b"<html><title>Fine</title>A page</html>")
        elif self.path == "/empty":
            self.send(200)
        elif self.path == "/slow":
            time.sleep(3)
            self.send(200, b"late")
        elif self.path == "/to-ok":
            self.send(302, headers=[("Location", "/ok")])
        elif self.path == "/to-ftp":
            self.send(302, headers=[("Location", "ftp://127.0.0.1/file")])
        elif self.path == "/big":
            self.send(200, b"x" * (3 << 20))
        else:
            self.send(404, b"<TITLE>Not Found</TITLE>")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
