#!/usr/bin/env python3
"""Self-check of the relay stand-in (relay_server.py): started as scripts/run.sh
starts it, spoken to over 127.0.0.1 as the client's relay channel speaks."""

import os
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import relay_server  # noqa: E402

WAIT = 10.0  # seconds a check waits for an answer before it fails


def connect(port):
    side = socket.create_connection(("127.0.0.1", port), timeout=WAIT)
    side.settimeout(WAIT)
    return side


def receive_all(side):
    data = b""
    while True:
        chunk = side.recv(65536)
        if not chunk:
            return data
        data += chunk


class ParseLineTest(unittest.TestCase):
    def test_lines(self):
        cases = [
            (b"alice@vantri.test@@T1*2&100%S", (b"T1", "S")),
            (b"bob@vantri.test@@T1*2&100%R", (b"T1", "R")),
            (b"bob@vantri.test@@a*b*2&0%R", (b"a", "R")),
            (b"bob@vantri.test@@T1*2&100%X", None),   # no role
            (b"bob@vantri.test@@T1*2&100S", None),    # no "%"
            (b"bob@vantri.testT1*2&100%S", None),     # no "@@"
            (b"@@T1*2&100%S", None),                  # no jid
            (b"bob@vantri.test@@*2&100%S", None),     # no transfer id
            (b"bob@vantri.test@@T1&100%S", None),     # no "*"
            (b"%S", None),
        ]
        for line, expected in cases:
            with self.subTest(line=line):
                self.assertEqual(relay_server.parse_line(line), expected)


class RelayTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="relay-check-")
        script = os.path.join(HERE, "relay_server.py")
        subprocess.run([sys.executable, script, "start", "--dir", cls.folder], check=True, timeout=60)
        with open(relay_server.port_file_of(cls.folder), encoding="utf-8") as f:
            import json
            cls.port = json.load(f)["relay"]
        cls.script = script

    @classmethod
    def tearDownClass(cls):
        subprocess.run([sys.executable, cls.script, "stop", "--dir", cls.folder], check=True, timeout=60)
        self_check = os.path.exists(relay_server.port_file_of(cls.folder))
        assert not self_check, "the port file stays after stop"

    def pair(self, transfer, receiver_first=False):
        lines = [(b"alice@vantri.test@@%s*2&5%%S" % transfer), (b"bob@vantri.test@@%s*2&5%%R" % transfer)]
        order = [1, 0] if receiver_first else [0, 1]
        sides = [None, None]
        for i in order:
            sides[i] = connect(self.port)
            sides[i].sendall(lines[i])
        for side in sides:
            self.assertEqual(side.recv(1), b"S")
        return sides

    def test_bytes_pass_both_ways_whichever_side_comes_first(self):
        for receiver_first in (False, True):
            with self.subTest(receiver_first=receiver_first):
                sender, receiver = self.pair(b"both-%d" % receiver_first, receiver_first)
                payload = os.urandom(300000)
                threading.Thread(target=lambda: (sender.sendall(payload), sender.shutdown(socket.SHUT_WR)),
                                 daemon=True).start()
                self.assertEqual(receive_all(receiver), payload)
                receiver.sendall(b"done")
                receiver.shutdown(socket.SHUT_WR)
                self.assertEqual(receive_all(sender), b"done")
                sender.close()
                receiver.close()

    def test_transfers_at_once_keep_their_own_bytes(self):
        pairs = [self.pair(b"many-%d" % i) for i in range(5)]
        for i, (sender, _) in enumerate(pairs):
            sender.sendall(b"file %d" % i)
            sender.shutdown(socket.SHUT_WR)
        for i, (sender, receiver) in enumerate(pairs):
            self.assertEqual(receive_all(receiver), b"file %d" % i)
            receiver.close()
            sender.close()

    def test_wrong_lines_are_closed_unanswered(self):
        for line in (b"no request here%X", b"alice@vantri.test@@*2&5%S"):
            with self.subTest(line=line):
                side = connect(self.port)
                side.sendall(line)
                self.assertEqual(receive_all(side), b"")
                side.close()

    def test_a_second_sender_of_a_waiting_transfer_is_closed(self):
        # In this process, to see when the first sender waits.
        relay = relay_server.Relay(0)
        threading.Thread(target=relay.serve_forever, daemon=True).start()
        first = connect(relay.port)
        first.sendall(b"alice@vantri.test@@dup*2&5%S")
        waits = threading.Event()
        while not waits.is_set():
            with relay.lock:
                if (b"dup", "S") in relay.waiting:
                    waits.set()
            waits.wait(0.01)
        second = connect(relay.port)
        second.sendall(b"alice@vantri.test@@dup*2&5%S")
        self.assertEqual(receive_all(second), b"")
        second.close()
        receiver = connect(relay.port)
        receiver.sendall(b"bob@vantri.test@@dup*2&5%R")
        self.assertEqual(first.recv(1), b"S")
        self.assertEqual(receiver.recv(1), b"S")
        first.close()
        self.assertEqual(receive_all(receiver), b"")
        receiver.close()
        relay.listener.close()

    def test_start_fails_on_a_taken_port(self):
        folder = tempfile.mkdtemp(prefix="relay-taken-")
        result = subprocess.run([sys.executable, self.script, "start", "--dir", folder, "--port", str(self.port)],
                                timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertFalse(os.path.exists(relay_server.port_file_of(folder)))


if __name__ == "__main__":
    unittest.main()
