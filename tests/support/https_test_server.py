#!/usr/bin/env python3
"""A small HTTPS server for tests, on 127.0.0.1 with a throw-away certificate.

Usage: https_test_server.py DIR ROUTES_JSON

Makes a throw-away certificate authority and a server certificate for 127.0.0.1 in DIR
(DIR/ca.pem is what a client must trust), listens on a free port, and prints
"PORT <number>" on its first line of output, then "GET <path>" for each request. Each request is answered from ROUTES_JSON,
read again for every request so that a test can add routes while the server runs:

  {"/path": {"status": 200,                      # default 200
             "headers": {"Content-Type": "..."},  # sent as given
             "body": "text",                      # sent as UTF-8, or
             "body_latin1": "text",               # sent as Latin-1, or
             "body_size": 2097152,                # that many spaces, or
             "body_gzip_zeros": 67108864,         # that many zero bytes, gzip-compressed
             "announce_length": true,             # send Content-Length (default true)
             "delay": 1.5,                        # wait that many seconds first
             "hang": true,                        # read the request, never answer
             "stall_after": 10}}                  # send the head and that many body bytes, then nothing

Unknown paths get 404. The server runs until it is terminated.

Scripts can import this file and use RunningServer, which starts it as a child process.
"""

import gzip
import http.server
import json
import os
import ssl
import subprocess
import sys
import threading
import time


def make_certificates(directory):
    ca_key, ca_pem = os.path.join(directory, "ca.key"), os.path.join(directory, "ca.pem")
    key, csr, pem = (os.path.join(directory, name) for name in ("server.key", "server.csr", "server.pem"))
    ext = os.path.join(directory, "server.ext")

    def openssl(*args):
        subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", *ec, "-keyout", ca_key, "-out", ca_pem, "-days", "2",
            "-subj", "/CN=QUIB test authority", "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("req", "-new", *ec, "-keyout", key, "-out", csr, "-subj", "/CN=127.0.0.1")
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", csr, "-CA", ca_pem, "-CAkey", ca_key, "-CAcreateserial",
            "-out", pem, "-days", "2", "-extfile", ext)
    return pem, key


class Handler(http.server.BaseHTTPRequestHandler):
    # HTTP/1.0: the connection closes after each answer, so a body may go without a length.
    protocol_version = "HTTP/1.0"
    routes_file = ""
    hang_forever = threading.Event()

    def do_GET(self):
        print(f"GET {self.path}", flush=True)
        with open(self.routes_file, encoding="utf-8") as f:
            routes = json.load(f)
        route = routes.get(self.path.split("?")[0])
        if route is None:
            route = {"status": 404, "headers": {"Content-Type": "text/plain"}, "body": "not found"}
        if route.get("hang"):
            self.hang_forever.wait()
            return
        if route.get("delay"):
            time.sleep(float(route["delay"]))
        if "body_latin1" in route:
            body = route["body_latin1"].encode("latin-1")
        elif "body_size" in route:
            body = b" " * int(route["body_size"])
        elif "body_gzip_zeros" in route:
            body = gzip.compress(bytes(int(route["body_gzip_zeros"])))
        else:
            body = route.get("body", "").encode("utf-8")
        self.send_response(int(route.get("status", 200)))
        for name, value in route.get("headers", {}).items():
            self.send_header(name, value)
        if route.get("announce_length", True):
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if "stall_after" in route:
            self.wfile.write(body[:int(route["stall_after"])])
            self.wfile.flush()
            self.hang_forever.wait()
            return
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass  # the client stopped reading (a size limit), which is what some tests want

    def log_message(self, format, *args):
        pass


class RunningServer:
    """This server as a child process, for test scripts: routes are set with set_routes()."""

    def __init__(self, directory):
        self.directory = directory
        self.routes_file = os.path.join(directory, "routes.json")
        self.ca_file = os.path.join(directory, "ca.pem")
        self.set_routes({})
        self.process = subprocess.Popen([sys.executable, os.path.abspath(__file__), directory, self.routes_file],
                                        stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if not line.startswith("PORT "):
            self.stop()
            raise RuntimeError("the HTTPS test server did not start")
        self.port = int(line.split()[1])
        # Keeps reading the request lines, so that the pipe never fills.
        threading.Thread(target=self.process.stdout.read, daemon=True).start()

    def url(self, path):
        return f"https://127.0.0.1:{self.port}{path}"

    def set_routes(self, routes):
        with open(self.routes_file + ".new", "w", encoding="utf-8") as f:
            json.dump(routes, f)
        os.replace(self.routes_file + ".new", self.routes_file)

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


def main():
    directory, routes_file = sys.argv[1], sys.argv[2]
    cert, key = make_certificates(directory)
    Handler.routes_file = routes_file
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(f"PORT {server.server_address[1]}", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
