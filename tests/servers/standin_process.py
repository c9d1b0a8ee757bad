"""The background process of a stand-in server (tests/servers/webmail,
tests/servers/relay): started detached, known by a port file
{"<kind>": port, "pid": pid} that it writes once it listens, and ended by
the process id in that file. Only the Python standard library is used."""

import json
import os
import signal
import subprocess
import time


def write_port_file(port_file, kind, port):
    """Writes {kind: port, "pid": this process} to port_file in one step."""
    tmp = port_file + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump({kind: port, "pid": os.getpid()}, f)
    os.replace(tmp, port_file)


def stop(port_file):
    """Ends the server of port_file (by its process id) and removes the file."""
    if not os.path.exists(port_file):
        return 0
    with open(port_file, encoding="utf-8") as f:
        pid = int(json.load(f).get("pid", 0))
    os.remove(port_file)
    try:
        os.kill(pid, signal.SIGTERM)
        for _ in range(100):
            os.kill(pid, 0)      # raises once it has gone
            time.sleep(0.05)
        os.kill(pid, signal.SIGKILL)
    except OSError:
        pass
    return 0


def start(command, port_file, log_path):
    """Runs command (which writes port_file once it listens) in the background,
    its output in log_path; 0 once the port file is there, 1 when the server
    ended or did not listen within 20 s."""
    stop(port_file)
    with open(log_path, "w", encoding="utf-8") as out:
        proc = subprocess.Popen(command,
                                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                start_new_session=True)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline and proc.poll() is None:
        if os.path.exists(port_file):
            proc.returncode = 0   # the server outlives this launcher on purpose
            return 0
        time.sleep(0.05)
    if proc.poll() is None:
        proc.kill()
    return 1
