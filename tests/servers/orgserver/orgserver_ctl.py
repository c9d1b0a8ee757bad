#!/usr/bin/env python3
"""Starts and stops the scripted organisation server for a ctest fixture.

  orgserver_ctl.py start --dir DIR --scenario FILE [--name NAME]
      launches orgserver.py in the background on 127.0.0.1 with ports chosen
      by the system, waits until it listens and leaves DIR/NAME.port holding
      {"xmpp": port, "control": port, "pid": pid, "domain": ...}; the
      transcript goes to DIR/NAME.transcript.jsonl and its output to DIR/NAME.log.
  orgserver_ctl.py stop --dir DIR [--name NAME]
      asks the server to shut down over its control channel (then ends the
      process by its id if it does not) and removes the port file.
"""

import argparse
import json
import os
import signal
import socket
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def paths(directory, name):
    base = os.path.join(directory, name)
    return base + ".port", base + ".transcript.jsonl", base + ".log"


def alive(pid):
    try:
        os.kill(pid, 0)
    except OSError:
        return False
    try:   # a finished child of ours that nobody reaped still answers kill(0)
        done, _ = os.waitpid(pid, os.WNOHANG)
        return done == 0
    except ChildProcessError:
        return True


def control(port, command, timeout=5.0):
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall((json.dumps(command) + "\n").encode("utf-8"))
        data = b""
        while not data.endswith(b"\n"):
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
    return json.loads(data.decode("utf-8")) if data else {}


def stop(directory, name):
    port_file, _, _ = paths(directory, name)
    try:
        with open(port_file, encoding="utf-8") as f:
            info = json.load(f)
    except (OSError, ValueError):
        return 0
    pid = int(info.get("pid", 0))
    try:
        control(int(info["control"]), {"op": "shutdown"})
    except OSError:
        pass
    deadline = time.monotonic() + 5
    while pid and alive(pid) and time.monotonic() < deadline:
        time.sleep(0.05)
    if pid and alive(pid):
        os.kill(pid, signal.SIGKILL)
    os.remove(port_file)
    return 0


def start(directory, name, scenario):
    os.makedirs(directory, exist_ok=True)
    stop(directory, name)
    port_file, transcript, log = paths(directory, name)
    if os.path.exists(transcript):
        os.remove(transcript)
    with open(log, "w", encoding="utf-8") as out:
        proc = subprocess.Popen([sys.executable, os.path.join(HERE, "orgserver.py"), "--scenario", scenario,
                                 "--port", "0", "--control-port", "0", "--port-file", port_file,
                                 "--transcript", transcript],
                                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                start_new_session=True)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        if os.path.exists(port_file):
            with open(port_file, encoding="utf-8") as f:
                print(f.read())
            proc.returncode = 0   # the server outlives this launcher on purpose
            return 0
        if proc.poll() is not None:
            break
        time.sleep(0.05)
    with open(log, encoding="utf-8") as f:
        sys.stderr.write(f.read())
    if proc.poll() is None:
        proc.kill()
    return 1


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("action", choices=["start", "stop"])
    ap.add_argument("--dir", required=True)
    ap.add_argument("--name", default="orgserver")
    ap.add_argument("--scenario", default=os.path.join(HERE, "scenarios", "default.json"))
    args = ap.parse_args()
    if args.action == "start":
        return start(args.dir, args.name, args.scenario)
    return stop(args.dir, args.name)


if __name__ == "__main__":
    sys.exit(main())
