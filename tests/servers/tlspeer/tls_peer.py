#!/usr/bin/env python3
"""TLS peer for the transport tests: a TLS server on 127.0.0.1 with a
self-signed certificate for "localhost" made at start, plus a plain control
port from which a test fetches what the server decrypted on one connection.

Started by the Windows test program (through Wine's "start /unix") with
    tls_peer.py --dir DIR
It writes DIR/cert.pem and then DIR/tlspeer.json = {"tls": port, "control":
port, "cert": path}. Control protocol, one line per request:
    GET <client port>\n -> 8-byte little-endian length, then the plain bytes
                           received on the TLS connection from that client
                           port once it has ended (length 2**64-1 when the
                           handshake failed or nothing came within 30 s)
    QUIT\n              -> the server exits
The server also exits after 120 s without any connection, and removes DIR
when it exits.
Standard library only, plus the openssl command for the certificate.
"""
import argparse
import json
import os
import socket
import ssl
import struct
import subprocess
import sys
import shutil
import threading
import time

IDLE_LIMIT = 120.0
RESULT_WAIT = 30.0
FAILED = (1 << 64) - 1


class Peer:
    def __init__(self, folder):
        self.folder = folder
        self.results = {}  # client port -> bytes or None (failed)
        self.cond = threading.Condition()
        self.last_activity = time.monotonic()
        self.quit = False

    def make_certificate(self):
        cert = os.path.join(self.folder, "cert.pem")
        key = os.path.join(self.folder, "key.pem")
        subprocess.run(
            ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
             "-days", "2", "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost",
             "-addext", "extendedKeyUsage=serverAuth"],
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return cert, key

    def serve_tls_client(self, context, conn, port):
        data = bytearray()
        ok = True
        try:
            conn.settimeout(60)
            tls = context.wrap_socket(conn, server_side=True)
            while True:
                chunk = tls.recv(65536)
                if not chunk:
                    break
                data += chunk
        except (ssl.SSLError, OSError):
            ok = len(data) > 0
        finally:
            conn.close()
        with self.cond:
            self.results[port] = bytes(data) if ok else None
            self.cond.notify_all()

    def tls_loop(self, listener, context):
        while not self.quit:
            try:
                conn, address = listener.accept()
            except socket.timeout:
                continue
            self.last_activity = time.monotonic()
            threading.Thread(target=self.serve_tls_client, args=(context, conn, address[1]), daemon=True).start()

    def control_client(self, conn):
        with conn:
            line = b""
            while not line.endswith(b"\n"):
                chunk = conn.recv(256)
                if not chunk:
                    return
                line += chunk
            words = line.decode("ascii", "replace").split()
            if words[:1] == ["QUIT"]:
                self.quit = True
                return
            if len(words) == 2 and words[0] == "GET" and words[1].isdigit():
                port = int(words[1])
                with self.cond:
                    self.cond.wait_for(lambda: port in self.results, timeout=RESULT_WAIT)
                    data = self.results.pop(port, None)
                if data is None:
                    conn.sendall(struct.pack("<Q", FAILED))
                else:
                    conn.sendall(struct.pack("<Q", len(data)) + data)

    def control_loop(self, listener):
        while not self.quit:
            try:
                conn, _ = listener.accept()
            except socket.timeout:
                if time.monotonic() - self.last_activity > IDLE_LIMIT:
                    self.quit = True
                continue
            self.last_activity = time.monotonic()
            threading.Thread(target=self.control_client, args=(conn,), daemon=True).start()

    def run(self):
        os.makedirs(self.folder, exist_ok=True)
        cert, key = self.make_certificate()
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        listeners = []
        for _ in range(2):
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.bind(("127.0.0.1", 0))
            s.listen(8)
            s.settimeout(0.5)
            listeners.append(s)
        info = {"tls": listeners[0].getsockname()[1], "control": listeners[1].getsockname()[1], "cert": cert}
        temporary = os.path.join(self.folder, "tlspeer.json.tmp")
        with open(temporary, "w") as f:
            json.dump(info, f)
        os.replace(temporary, os.path.join(self.folder, "tlspeer.json"))
        threading.Thread(target=self.tls_loop, args=(listeners[0], context), daemon=True).start()
        try:
            self.control_loop(listeners[1])
        finally:
            for s in listeners:
                s.close()
            shutil.rmtree(self.folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", required=True)
    args = parser.parse_args()
    Peer(args.dir).run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
