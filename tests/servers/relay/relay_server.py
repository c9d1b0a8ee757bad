#!/usr/bin/env python3
"""Stand-in for the organisation's file-transfer relay, for Vantri's demo.

A transfer that cannot go directly between two clients goes through the
relay that the login result names first ("transproxy"). Each side connects
and sends one request line without a terminator:
    <own bare jid>@@<transfer id>*<n>&<file size>%S   (the sender)
    <own bare jid>@@<transfer id>*<n>&<file size>%R   (the receiver)
A sender and a receiver that name the same transfer id are paired: both get
the byte "S", and from then on the bytes pass both ways, each direction
closed when its writer closed, until both sides have closed. A side whose
partner has not come waits for it (at most WAIT_PAIR seconds); a line that
is not of that form, or does not come within WAIT_LINE seconds, closes the
side, and so does a second side of the same role for a transfer that waits. Any number of transfers, one after the other or at once.

Usage:
  relay_server.py serve [--port 7010] [--port-file FILE]
  relay_server.py start --dir DIR [--port 7010]
                                       (background server, DIR/relay.port
                                        holds {"relay": port, "pid": pid})
  relay_server.py stop --dir DIR
Only the Python standard library is used.
"""

import argparse
import os
import socket
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import standin_process  # noqa: E402

WAIT_LINE = 60.0      # seconds a side has to send its request line
WAIT_PAIR = 600.0     # seconds a side waits for its partner
LINE_MAX = 1024       # longest request line taken
CHUNK = 65536


def parse_line(line):
    """(transfer id, role 'S' or 'R') of a request line, or None."""
    if len(line) < 2 or line[-2:-1] != b"%" or line[-1:] not in (b"S", b"R"):
        return None
    at = line.find(b"@@")
    star = line.find(b"*", at + 2) if at >= 0 else -1
    if at <= 0 or star < 0 or star == at + 2:
        return None
    return line[at + 2:star], line[-1:].decode("ascii")


def read_line(side):
    """The request line of side, read up to its "%S" or "%R"; None when the
    side closed, fell silent or sent too much."""
    side.settimeout(WAIT_LINE)
    line = b""
    try:
        while not (len(line) >= 2 and line[-2:-1] == b"%"):
            if len(line) > LINE_MAX:
                return None
            c = side.recv(1)
            if not c:
                return None
            line += c
    except OSError:
        return None
    side.settimeout(None)
    return line


def copy(source, target):
    """Passes bytes from source to target until source closes its sending
    direction, then closes target's receiving direction likewise."""
    try:
        while True:
            data = source.recv(CHUNK)
            if not data:
                break
            target.sendall(data)
    except OSError:
        pass
    try:
        target.shutdown(socket.SHUT_WR)
    except OSError:
        pass


class Relay:
    def __init__(self, port=0):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", port))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]
        self.lock = threading.Lock()
        self.waiting = {}   # (transfer id, role) -> (side, event, partner holder)

    def serve_forever(self):
        while True:
            try:
                side, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self.serve_side, args=(side,), daemon=True).start()

    def serve_side(self, side):
        try:
            self.pair_and_pass(side)
        finally:
            side.close()

    def pair_and_pass(self, side):
        line = read_line(side)
        request = parse_line(line) if line is not None else None
        if request is None:
            return
        transfer, role = request
        other = (transfer, "R" if role == "S" else "S")
        with self.lock:
            if (transfer, role) in self.waiting:
                return   # that side of the transfer is taken already
            partner = self.waiting.pop(other, None)
            if partner is None:
                # The first of the pair waits, its socket open, for the other;
                # the second one does the passing and closes both.
                mine = {"side": side, "done": threading.Event()}
                self.waiting[(transfer, role)] = mine
        if partner is None:
            if not mine["done"].wait(WAIT_PAIR):
                with self.lock:
                    if self.waiting.get((transfer, role)) is mine:
                        del self.waiting[(transfer, role)]
                        return
                mine["done"].wait()
            return
        try:
            sender, receiver = (side, partner["side"]) if role == "S" else (partner["side"], side)
            print("paired transfer %s" % transfer.decode("latin-1"), file=sys.stderr, flush=True)
            for s in (sender, receiver):
                try:
                    s.sendall(b"S")
                except OSError:
                    pass
            back = threading.Thread(target=copy, args=(receiver, sender), daemon=True)
            back.start()
            copy(sender, receiver)
            back.join()
        finally:
            partner["done"].set()   # its thread closes the partner's socket


def serve(port, port_file):
    relay = Relay(port)
    if port_file:
        standin_process.write_port_file(port_file, "relay", relay.port)
    relay.serve_forever()
    return 0


def port_file_of(directory):
    return os.path.join(directory, "relay.port")


def stop(directory):
    """Ends the server of directory and removes its port file."""
    return standin_process.stop(port_file_of(directory))


def start(directory, port):
    """Starts a background server; 0 once it listens, 1 when it could not
    (the port taken, say: relay.log in directory says why)."""
    os.makedirs(directory, exist_ok=True)
    port_file = port_file_of(directory)
    command = [sys.executable, os.path.abspath(__file__), "serve", "--port", str(port), "--port-file", port_file]
    return standin_process.start(command, port_file, os.path.join(directory, "relay.log"))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("action", choices=["serve", "start", "stop"])
    ap.add_argument("--dir")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--port-file")
    args = ap.parse_args()
    if args.action == "serve":
        return serve(args.port, args.port_file)
    if not args.dir:
        ap.error("--dir is required")
    return start(args.dir, args.port) if args.action == "start" else stop(args.dir)


if __name__ == "__main__":
    sys.exit(main())
