#!/usr/bin/env python3
"""Stand-in for the organisation's webmail HTTP server, for Vantri's tests.

It answers the three queries the client makes, below any path prefix:
  .../mailmain?type=getmd5sid1&username=NODE&domain=DOMAIN
      the session number ("sno") of the user as plain text, or "nouser";
  .../mailmain?type=as&username=..&domain=..&md5sid=KEY&apptype=mail_getnewmail&mbtype=new
  .../mailmain?type=as&username=..&domain=..&md5sid=KEY&apptype=mail_getfolderlist
      JSON; KEY must be MD5hex(sno + MD5hex(password)) (password in GBK), else
      "ret_code" is 2.
Query values are decoded as GBK after percent-decoding, as the client sends
GBK text.

Every account of USERS below has a key mode and an answer mode; most make the
server answer wrongly on purpose: "nouser" in capitals, over-long, empty or cut
key replies, HTTP error statuses, dropped connections, slow or stalled replies,
broken, truncated or wrongly typed JSON, a missing or absurd Content-Length
("counter" and "recount" gain a new mail at every query). Tests choose the behaviour by
logging in as that account.

With --directory FILE (a directory.json of tests/servers/prosody) the
accounts of that directory are served too, each answering rightly with its
own password (in place of a test account of the same node), so that the
demo clients of scripts/run.sh see new mails and folders: alice 3, bob 12
(two digits), everyone else 1.

Test helpers (never used by the client):
  /_expect?user=ID   the key the client must compute for account ID (hashlib)
  /_seen?user=ID     JSON list of the raw request paths seen for account ID
                     (&clear=1 empties it)

Usage:
  webmail_server.py serve [--port 0] [--port-file FILE] [--directory FILE]
  webmail_server.py start --dir DIR [--directory FILE]
                                       (background server, DIR/webmail.port
                                        holds {"http": port, "pid": pid})
  webmail_server.py stop --dir DIR
Only the Python standard library is used.
"""

import argparse
import hashlib
import json
import os
import socket
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import standin_process  # noqa: E402

DOMAIN = "vantri.test"
DELAY = 2.0  # seconds of the slow and stalled answers

FOLDERS = [
    {"foldername": "INBOX", "folderdesc": "收件箱", "totalmsg": 12, "newmsg": 3, "readmsg": 9},
    {"foldername": "Sent", "folderdesc": "已发送", "totalmsg": 5, "newmsg": 0, "readmsg": 5},
    {"foldername": "Projects", "folderdesc": "项目 & <资料>", "totalmsg": 2, "newmsg": 1, "readmsg": 1},
]

# Folder entries of the wrong types; the last one carries bytes that are not
# UTF-8 (written raw into the body, see BAD_UTF8).
BAD_UTF8 = b"\xff\xfeJunk"
TYPED_FOLDERS = [
    {"foldername": "Inbox", "folderdesc": 123, "totalmsg": 4, "newmsg": 1, "readmsg": 3},
    {"foldername": 5, "folderdesc": "草稿", "totalmsg": "9", "newmsg": None, "readmsg": 2.5},
    "not a folder",
    17,
    {"foldername": "Junk", "folderdesc": "@BAD_UTF8@", "totalmsg": 1, "newmsg": 4294967296},
]

# id -> node, password, key mode, answer mode, new-mail counts
USERS = {
    "alice": dict(node="alice", password="pw", key="ok", answer="ok", newmsgs=3),
    "chinese": dict(node="张三", password="密码pw", key="ok", answer="ok", newmsgs=1),
    "chinese2": dict(node="李四", password="pw", key="ok", answer="ok", newmsgs=1),
    "special": dict(node="a+b%c#d&e=f g", password="pw", key="ok", answer="ok", newmsgs=2),
    "key512": dict(node="key512", password="pw", key="len512", answer="ok", newmsgs=6),
    "key513": dict(node="key513", password="pw", key="len513", answer="ok", newmsgs=6),
    "nouser-caps": dict(node="nouser-caps", password="pw", key="NOUSER", answer="ok", newmsgs=6),
    "key-empty": dict(node="key-empty", password="pw", key="empty", answer="ok", newmsgs=6),
    "key-500": dict(node="key-500", password="pw", key="http500", answer="ok", newmsgs=6),
    "key-drop": dict(node="key-drop", password="pw", key="drop", answer="ok", newmsgs=6),
    "key-slow": dict(node="key-slow", password="pw", key="slow", answer="ok", newmsgs=8),
    "key-cut": dict(node="key-cut", password="pw", key="cut", answer="ok", newmsgs=8),
    "noret": dict(node="noret", password="pw", key="ok", answer="noret", newmsgs=3),
    "ret1": dict(node="ret1", password="pw", key="ok", answer="ret1", newmsgs=5),
    "retstr": dict(node="retstr", password="pw", key="ok", answer="retstr", newmsgs=4),
    "broken": dict(node="broken", password="pw", key="ok", answer="broken", newmsgs=5),
    "truncated": dict(node="truncated", password="pw", key="ok", answer="truncated", newmsgs=5),
    "types": dict(node="types", password="pw", key="ok", answer="types", newmsgs=5),
    "notobject": dict(node="notobject", password="pw", key="ok", answer="notobject", newmsgs=5),
    "as-404": dict(node="as-404", password="pw", key="ok", answer="http404", newmsgs=5),
    "as-drop": dict(node="as-drop", password="pw", key="ok", answer="drop", newmsgs=5),
    "as-stall": dict(node="as-stall", password="pw", key="ok", answer="stall", newmsgs=5),
    "as-slow": dict(node="as-slow", password="pw", key="ok", answer="slow", newmsgs=7),
    "nolength": dict(node="nolength", password="pw", key="ok", answer="nolength", newmsgs=5),
    "hugelength": dict(node="hugelength", password="pw", key="ok", answer="hugelength", newmsgs=5),
    "counter": dict(node="counter", password="pw", key="ok", answer="counter", newmsgs=0),
    # The same for a test that counts exactly: test programs that run side
    # by side share the server, and each query of another counts too.
    "recount": dict(node="recount", password="pw", key="ok", answer="counter", newmsgs=0),
    "deep": dict(node="deep", password="pw", key="ok", answer="deep", newmsgs=5),
    "deepmember": dict(node="deepmember", password="pw", key="ok", answer="deepmember", newmsgs=5),
}


# New mails of the demo directory's accounts (--directory); others have 1.
DEMO_NEW_MAILS = {"alice": 3, "bob": 12}


def add_directory(path):
    """Serves the accounts of a directory.json: each answers rightly with its
    password, in place of a test account of the same node."""
    with open(path, encoding="utf-8") as f:
        directory = json.load(f)
    for account in directory.get("accounts", []):
        node, _, domain = account["jid"].partition("@")
        if (domain or directory.get("domain", DOMAIN)) != DOMAIN:
            continue
        for uid in [uid for uid, u in USERS.items() if u["node"] == node]:
            del USERS[uid]
        USERS["demo:" + node] = dict(node=node, password=account.get("password", ""), key="ok", answer="ok",
                                     newmsgs=DEMO_NEW_MAILS.get(node, 1))


def md5hex(data):
    return hashlib.md5(data).hexdigest()


def sno_of(user_id):
    """The user's session number, the reply to the key query (bytes)."""
    user = USERS[user_id]
    if user["key"] == "len512":
        return b"5" * 512
    if user["key"] == "len513":
        return b"5" * 513
    return ("sno-%s-20120202" % md5hex(user_id.encode())[:12]).encode()


def expected_key(user_id):
    password = USERS[user_id]["password"].encode("gbk")
    return md5hex(sno_of(user_id) + md5hex(password).encode())


def answer_json(user, apptype):
    """(body bytes) of a well-formed answer for the user's answer mode."""
    if apptype == "mail_getnewmail":
        if user["answer"] == "counter":   # one more new mail at every query
            user["newmsgs"] += 1
        reply = {"ret_code": 0, "newmsgs": user["newmsgs"], "totalmsgs": 40, "readmsgs": 37}
    else:
        reply = {"ret_code": 0, "folderlist": FOLDERS}
    mode = user["answer"]
    if mode == "noret":
        del reply["ret_code"]
    elif mode == "ret1":
        reply["ret_code"] = 1
        reply["folderlist"] = FOLDERS
    elif mode == "retstr":
        reply["ret_code"] = "1"
    elif mode == "types":
        reply["newmsgs"] = str(user["newmsgs"])
        reply["folderlist"] = TYPED_FOLDERS
    elif mode == "notobject":
        return b'[{"ret_code": 0, "newmsgs": 5}]'
    elif mode == "deep":   # 1,000 arrays opened and never closed
        return b"[" * 1000
    elif mode == "deepmember":   # a well-formed answer with one member nested 100 deep
        reply["extra"] = 0
        body = json.dumps(reply).encode("utf-8")
        return body.replace(b'"extra": 0', b'"extra": ' + b"[" * 100 + b"]" * 100)
    body = json.dumps(reply, ensure_ascii=False).encode("utf-8")
    return body.replace(b"@BAD_UTF8@", BAD_UTF8)


class Handler(BaseHTTPRequestHandler):
    server_version = "VantriWebmail/1.0"

    def log_message(self, fmt, *args):
        sys.stderr.write("webmail: " + (fmt % args) + "\n")

    def send_raw(self, status, body, length=None, close_after=None, delay=0.0):
        """Writes a reply by hand. length: the Content-Length to announce (None:
        the body's, False: no header); close_after: bytes of the body to write
        before stalling DELAY seconds and closing."""
        head = "HTTP/1.0 %d %s\r\nContent-Type: text/plain; charset=utf-8\r\n" % (
            status, self.responses.get(status, ("X",))[0])
        if length is not False:
            head += "Content-Length: %d\r\n" % (len(body) if length is None else length)
        head += "Connection: close\r\n\r\n"
        if delay:
            time.sleep(delay)
        if close_after is None:
            self.wfile.write(head.encode("ascii") + body)
        else:
            self.wfile.write(head.encode("ascii") + body[:close_after])
            self.wfile.flush()
            time.sleep(DELAY)
        self.close_connection = True

    def drop(self):
        self.close_connection = True
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def do_GET(self):
        parsed = urllib.parse.urlsplit(self.path)
        query = {k: v[0] for k, v in urllib.parse.parse_qs(parsed.query, encoding="gbk",
                                                            errors="replace").items()}
        if parsed.path == "/_expect":
            return self.send_raw(200, expected_key(query.get("user", "")).encode()
                                 if query.get("user") in USERS else b"")
        if parsed.path == "/_seen":
            seen = self.server.seen.setdefault(query.get("user", ""), [])
            body = json.dumps(seen).encode()
            if query.get("clear") == "1":
                seen.clear()
            return self.send_raw(200, body)
        if not parsed.path.endswith("/mailmain"):
            return self.send_raw(404, b"not found")
        user_id = next((uid for uid, u in USERS.items()
                        if u["node"] == query.get("username") and query.get("domain") == DOMAIN), None)
        if user_id is not None:
            self.server.seen.setdefault(user_id, []).append(self.path)
        kind = query.get("type")
        if kind == "getmd5sid1":
            return self.key_reply(user_id)
        if kind == "as":
            return self.as_reply(user_id, query)
        return self.send_raw(400, b"bad type")

    def key_reply(self, user_id):
        if user_id is None:
            return self.send_raw(200, b"nouser")
        mode = USERS[user_id]["key"]
        if mode == "NOUSER":
            return self.send_raw(200, b"NOUSER")
        if mode == "empty":
            return self.send_raw(200, b"")
        if mode == "drop":
            return self.drop()
        if mode == "http500":
            return self.send_raw(500, sno_of(user_id))
        if mode == "cut":   # the full length announced, half the key sent
            return self.send_raw(200, sno_of(user_id), close_after=len(sno_of(user_id)) // 2)
        return self.send_raw(200, sno_of(user_id), delay=DELAY if mode == "slow" else 0.0)

    def as_reply(self, user_id, query):
        if user_id is None:
            return self.send_raw(200, b'{"ret_code": 3, "ret_msg": "nouser"}')
        if query.get("md5sid") != expected_key(user_id):
            return self.send_raw(200, b'{"ret_code": 2, "ret_msg": "bad md5sid"}')
        user = USERS[user_id]
        body = answer_json(user, query.get("apptype"))
        mode = user["answer"]
        if mode == "broken":
            return self.send_raw(200, body[: len(body) // 2] + b"}}]")
        if mode == "truncated":
            return self.send_raw(200, body, close_after=len(body) // 2)
        if mode == "stall":
            return self.send_raw(200, body, close_after=len(body) - 3)
        if mode == "http404":
            return self.send_raw(404, body)
        if mode == "drop":
            return self.drop()
        if mode == "nolength":
            return self.send_raw(200, body, length=False)
        if mode == "hugelength":
            return self.send_raw(200, body, length=0xFFFFFFFF)
        return self.send_raw(200, body, delay=DELAY if mode == "slow" else 0.0)


def serve(port, port_file, directory=None):
    if directory:
        add_directory(directory)
    server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.daemon_threads = True
    server.seen = {}
    if port_file:
        standin_process.write_port_file(port_file, "http", server.server_address[1])
    server.serve_forever()
    return 0


def port_file_of(directory):
    return os.path.join(directory, "webmail.port")


def stop(directory):
    """Ends the server of directory and removes its port file."""
    return standin_process.stop(port_file_of(directory))


def start(directory, accounts=None):
    os.makedirs(directory, exist_ok=True)
    port_file = port_file_of(directory)
    command = [sys.executable, os.path.abspath(__file__), "serve", "--port-file", port_file]
    if accounts:
        command += ["--directory", os.path.abspath(accounts)]
    return standin_process.start(command, port_file, os.path.join(directory, "webmail.log"))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("action", choices=["serve", "start", "stop"])
    ap.add_argument("--dir")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--port-file")
    ap.add_argument("--directory", help="a directory.json whose accounts are served too")
    args = ap.parse_args()
    if args.action == "serve":
        return serve(args.port, args.port_file, args.directory)
    if not args.dir:
        ap.error("--dir is required")
    return start(args.dir, args.directory) if args.action == "start" else stop(args.dir)


if __name__ == "__main__":
    sys.exit(main())
