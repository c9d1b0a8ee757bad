#!/usr/bin/env python3
"""The transfer benchmark's native floor: the same file copied over a TCP
connection on 127.0.0.1 by Linux itself (sendfile on one side, 64 KB reads
written to a file on the other), directly and through the relay on
127.0.0.1:RELAY_PORT (the one the benchmark's relayed copies and transfer went
through), each the median of three runs in ms.

  native_copy.py SOURCE TARGET RELAY_PORT
                                 prints "direct_native_copy_time: X ms" and
                                 "relay_native_copy_time: X ms"
Only the Python standard library is used."""

import os
import socket
import statistics
import sys
import threading
import time

BLOCK = 65536


def receive(side, target):
    with open(target, "wb") as out:
        while True:
            data = side.recv(BLOCK)
            if not data:
                break
            out.write(data)


def copy(source, target, relay_port=None):
    """ms from the first connection to the whole file written at target."""
    start = time.perf_counter()
    if relay_port is None:
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        sender = socket.create_connection(listener.getsockname())
        receiver, _ = listener.accept()
        listener.close()
    else:
        sender = socket.create_connection(("127.0.0.1", relay_port))
        sender.sendall(b"me@example.com@@native*2&0%S")
        receiver = socket.create_connection(("127.0.0.1", relay_port))
        receiver.sendall(b"you@example.com@@native*2&0%R")
        assert sender.recv(1) == b"S" and receiver.recv(1) == b"S"
    reader = threading.Thread(target=receive, args=(receiver, target))
    reader.start()
    with open(source, "rb") as f:
        sender.sendfile(f)
    sender.shutdown(socket.SHUT_WR)
    reader.join()
    elapsed = (time.perf_counter() - start) * 1000.0
    sender.close()
    receiver.close()
    return elapsed


def main():
    source, target, relay_port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    for kind, port in (("direct", None), ("relay", relay_port)):
        runs = [copy(source, target, port) for _ in range(3)]
        if os.path.getsize(target) != os.path.getsize(source):
            print("%s native copy differs in size" % kind, file=sys.stderr)
            return 1
        print("%s_native_copy_time: %.2f ms" % (kind, statistics.median(runs)), flush=True)
    os.remove(target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
