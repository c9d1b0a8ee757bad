#!/usr/bin/env python3
"""Scripted stand-in for the organisation's XMPP server, for Vantri's tests.

It speaks what the client expects of the real server: the stream header with a
session id, digest-only jabber:iq:auth (the client's localaddr/localport noted),
disco#items, every "vt:iq:" query of the login chain and after it (group,
allusers, roster with subtype "myfriends", userconfig, allgroup, module,
groupusers, setuserroster, deluserroster, refreshrosterstate, message_status,
senddata), answers packed as compress="zip"/orglen, vcard-temp, ping, presence
stamped with clientaddr/clientport/localaddr/localport (and login on the state
sent at login), discussion-group rooms with orgfrom fan-out, headlines, routing
between several logged-in clients with a bare "from", session resume
("<<id>>" answered "<<00>>"/"<<01>>"), and offline storage (each stored
message stamped with urn:xmpp:delay). Like a real server it refuses an iq
addressed to a host it does not know itself as (remote-server-not-found).

Accounts, departments, rosters and settings come from a JSON scenario file (see
scenarios/default.json). A test steers it over a line-based JSON control
channel: faults for any request (error, conflict, silence, dropped socket),
packed answers that do not unpack, writes split at any byte or merged, dropped sockets, each resume answer, server
pings, headlines, raw text, and the transcript of everything seen and written.
No write ever ends with a newline: the client completes a receive only on ">".

Usage: orgserver.py --scenario FILE [--port 0] [--control-port 0]
                    [--port-file FILE] [--transcript FILE]
Only the Python standard library is used; asyncio runs everything on one thread.

Scenario keys: domain; accounts (jid, password, name, group = department path,
friends, vcard {FN, ORGNAME, VOICE, CELL, PHOTO_TYPE, PHOTO_BINVAL},
userconfig); departments; all_groups; generate {users, departments, root}
(a directory of generated users); login_result (attributes of the login
answer: webmailserver, webmailport, webmailprefix, bulletinurl,
bulletinusecas, transproxy); userconfig (defaults); modules (id, name, url,
desc, icon, cas); disco_items; rooms; roster_directory (the roster carries
every user with a department, default true); compress ("never", "always" or
{"min_bytes": n}); session_grace_seconds (how long a dropped session waits for
its resume); on_duplicate_login ("conflict", "replace" or "allow"; a session
whose line went silent is always replaced); auth_fields (the fields the
authentication query offers, default username, resource, digest; a server
without the extensions offers username, password, resource); resume_mode
("continue": the old stream goes on after "<<00>>"; "header": a new stream
header follows it).

Control commands ({"op": ...}; every reply has "ok"): ping; mark (next
transcript position); reset (drops every connection, restores the scenario,
keeps the transcript; returns its position); fault {match {stanza, ns, type,
user, contains}, action "error"|"conflict"|"silence"|"drop"|"badzip", times}
(stanza "stream" matches the client's stream start tag); clear_faults; shape
{user ("" for all), split, split_at, merge, delay_ms, merge_ms}; resume
{answers ["00"|"01"|"garbage"|"silence"...], mode}; config {compress,
on_duplicate, grace, auth_fields, direct_port (clients out of each other's direct reach:
the port given in place of each client's own in the presences stamped from
then on, as localport, and in the transfer accepts routed, 0 gives theirs)};
state {user} (every available presence, stamped now, to user, as at login); drop {user}; end_stream {user}; server_ping {user};
headline {to, from, subtype, mbtype, msgid, url, subject, body}; send {user,
text}; sessions; transcript {since, match {dir, user, conn, contains, regex}};
wait {match, since, timeout}; rooms; friends {user}; stats (time and size of
the directory answers); chaos {user, seed, drops, gap [min, max], kinds,
resume_share} (seeded drops of one user's line before, during and after reads
and writes and during resumes, or lines that go silent, see chaos.py; no
user: off); chaos_status
(drops done by kind, and what waits in session pending lists and offline
storage); shutdown.
"""

import argparse
import asyncio
import base64
import codecs
import hashlib
import json
import os
import re
import secrets
import socket
import struct
import sys
import time
import xml.etree.ElementTree as ET
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chaos import Chaos  # noqa: E402

NS_CLIENT = "jabber:client"
NS_STREAM = "http://etherx.jabber.org/streams"
NS_AUTH = "jabber:iq:auth"
NS_ROSTER = "jabber:iq:roster"
NS_DISCO_ITEMS = "http://jabber.org/protocol/disco#items"
NS_VCARD = "vcard-temp"
NS_PING = "urn:xmpp:ping"
NS_MUC = "http://jabber.org/protocol/muc"
NS_MUC_USER = "http://jabber.org/protocol/muc#user"
NS_STANZAS = "urn:ietf:params:xml:ns:xmpp-stanzas"

# Error answers: action name -> (code, type, condition).
ERRORS = {
    "error": ("500", "wait", "internal-server-error"),
    "not-authorized": ("401", "auth", "not-authorized"),
    "conflict": ("409", "cancel", "conflict"),
    "not-found": ("404", "cancel", "item-not-found"),
    "not-acceptable": ("406", "modify", "not-acceptable"),
    "forbidden": ("403", "auth", "forbidden"),
    "unavailable": ("503", "cancel", "service-unavailable"),
    "not-implemented": ("501", "cancel", "feature-not-implemented"),
    "remote-server-not-found": ("404", "cancel", "remote-server-not-found"),
}


def qa(value):
    """Escapes a text for a double-quoted attribute."""
    return (str(value).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def qt(value):
    """Escapes a text for element content."""
    return str(value).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def bare(jid):
    return (jid or "").split("/", 1)[0]


def resource_of(jid):
    parts = (jid or "").split("/", 1)
    return parts[1] if len(parts) == 2 else ""


def split_tag(tag):
    """'{ns}local' -> (ns, local)."""
    if tag.startswith("{"):
        ns, local = tag[1:].split("}", 1)
        return ns, local
    return "", tag


def pack(payload):
    """Packs an answer payload the way the client unpacks it: zlib, then base64."""
    data = payload.encode("utf-8")
    return base64.b64encode(zlib.compress(data, 6)).decode("ascii"), len(data)


def error_xml(action):
    code, etype, cond = ERRORS.get(action, ERRORS["error"])
    return '<error code="%s" type="%s"><%s xmlns="%s"/></error>' % (code, etype, cond, NS_STANZAS)


# ---------------------------------------------------------------------------
# Inbound stream scanning


class Token:
    """One top-level piece of the client's stream."""

    def __init__(self, kind, raw, head_end=0):
        self.kind = kind          # "resume", "decl", "open", "stanza", "close"
        self.raw = raw            # the exact text received
        self.head_end = head_end  # stanza: index just past its start tag


class StreamScanner:
    """Cuts the client's text into the resume request, the XML declaration,
    the stream start tag, complete stanzas and the stream end tag."""

    def __init__(self):
        self.buf = ""
        self.depth = 0            # 0 outside the stream root, 1 between stanzas
        self.start = -1           # start of the current stanza in buf
        self.head_end = 0
        self.scan = 0             # where the next feed goes on scanning in buf
        self.first = True         # nothing scanned yet: a resume request may come

    def implicit_stream(self):
        """After a resume the client goes on with stanzas only."""
        self.depth = 1

    def feed(self, text):
        self.buf += text
        out = []
        buf = self.buf
        pos = self.scan
        while True:
            if self.first:
                if len(buf) - pos < 2:
                    break
                if buf.startswith("<<", pos):
                    end = buf.find(">>", pos + 2)
                    if end < 0:
                        break
                    self.first = False
                    out.append(Token("resume", buf[pos:end + 2]))
                    pos = end + 2
                    continue
                self.first = False
            lt = buf.find("<", pos)
            if lt < 0:
                if self.start < 0:
                    pos = len(buf)
                break
            if self.start < 0:
                pos = lt   # white space between stanzas is dropped
            if buf.startswith("<?", lt):
                end = buf.find("?>", lt)
                if end < 0:
                    break
                if self.depth == 0:
                    out.append(Token("decl", buf[lt:end + 2]))
                pos = end + 2
                continue
            if buf.startswith("<!--", lt):
                end = buf.find("-->", lt)
                if end < 0:
                    break
                pos = end + 3
                continue
            if buf.startswith("<![CDATA[", lt):
                end = buf.find("]]>", lt)
                if end < 0:
                    break
                pos = end + 3
                continue
            if buf.startswith("</", lt):
                end = buf.find(">", lt)
                if end < 0:
                    break
                pos = end + 1
                if self.depth == 1:
                    out.append(Token("close", buf[lt:pos]))
                    self.depth = 0
                    continue
                self.depth -= 1
                if self.depth == 1 and self.start >= 0:
                    out.append(Token("stanza", buf[self.start:pos], self.head_end))
                    self.start = -1
                continue
            end = self._tag_end(buf, lt)
            if end < 0:
                break
            pos = end + 1
            closed = buf[end - 1] == "/"
            if self.depth == 0:
                out.append(Token("open", buf[lt:pos]))
                self.depth = 1
                continue
            if self.depth == 1:
                self.start = lt
                self.head_end = pos - lt
                if closed:
                    out.append(Token("stanza", buf[lt:pos], self.head_end))
                    self.start = -1
                    continue
            if not closed:
                self.depth += 1
        if self.start >= 0:
            # keep the stanza begun so far; go on scanning where this feed stopped
            self.buf = buf[self.start:]
            self.scan = pos - self.start
            self.start = 0
        else:
            self.buf = buf[pos:]
            self.scan = 0
        return out

    @staticmethod
    def _tag_end(buf, lt):
        quote = None
        i = lt + 1
        n = len(buf)
        while i < n:
            c = buf[i]
            if quote:
                if c == quote:
                    quote = None
            elif c in "\"'":
                quote = c
            elif c == ">":
                return i
            i += 1
        return -1


def parse_stanza(raw):
    """The stanza as an element tree with the stream's namespaces applied."""
    wrapped = '<w xmlns="%s" xmlns:stream="%s">%s</w>' % (NS_CLIENT, NS_STREAM, raw)
    return ET.fromstring(wrapped)[0]


def parse_open_tag(raw):
    """Attributes of the client's stream start tag."""
    if "xmlns:stream" not in raw:
        raw = raw.replace("<stream:stream", '<stream:stream xmlns:stream="%s"' % NS_STREAM, 1)
    return dict(ET.fromstring(raw[:-1].rstrip("/") + "/>").attrib)


# ---------------------------------------------------------------------------
# Directory and scenario


class Directory:
    """Accounts, department tree and per-user data loaded from the scenario."""

    def __init__(self, scenario):
        self.scenario = scenario
        self.domain = scenario.get("domain", "vantri.test")
        self.users = {}        # bare jid (lower) -> user dict (jid, name, group, ...)
        self.order = []        # bare jids (lower) in directory order
        self.departments = list(scenario.get("departments", []))
        for acc in scenario.get("accounts", []):
            self._add_user(dict(acc))
        gen = scenario.get("generate") or {}
        ndept = int(gen.get("departments", 0))
        nusers = int(gen.get("users", 0))
        if ndept > 0:
            per_unit = max(1, ndept // 20)
            gen_depts = ["/%s/事业部%02d/部门%04d" % (gen.get("root", "总部"), d // per_unit, d) for d in range(ndept)]
            self.departments.extend(gen_depts)
            for i in range(nusers):
                self._add_user({"jid": "user%05d@%s" % (i, self.domain), "name": "用户%05d" % i,
                                "group": gen_depts[i % ndept], "password": "pw%05d" % i})
        for u in self.users.values():
            g = u.get("group")
            if g and g not in self.departments:
                self.departments.append(g)
        self.all_groups = list(scenario.get("all_groups", self.departments))
        self.friends = {}      # bare (lower) -> list of friend bare jids, changed at run time
        for key, u in self.users.items():
            self.friends[key] = list(u.get("friends", []))
        self.vcards = {key: dict(u.get("vcard", {})) for key, u in self.users.items()}
        self.rooms = {}        # room jid (lower) -> {"jid", "name", "members": [(jid, aff, role)]}
        for r in scenario.get("rooms", []):
            self.rooms[r["jid"].lower()] = {"jid": r["jid"], "name": r.get("name", ""),
                                            "members": [tuple(m) for m in r.get("members", [])]}
        self._cache = {}

    def _add_user(self, u):
        key = u["jid"].lower()
        if key not in self.users:
            self.order.append(key)
        self.users[key] = u

    def find(self, jid):
        u = self.users.get(bare(jid).lower())
        if u is None and "@" not in bare(jid):
            u = self.users.get(("%s@%s" % (bare(jid), self.domain)).lower())
        return u

    def cached(self, name, build):
        if name not in self._cache:
            self._cache[name] = build()
        return self._cache[name]

    def group_payload(self):
        return self.cached("group", lambda: "".join("<group>%s</group>" % qt(g) for g in self.departments))

    def allgroup_payload(self):
        return self.cached("allgroup", lambda: "".join("<group>%s</group>" % qt(g) for g in self.all_groups))

    def allusers_payload(self):
        def build():
            return "".join('<item jid="%s" name="%s" subscription="both"/>' % (qa(u["jid"]), qa(u.get("name", "")))
                           for u in (self.users[k] for k in self.order))
        return self.cached("allusers", build)

    def directory_roster_payload(self):
        def build():
            parts = []
            for k in self.order:
                u = self.users[k]
                if not u.get("group"):
                    continue
                parts.append('<item jid="%s" name="%s" subscription="both"><group>%s</group></item>'
                             % (qa(u["jid"]), qa(u.get("name", "")), qt(u["group"])))
            return "".join(parts)
        return self.cached("roster-dir", build)

    def roster_payload(self, owner):
        parts = []
        if self.scenario.get("roster_directory", True):
            parts.append(self.directory_roster_payload())
        for f in self.friends.get(owner.lower(), []):
            u = self.find(f)
            name = u.get("name", "") if u else ""
            parts.append('<item jid="%s" name="%s" subtype="myfriends" subscription="both"/>' % (qa(f), qa(name)))
        return "".join(parts)

    def groupusers_payload(self, group):
        return "".join('<item jid="%s" name="%s" subscription="both"/>' % (qa(u["jid"]), qa(u.get("name", "")))
                       for u in (self.users[k] for k in self.order) if u.get("group") == group)

    def vcard_xml(self, jid):
        card = self.vcards.get(bare(jid).lower(), {})
        u = self.find(jid) or {}
        parts = []
        fn = card.get("FN", u.get("name"))
        if fn:
            parts.append("<FN>%s</FN>" % qt(fn))
        if card.get("ORGNAME"):
            parts.append("<ORG><ORGNAME>%s</ORGNAME></ORG>" % qt(card["ORGNAME"]))
        if card.get("VOICE"):
            parts.append("<TEL><VOICE/><NUMBER>%s</NUMBER></TEL>" % qt(card["VOICE"]))
        if card.get("CELL"):
            parts.append("<TEL><CELL/><NUMBER>%s</NUMBER></TEL>" % qt(card["CELL"]))
        if card.get("PHOTO_BINVAL"):
            parts.append("<PHOTO><TYPE>%s</TYPE><BINVAL>%s</BINVAL></PHOTO>"
                         % (qt(card.get("PHOTO_TYPE", "image/png")), qt(card["PHOTO_BINVAL"])))
        return '<vCard xmlns="%s">%s</vCard>' % (NS_VCARD, "".join(parts))


# ---------------------------------------------------------------------------
# Sessions and connections


class Session:
    """A logged-in resource; outlives its socket for a grace period so that
    the client can resume it."""

    def __init__(self, sid, bare_jid, resource):
        self.sid = sid
        self.bare = bare_jid
        self.resource = resource
        self.conn = None
        self.available = False
        self.presence = {}        # type, show, status, priority of the last broadcast presence
        self.pending = []         # texts written while detached
        self.expiry = None

    @property
    def full(self):
        return "%s/%s" % (self.bare, self.resource)

    def send(self, text):
        if self.conn is not None and not self.conn.closed and not self.conn.doomed:
            self.conn.send(text)
        else:
            self.pending.append(text)


class Shape:
    """How writes to one user's connections are cut or joined."""

    def __init__(self, split=0, split_at=None, merge=0, delay_ms=40, merge_ms=200):
        self.split = int(split or 0)          # cut every write into pieces of this many bytes
        self.split_at = list(split_at or [])  # byte offsets to cut the next write at (once)
        self.merge = int(merge or 0)          # join writes in groups of up to N ...
        self.merge_wait = max(0, int(merge_ms)) / 1000.0   # ... sent at the latest this long after the first
        self.delay = max(0, int(delay_ms)) / 1000.0        # pause between the pieces of a cut write


class Connection:
    def __init__(self, server, reader, writer):
        self.server = server
        self.reader = reader
        self.writer = writer
        self.id = server.next_conn_id()
        peer = writer.get_extra_info("peername") or ("0.0.0.0", 0)
        self.peer_addr, self.peer_port = peer[0], peer[1]
        self.scanner = StreamScanner()
        self.decoder = codecs.getincrementaldecoder("utf-8")("replace")
        self.sid = None
        self.session = None
        self.local_addr = ""
        self.local_port = ""
        self.closed = False
        self.doomed = False       # a drop is on its way: nothing more is written
        self.silent = False       # the line died without a word: writes vanish, reads are dropped
        self.out = asyncio.Queue()
        self.merge_buf = []
        self.writer_task = asyncio.ensure_future(self._write_loop())

    @property
    def user(self):
        return self.session.bare if self.session else ""

    # -- writing

    def send(self, text):
        if self.closed or not text:
            return
        while text.endswith("\n") or text.endswith("\r"):
            text = text[:-1]   # the client only completes a receive on ">"
        if self.silent:
            self.server.record(self, "out", text)   # written into a dead line: it never arrives
            return
        chaos = self.server.chaos
        if chaos is not None and chaos.watches(self.user):
            kind = chaos.on_write()
            if kind is not None:
                self.chaos_write(kind, text)
                return
        self.server.record(self, "out", text)
        shape = self.server.shape_for(self.user)
        if shape.merge > 1:
            self.merge_buf.append(text)
            if len(self.merge_buf) == 1:
                asyncio.get_event_loop().call_later(shape.merge_wait, self._flush_merged, self.merge_buf)
            if len(self.merge_buf) >= shape.merge:
                self._flush_merged(self.merge_buf)
            return
        self._emit(text, shape)

    def _flush_merged(self, group):
        if group is not self.merge_buf or not group or self.closed:
            return
        self.merge_buf = []
        self._emit("".join(group), self.server.shape_for(self.user))

    def _emit(self, text, shape):
        cuts = []
        data = text.encode("utf-8")
        if shape.split_at:
            cuts = sorted(o for o in shape.split_at if 0 < o < len(data))
            shape.split_at = []
        elif shape.split > 0:
            cuts = list(range(shape.split, len(data), shape.split))
        prev = 0
        for cut in cuts + [len(data)]:
            self.out.put_nowait((data[prev:cut], shape.delay if cut != len(data) else 0))
            prev = cut

    def chaos_write(self, kind, text):
        """A drop before, during or after writing text."""
        self.server.record(self, "event", "chaos %s" % kind)
        if kind == "silent":
            self.go_silent()
            self.server.record(self, "out", text)
            return
        self.doomed = True
        if kind == "before_write":
            if self.session is not None:
                self.session.pending.append(text)
            self.hard_abort()
            return
        self.server.record(self, "out", text)
        data = text.encode("utf-8")
        if kind == "during_write":
            data = data[:self.server.chaos.cut(len(data))]
        self.out.put_nowait((data, 0))
        self.out.put_nowait((b"", "abort"))

    def go_silent(self):
        """The line dies without a word: from now on nothing written arrives
        and nothing read is handled; it stays open until the client gives
        it up, a resume takes its session or a new login replaces it."""
        self.silent = True

    def hard_abort(self):
        """Drops the line with a reset, as a dead line ends."""
        if self.closed:
            return
        self.closed = True
        self.doomed = True
        try:
            sock = self.writer.get_extra_info("socket")
            if sock is not None:
                sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        except OSError:
            pass
        self.writer.transport.abort()

    def send_raw_bytes(self, data):
        if not self.closed:
            self.server.record(self, "out", data.decode("utf-8", "replace"))
            self.out.put_nowait((data, 0))

    async def _write_loop(self):
        try:
            while True:
                data, pause = await self.out.get()
                if data is None:
                    break
                self.writer.write(data)
                await self.writer.drain()
                if pause == "abort":
                    self.hard_abort()
                    break
                if pause:
                    await asyncio.sleep(pause)
        except (ConnectionError, OSError):
            pass

    async def close(self, abort=False):
        if self.closed:
            return
        if abort:
            self.closed = True
            self.writer.transport.abort()
        else:
            self.out.put_nowait((None, 0))
            try:
                await asyncio.wait_for(self.writer_task, 2)
            except asyncio.TimeoutError:
                pass
            self.closed = True
            self.writer.close()

    # -- reading

    async def run(self):
        self.server.record(self, "event", "connect %s:%d" % (self.peer_addr, self.peer_port))
        clean = False
        try:
            while not self.closed:
                data = await self.reader.read(65536)
                if not data:
                    break
                if self.silent:
                    continue   # what a dead line carries never arrives
                for tok in self.scanner.feed(self.decoder.decode(data)):
                    if tok.kind == "close":
                        self.server.record(self, "in", tok.raw)
                        clean = True
                        self.send("</stream:stream>")
                        await self.close()
                        break
                    drop = self.server.chaos_read(self, tok)
                    if drop == "before_read":
                        self.hard_abort()
                        break
                    if drop == "silent":
                        self.go_silent()
                        break
                    await self.server.handle_token(self, tok)
                    if drop == "after_read":
                        self.hard_abort()
                    if self.closed:
                        break
        except (ConnectionError, OSError):
            pass
        finally:
            if not self.closed:
                self.closed = True
                self.writer.close()
            self.writer_task.cancel()
            self.server.record(self, "event", "disconnect%s" % (" clean" if clean else ""))
            self.server.connection_gone(self, clean)


# ---------------------------------------------------------------------------
# The server


class OrgServer:
    def __init__(self, scenario, transcript_path=None):
        self.scenario_src = scenario
        self.transcript_path = transcript_path
        self.transcript_file = open(transcript_path, "a", encoding="utf-8") if transcript_path else None
        self.conn_seq = 0
        self.ping_seq = 0
        self.reset_state()

    def reset_state(self):
        self.dir = Directory(json.loads(json.dumps(self.scenario_src)))
        self.domain = self.dir.domain
        sc = self.dir.scenario
        self.grace = float(sc.get("session_grace_seconds", 60))
        self.on_duplicate = sc.get("on_duplicate_login", "conflict")
        self.compress = sc.get("compress", "never")
        self.resume_mode = sc.get("resume_mode", "continue")
        self.direct_port = 0          # nonzero: the port given for every client's direct transfers
        self.auth_fields = list(sc.get("auth_fields", ["username", "resource", "digest"]))
        self.resume_answers = []      # forced answers for the next resume requests
        self.faults = []
        self.shapes = {}              # user (lower) or "" -> Shape
        self.sessions = {}            # sid -> Session
        self.conns = set()
        self.offline = {}             # bare (lower) -> [text]
        self.transcript = []
        self.stats = {}
        self.chaos = None             # seeded drops of one user's line (chaos.py)
        self.cond = asyncio.Condition()

    def chaos_read(self, conn, tok):
        """The chaos drop due at a stanza read from conn, or None."""
        if tok.kind != "stanza" or self.chaos is None or not self.chaos.watches(conn.user):
            return None
        kind = self.chaos.on_read()
        if kind is not None:
            self.record(conn, "in", tok.raw)
            self.record(conn, "event", "chaos %s" % kind)
        return kind

    def next_conn_id(self):
        self.conn_seq += 1
        return self.conn_seq

    # -- transcript

    def record(self, conn, direction, text):
        entry = {"seq": len(self.transcript), "t": round(time.time(), 3), "conn": conn.id if conn else 0,
                 "user": conn.user if conn else "", "dir": direction, "text": text}
        self.transcript.append(entry)
        if self.transcript_file:
            self.transcript_file.write(json.dumps(entry, ensure_ascii=False) + "\n")
            self.transcript_file.flush()
        asyncio.ensure_future(self._notify())

    async def _notify(self):
        async with self.cond:
            self.cond.notify_all()

    @staticmethod
    def entry_matches(entry, match):
        if match.get("dir") and entry["dir"] != match["dir"]:
            return False
        if match.get("user") and entry["user"].lower() != match["user"].lower():
            return False
        if match.get("conn") and entry["conn"] != match["conn"]:
            return False
        if match.get("contains") and match["contains"] not in entry["text"]:
            return False
        if match.get("regex") and not re.search(match["regex"], entry["text"]):
            return False
        return True

    # -- shaping and faults

    def shape_for(self, user):
        return self.shapes.get(user.lower()) or self.shapes.get("") or Shape()

    def take_fault(self, conn, stanza, ns, stype, raw):
        for rule in self.faults:
            m = rule["match"]
            if m.get("stanza") and m["stanza"] != stanza:
                continue
            if m.get("ns") and m["ns"] != ns:
                continue
            if m.get("type") and m["type"] != stype:
                continue
            if m.get("user") and m["user"].lower() != conn.user.lower():
                continue
            if m.get("contains") and m["contains"] not in raw:
                continue
            if rule["times"] > 0:
                rule["times"] -= 1
                if rule["times"] == 0:
                    self.faults.remove(rule)
            return rule["action"]
        return None

    # -- sessions

    def sessions_of(self, jid):
        b = bare(jid).lower()
        return [s for s in self.sessions.values() if s.bare.lower() == b]

    def available_sessions(self):
        return [s for s in self.sessions.values() if s.available]

    def connection_gone(self, conn, clean):
        self.conns.discard(conn)
        s = conn.session
        if s is None or s.conn is not conn:
            return
        s.conn = None
        if clean or self.grace <= 0:
            self.end_session(s)
        else:
            loop = asyncio.get_event_loop()
            s.expiry = loop.call_later(self.grace, self.end_session, s)

    def end_session(self, s):
        if self.sessions.get(s.sid) is not s:
            return
        del self.sessions[s.sid]
        if s.expiry:
            s.expiry.cancel()
        if s.available:
            s.available = False
            self.broadcast('<presence type="unavailable" from="%s"/>', s)

    def broadcast(self, template, sender):
        text = template % qa(sender.full)
        for other in self.available_sessions():
            if other is not sender:
                other.send(text)

    # -- tokens from a connection

    async def handle_token(self, conn, tok):
        if tok.kind == "resume":
            self.record(conn, "in", tok.raw)
            await self.handle_resume(conn, tok.raw[2:-2])
            return
        if tok.kind == "decl":
            self.record(conn, "in", tok.raw)
            return
        if tok.kind == "open":
            self.record(conn, "in", tok.raw)
            try:
                attrs = parse_open_tag(tok.raw)
            except ET.ParseError:
                attrs = {}
            conn.client_version = attrs.get("clientversion", "")
            action = self.take_fault(conn, "stream", "", "", tok.raw)
            if action:
                self.record(conn, "event", "fault %s" % action)
                if action == "drop":
                    await conn.close(abort=True)
                if action in ("drop", "silence"):
                    return
            self.open_stream(conn)
            return
        self.record(conn, "in", tok.raw)
        try:
            el = parse_stanza(tok.raw)
        except ET.ParseError as exc:
            self.record(conn, "event", "bad xml: %s" % exc)
            conn.send('<stream:error><xml-not-well-formed xmlns="urn:ietf:params:xml:ns:xmpp-streams"/>'
                      "</stream:error></stream:stream>")
            await conn.close()
            return
        _, name = split_tag(el.tag)
        child = el[0] if len(el) else None
        ns = split_tag(child.tag)[0] if child is not None else ""
        stype = el.get("type", "")
        action = self.take_fault(conn, name, ns, stype, tok.raw)
        if action:
            self.record(conn, "event", "fault %s" % action)
            if action == "silence":
                return
            if action == "drop":
                await conn.close(abort=True)
                return
            if action == "badzip" and name == "iq":
                # a packed answer whose payload does not unpack
                conn.send('<iq type="result" id="%s"><query xmlns="%s" compress="zip" orglen="64">'
                          "bm90IHppcHBlZA==</query></iq>" % (qa(el.get("id", "")), ns))
                return
            if name in ("iq", "message"):
                conn.send('<%s type="error" id="%s">%s</%s>' % (name, qa(el.get("id", "")), error_xml(action), name))
            return
        if name == "iq":
            self.handle_iq(conn, el, child, ns, stype)
        elif name == "message":
            self.handle_message(conn, el, tok)
        elif name == "presence":
            self.handle_presence(conn, el)

    def open_stream(self, conn, fresh_id=True):
        if fresh_id or not conn.sid:
            conn.sid = secrets.token_hex(6).upper()
        conn.send("<?xml version='1.0'?><stream:stream xmlns='%s' xmlns:stream='%s' id='%s' from='%s' "
                  "version='1.0' xml:lang='zh-cn'>" % (NS_CLIENT, NS_STREAM, conn.sid, self.domain))

    async def handle_resume(self, conn, sid):
        forced = self.resume_answers.pop(0) if self.resume_answers else "auto"
        s = self.sessions.get(sid)
        drop = self.chaos.on_resume() if s is not None and self.chaos is not None and self.chaos.watches(s.bare) else None
        if drop == "resume_silent":
            self.record(conn, "event", "chaos %s" % drop)
            conn.hard_abort()
            return
        if forced == "silence":
            self.record(conn, "event", "resume silence")
            return
        if forced == "garbage":
            conn.send_raw_bytes(b"<<zz>>")
            return
        if forced == "01" or (forced == "auto" and s is None):
            conn.send_raw_bytes(b"<<01>>")
            return
        conn.send_raw_bytes(b"<<00>>")
        conn.scanner.implicit_stream()
        if s is None:
            return
        old = s.conn
        if s.expiry:
            s.expiry.cancel()
            s.expiry = None
        s.conn = conn
        conn.session = s
        conn.sid = sid
        if old is not None and old is not conn:
            old.session = None
            await old.close(abort=True)
        self.record(conn, "event", "resumed %s" % s.full)
        if drop == "resume_answered":
            # what waited for the session stays in its pending list
            self.record(conn, "event", "chaos %s" % drop)
            conn.doomed = True
            conn.out.put_nowait((b"", "abort"))
            return
        if self.resume_mode == "header":
            await asyncio.sleep(0.05)   # keep the header out of the client's 6-byte resume read
            self.open_stream(conn)
        pending, s.pending = s.pending, []
        for text in pending:
            conn.send(text)

    # -- iq

    def result(self, conn, el, body="", attrs=""):
        idattr = ' id="%s"' % qa(el.get("id")) if el.get("id") is not None else ""
        if body:
            conn.send('<iq type="result"%s%s>%s</iq>' % (idattr, attrs, body))
        else:
            conn.send('<iq type="result"%s%s/>' % (idattr, attrs))

    def error(self, conn, el, action):
        conn.send('<iq type="error" id="%s">%s</iq>' % (qa(el.get("id", "")), error_xml(action)))

    def query_answer(self, conn, el, ns, name, build, extra=""):
        started = time.perf_counter()
        payload = build()
        data_len = len(payload.encode("utf-8"))
        mode = self.compress
        packed = mode == "always" or (isinstance(mode, dict) and data_len >= int(mode.get("min_bytes", 0)))
        if packed:
            text, orglen = pack(payload)
            body = '<query xmlns="%s" compress="zip" orglen="%d"%s>%s</query>' % (ns, orglen, extra, text)
        else:
            body = '<query xmlns="%s"%s>%s</query>' % (ns, extra, payload)
        self.stats[name] = {"ms": round((time.perf_counter() - started) * 1000, 3), "bytes": data_len,
                            "packed": packed}
        self.result(conn, el, body)

    def handle_iq(self, conn, el, child, ns, stype):
        if stype in ("result", "error"):
            return   # answers to server pings; kept in the transcript only
        to = el.get("to")
        if to and bare(to).lower() != self.domain.lower() and self.dir.find(to) is None:
            # Addressed to a host this server does not know itself as (a
            # client configured with the server's address, not its name).
            self.error(conn, el, "remote-server-not-found")
            return
        local = split_tag(child.tag)[1] if child is not None else ""
        if ns == NS_AUTH:
            if stype == "get":
                conn.local_addr = el.get("localaddr", "")
                conn.local_port = el.get("localport", "")
                user = child.findtext("{%s}username" % NS_AUTH) or ""
                fields = "".join("<username>%s</username>" % qt(user) if f == "username" else "<%s/>" % f
                                 for f in self.auth_fields)
                self.result(conn, el, '<query xmlns="%s">%s</query>' % (NS_AUTH, fields))
            else:
                self.handle_auth(conn, el, child)
            return
        s = conn.session
        if s is None:
            self.error(conn, el, "not-authorized")
            return
        if ns == NS_PING and stype == "get":
            self.result(conn, el, attrs=' from="%s" to="%s"' % (qa(self.domain), qa(s.full)))
        elif ns == NS_DISCO_ITEMS:
            items = self.dir.scenario.get("disco_items", ["conference.%s" % self.domain])
            self.result(conn, el, '<query xmlns="%s">%s</query>'
                        % (NS_DISCO_ITEMS, "".join('<item jid="%s"/>' % qa(i) for i in items)),
                        attrs=' from="%s"' % qa(self.domain))
        elif ns == "vt:iq:group":
            self.query_answer(conn, el, ns, "group", self.dir.group_payload)
        elif ns == "vt:iq:allgroup":
            self.query_answer(conn, el, ns, "allgroup", self.dir.allgroup_payload)
        elif ns == "vt:iq:allusers":
            self.query_answer(conn, el, ns, "allusers", self.dir.allusers_payload)
        elif ns == NS_ROSTER:
            self.query_answer(conn, el, ns, "roster", lambda: self.dir.roster_payload(s.bare))
        elif ns == "vt:iq:groupusers":
            group = child.get("groupfullname", "")
            self.query_answer(conn, el, ns, "groupusers", lambda: self.dir.groupusers_payload(group))
        elif ns == "vt:iq:userconfig":
            cfg = dict(self.dir.scenario.get("userconfig", {}))
            cfg.update((self.dir.find(s.bare) or {}).get("userconfig", {}))
            self.result(conn, el, '<query xmlns="%s">%s</query>'
                        % (ns, "".join("<%s>%s</%s>" % (k, qt(v), k) for k, v in cfg.items())))
        elif ns == "vt:iq:module":
            mods = []
            for m in self.dir.scenario.get("modules", []):
                inner = "".join("<%s>%s</%s>" % (k, qt(m[k]), k) for k in ("desc", "icon", "cas") if k in m)
                mods.append('<module id="%s" name="%s" url="%s">%s</module>'
                            % (qa(m.get("id", "")), qa(m.get("name", "")), qa(m.get("url", "")), inner))
            self.result(conn, el, '<query xmlns="%s"><modulelist>%s</modulelist></query>' % (ns, "".join(mods)))
        elif ns in ("vt:iq:setuserroster", "vt:iq:deluserroster"):
            friends = self.dir.friends.setdefault(s.bare.lower(), [])
            for item in child.findall("{%s}item" % ns):
                jid = item.get("jid", "")
                known = [f for f in friends if f.lower() == jid.lower()]
                if ns == "vt:iq:setuserroster" and not known and jid:
                    friends.append(jid)
                elif ns == "vt:iq:deluserroster":
                    for f in known:
                        friends.remove(f)
            self.result(conn, el, '<query xmlns="%s"/>' % ns)
        elif ns == "vt:iq:refreshrosterstate":
            self.send_state(s)
            if el.get("id") is not None:
                self.result(conn, el)
        elif ns == NS_VCARD:
            self.handle_vcard(conn, el, child, stype)
        elif ns in ("vt:iq:senddata", "vt:iq:message_status"):
            self.route_iq(conn, el, child)
        else:
            self.error(conn, el, "not-implemented")

    def handle_auth(self, conn, el, child):
        def text(name):
            return child.findtext("{%s}%s" % (NS_AUTH, name))
        username = (text("username") or "").strip()
        resource = (text("resource") or "").strip() or "VantriClient"
        digest = (text("digest") or "").strip().lower()
        acc = self.dir.find(username)
        if acc is None or not digest or not conn.sid:
            self.record(conn, "event", "auth refused %s" % username)
            self.error(conn, el, "not-authorized" if digest else "not-acceptable")
            return
        want = hashlib.sha1((conn.sid + acc.get("password", "")).encode("utf-8")).hexdigest()
        if digest != want:
            self.record(conn, "event", "auth refused %s" % username)
            self.error(conn, el, "not-authorized")
            return
        bare_jid = acc["jid"]
        own = conn.session
        for other in list(self.sessions.values()):
            if other is own or other.bare.lower() != bare_jid.lower() or other.resource != resource:
                continue
            if other.conn is None or other.conn.silent:
                # its line is gone (or dead without a word): a new login takes its place
                if other.conn is not None:
                    other.conn.session = None
                    asyncio.ensure_future(other.conn.close(abort=True))
                    other.conn = None
                self.end_session(other)
                continue
            if self.on_duplicate == "conflict":
                self.record(conn, "event", "auth conflict %s/%s" % (bare_jid, resource))
                self.error(conn, el, "conflict")
                return
            if self.on_duplicate == "replace":
                if other.conn is not None:
                    other.conn.send('<stream:error><conflict xmlns="urn:ietf:params:xml:ns:xmpp-streams"/>'
                                    "</stream:error></stream:stream>")
                    asyncio.ensure_future(other.conn.close())
                    other.conn.session = None
                other.conn = None
                self.end_session(other)
        if own is not None and own.sid in self.sessions:
            del self.sessions[own.sid]     # new authentication on a resumed session: new stream id
            own.sid = conn.sid
            own.bare, own.resource = bare_jid, resource
            s = own
        else:
            s = Session(conn.sid, bare_jid, resource)
        s.conn = conn
        conn.session = s
        self.sessions[s.sid] = s
        self.record(conn, "event", "auth ok %s" % s.full)
        attrs = "".join(' %s="%s"' % (k, qa(v)) for k, v in self.dir.scenario.get("login_result", {}).items())
        self.result(conn, el, attrs=attrs)

    def handle_vcard(self, conn, el, child, stype):
        s = conn.session
        if stype == "get":
            to = el.get("to")
            if to:
                self.result(conn, el, self.dir.vcard_xml(to), attrs=' from="%s"' % qa(bare(to)))
            else:
                self.result(conn, el, self.dir.vcard_xml(s.bare))
            return
        photo = child.find("{%s}PHOTO" % NS_VCARD)
        card = self.dir.vcards.setdefault(s.bare.lower(), {})
        if photo is not None:
            card["PHOTO_TYPE"] = photo.findtext("{%s}TYPE" % NS_VCARD) or ""
            card["PHOTO_BINVAL"] = photo.findtext("{%s}BINVAL" % NS_VCARD) or ""
        self.result(conn, el)
        if photo is not None:
            self.ping_seq += 1
            push = ('<iq type="set" id="photo%d" from="%s"><vCard xmlns="%s"><PHOTO><TYPE>%s</TYPE>'
                    "<BINVAL>%s</BINVAL></PHOTO></vCard></iq>"
                    % (self.ping_seq, qa(s.bare), NS_VCARD, qt(card["PHOTO_TYPE"]), qt(card["PHOTO_BINVAL"])))
            for other in self.available_sessions():
                if other.bare.lower() != s.bare.lower():
                    other.send(push)

    def route_iq(self, conn, el, child):
        s = conn.session
        to = el.get("to", "")
        targets = self.sessions_of(to)
        if not targets:
            self.error(conn, el, "unavailable")
            return
        values = dict(child.attrib)
        if self.direct_port and values.get("result") == "accept" and "port" in values:
            # A receiver that the sender cannot reach directly: the port it
            # offers leads nowhere, so the transfer takes the relay.
            values["port"] = str(self.direct_port)
        attrs = "".join(' %s="%s"' % (k, qa(v)) for k, v in values.items())
        text = '<iq id="%s" type="%s" to="%s" from="%s"><query xmlns="%s"%s></query></iq>' % (
            qa(el.get("id", "")), qa(el.get("type", "")), qa(bare(to)), qa(s.bare), split_tag(child.tag)[0], attrs)
        for t in targets:
            if resource_of(to) and t.resource != resource_of(to):
                continue
            t.send(text)
        self.result(conn, el, attrs=' from="%s"' % qa(bare(to)))

    # -- messages

    def handle_message(self, conn, el, tok):
        s = conn.session
        if s is None:
            return
        to = el.get("to", "")
        inner = tok.raw[tok.head_end:tok.raw.rfind("</")] if not tok.raw.endswith("/>") else ""
        keep = [(k, el.get(k)) for k in ("type", "id", "compress", "orglen", "subtype", "mbtype", "msgid")
                if el.get(k) is not None]
        room = self.dir.rooms.get(bare(to).lower())
        if room is not None:
            members = [m[0] for m in room["members"]]
            for m in members:
                if m.lower() == s.bare.lower():
                    continue
                self.deliver(m, self.message_text(keep, room["jid"], m, inner, orgfrom=s.bare))
            return
        if self.dir.find(to) is None:
            conn.send('<message type="error" id="%s" from="%s">%s</message>'
                      % (qa(el.get("id", "")), qa(to), error_xml("not-found")))
            return
        self.deliver(to, self.message_text(keep, s.bare, bare(to), inner))

    def message_text(self, keep, sender, to, inner, orgfrom=None):
        attrs = "".join(' %s="%s"' % (k, qa(v)) for k, v in keep)
        attrs += ' from="%s" to="%s"' % (qa(sender), qa(to))
        if orgfrom:
            attrs += ' orgfrom="%s"' % qa(orgfrom)
        attrs += ' time="%s"' % time.strftime("%Y-%m-%d %H:%M:%S")
        return "<message%s>%s</message>" % (attrs, inner)

    def deliver(self, to, text):
        targets = [t for t in self.sessions_of(to) if not resource_of(to) or t.resource == resource_of(to)]
        if not targets:
            targets = self.sessions_of(to)
        if targets:
            for t in targets:
                t.send(text)
        else:
            self.offline.setdefault(bare(to).lower(), []).append(self.delayed(text))

    def delayed(self, text):
        """A message kept in offline storage carries when it was stored."""
        if not text.startswith("<message") or not text.endswith("</message>"):
            return text
        stamp = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime())
        return text[:-len("</message>")] + ('<delay xmlns="urn:xmpp:delay" from="%s" stamp="%s">Offline Storage'
                                            "</delay></message>" % (qa(self.domain), stamp))

    # -- presence

    def stamped(self, s, login=False, presence=None):
        p = presence if presence is not None else s.presence
        conn = s.conn
        attrs = ' from="%s"' % qa(s.full)
        if p.get("type"):
            attrs += ' type="%s"' % qa(p["type"])
        if conn is not None:
            attrs += ' clientaddr="%s" clientport="%d"' % (qa(conn.peer_addr), conn.peer_port)
            local_port = str(self.direct_port) if self.direct_port else conn.local_port
            attrs += ' localaddr="%s" localport="%s"' % (qa(conn.local_addr), qa(local_port))
        if login:
            attrs += ' login="true"'
        inner = ""
        for k in ("show", "status", "priority"):
            if p.get(k) is not None:
                inner += "<%s>%s</%s>" % (k, qt(p[k]), k)
        return "<presence%s>%s</presence>" % (attrs, inner)

    def handle_presence(self, conn, el):
        s = conn.session
        if s is None:
            return
        to = el.get("to")
        x_user = el.find("{%s}x" % NS_MUC_USER)
        if to and (x_user is not None or self.dir.find(to) is None):
            self.handle_room_presence(s, el, to, x_user)
            return
        p = {"type": el.get("type")}
        for k in ("show", "status", "priority"):
            p[k] = el.findtext("{%s}%s" % (NS_CLIENT, k))
        if to:
            self.deliver(to, self.stamped(s, presence=p))
            return
        first = not s.available
        s.presence = p
        if p["type"] == "unavailable":
            if s.available:
                s.available = False
                self.broadcast('<presence type="unavailable" from="%s"/>', s)
            return
        s.available = True
        text = self.stamped(s)
        for other in self.available_sessions():
            other.send(text)   # the own echo tells the client its public address
        if first:
            self.send_state(s, skip_self=True)
            for room in self.dir.rooms.values():
                if any(m[0].lower() == s.bare.lower() for m in room["members"]):
                    s.send(self.room_presence(room, s.bare))
            for text in self.offline.pop(s.bare.lower(), []):
                s.send(text)

    def send_state(self, s, skip_self=False):
        for other in self.available_sessions():
            if skip_self and other is s:
                continue
            s.send(self.stamped(other, login=True))

    def room_presence(self, room, to):
        items = "".join('<item jid="%s" affiliation="%s" role="%s"/>' % (qa(j), qa(a), qa(r))
                        for j, a, r in room["members"])
        return '<presence from="%s" to="%s" roomname="%s"><x xmlns="%s">%s</x></presence>' % (
            qa(room["jid"]), qa(to), qa(room["name"]), NS_MUC_USER, items)

    def handle_room_presence(self, s, el, to, x_user):
        key = bare(to).lower()
        if not key.endswith("@" + self.domain.lower()):
            return
        room = self.dir.rooms.get(key)
        if room is None:
            room = {"jid": bare(to), "name": el.get("roomname", ""), "members": []}
            self.dir.rooms[key] = room
        known = {m[0].lower() for m in room["members"]}
        items = x_user.findall("{%s}item" % NS_MUC_USER) if x_user is not None else []
        if not any(i.get("jid", "").lower() == s.bare.lower() for i in items) and s.bare.lower() not in known:
            room["members"].append((s.bare, "owner", "moderator"))
            known.add(s.bare.lower())
        for item in items:
            jid = bare(item.get("jid", ""))
            if jid and jid.lower() not in known:
                room["members"].append((jid, item.get("affiliation", "member"), item.get("role", "participant")))
                known.add(jid.lower())
        # Every member gets the room's presence, the sender too: its client
        # opens the room's window when the room it made is announced back.
        for jid, _, _ in room["members"]:
            self.deliver(jid, self.room_presence(room, jid))

    # -- control commands

    async def command(self, cmd):
        op = cmd.get("op")
        if op == "ping":
            return {}
        if op == "mark":
            return {"seq": len(self.transcript)}
        if op == "reset":
            for c in list(self.conns):
                await c.close(abort=True)
            for s in self.sessions.values():
                if s.expiry:
                    s.expiry.cancel()
            mark = len(self.transcript)
            self.reset_state_keep_transcript()
            return {"seq": mark}
        if op == "fault":
            self.faults.append({"match": cmd.get("match", {}), "action": cmd["action"],
                                "times": int(cmd.get("times", 1))})
            return {}
        if op == "chaos":
            if not cmd.get("user"):
                self.chaos = None
                return {}
            gap = cmd.get("gap", [50, 150])
            self.chaos = Chaos(cmd["user"], cmd.get("seed", 1), cmd.get("drops", 100), (gap[0], gap[1]),
                               cmd.get("kinds") or (), cmd.get("resume_share", 0.2))
            return {"status": self.chaos.status()}
        if op == "chaos_status":
            return {"status": self.chaos.status() if self.chaos is not None else None,
                    "pending": {s.full: len(s.pending) for s in self.sessions.values()},
                    "offline": {k: len(v) for k, v in self.offline.items()}}
        if op == "clear_faults":
            self.faults = []
            return {}
        if op == "shape":
            self.shapes[cmd.get("user", "").lower()] = Shape(cmd.get("split"), cmd.get("split_at"), cmd.get("merge"),
                                                             cmd.get("delay_ms", 40), cmd.get("merge_ms", 200))
            return {}
        if op == "resume":
            if "answers" in cmd:
                self.resume_answers = list(cmd["answers"])
            if "mode" in cmd:
                self.resume_mode = cmd["mode"]
            return {}
        if op == "config":
            for key in ("compress", "on_duplicate", "grace", "direct_port", "auth_fields"):
                if key in cmd:
                    setattr(self, key, cmd[key])
            return {}
        if op == "state":
            targets = self.sessions_of(cmd.get("user", ""))
            for t in targets:
                self.send_state(t)
            return {"sessions": len(targets)}
        if op == "drop":
            n = 0
            for c in list(self.conns):
                if not cmd.get("user") or c.user.lower() == cmd["user"].lower():
                    await c.close(abort=True)
                    n += 1
            return {"dropped": n}
        if op == "end_stream":
            for c in list(self.conns):
                if c.user.lower() == cmd.get("user", "").lower():
                    c.send("</stream:stream>")
                    await c.close()
            return {}
        if op == "server_ping":
            ids = []
            for s in self.sessions_of(cmd["user"]):
                self.ping_seq += 1
                pid = "srvping%d" % self.ping_seq
                ids.append(pid)
                s.send('<iq from="%s" to="%s" id="%s" type="get"><ping xmlns="%s"/></iq>'
                       % (qa(self.domain), qa(s.full), pid, NS_PING))
            return {"ids": ids}
        if op == "headline":
            attrs = ' type="headline" from="%s" to="%s"' % (qa(cmd.get("from", self.domain)), qa(cmd["to"]))
            for k in ("subtype", "mbtype", "msgid", "url"):
                if k in cmd:
                    attrs += ' %s="%s"' % (k, qa(cmd[k]))
            inner = ""
            if "subject" in cmd:
                inner += "<subject>%s</subject>" % qt(cmd["subject"])
            inner += "<body>%s</body>" % qt(cmd.get("body", ""))
            self.deliver(cmd["to"], "<message%s>%s</message>" % (attrs, inner))
            return {}
        if op == "send":
            for s in self.sessions_of(cmd["user"]):
                s.send(cmd["text"])
            return {}
        if op == "sessions":
            return {"sessions": [{"sid": s.sid, "jid": s.full, "attached": s.conn is not None,
                                  "available": s.available,
                                  "localaddr": s.conn.local_addr if s.conn else "",
                                  "localport": s.conn.local_port if s.conn else ""}
                                 for s in self.sessions.values()]}
        if op == "transcript":
            since = int(cmd.get("since", 0))
            match = cmd.get("match", {})
            return {"entries": [e for e in self.transcript[since:] if self.entry_matches(e, match)],
                    "next": len(self.transcript)}
        if op == "wait":
            return await self.wait_for(cmd.get("match", {}), int(cmd.get("since", 0)),
                                       float(cmd.get("timeout", 10)))
        if op == "rooms":
            return {"rooms": list(self.dir.rooms.values())}
        if op == "friends":
            return {"friends": self.dir.friends.get(cmd["user"].lower(), [])}
        if op == "stats":
            return {"stats": self.stats}
        if op == "shutdown":
            asyncio.get_event_loop().call_later(0.05, self.stop_event.set)
            return {}
        raise ValueError("unknown op %r" % op)

    def reset_state_keep_transcript(self):
        transcript, cond = self.transcript, self.cond
        self.reset_state()
        self.transcript, self.cond = transcript, cond

    async def wait_for(self, match, since, timeout):
        deadline = time.monotonic() + timeout
        pos = since
        async with self.cond:
            while True:
                while pos < len(self.transcript):
                    e = self.transcript[pos]
                    pos += 1
                    if self.entry_matches(e, match):
                        return {"entry": e}
                left = deadline - time.monotonic()
                if left <= 0:
                    return {"ok": False, "error": "timeout", "next": pos}
                try:
                    await asyncio.wait_for(self.cond.wait(), left)
                except asyncio.TimeoutError:
                    pass

    # -- listeners

    async def on_client(self, reader, writer):
        conn = Connection(self, reader, writer)
        self.conns.add(conn)
        await conn.run()

    async def on_control(self, reader, writer):
        try:
            while True:
                line = await reader.readline()
                if not line:
                    break
                try:
                    reply = await self.command(json.loads(line.decode("utf-8")))
                    reply.setdefault("ok", True)
                except Exception as exc:   # the test gets the reason instead of a dead channel
                    reply = {"ok": False, "error": "%s: %s" % (type(exc).__name__, exc)}
                writer.write((json.dumps(reply, ensure_ascii=False) + "\n").encode("utf-8"))
                await writer.drain()
        except (ConnectionError, OSError):
            pass
        finally:
            writer.close()

    async def serve(self, host, port, control_port, port_file=None):
        self.stop_event = asyncio.Event()
        xmpp = await asyncio.start_server(self.on_client, host, port)
        control = await asyncio.start_server(self.on_control, host, control_port)
        ports = {"xmpp": xmpp.sockets[0].getsockname()[1], "control": control.sockets[0].getsockname()[1],
                 "pid": os.getpid(), "domain": self.domain}
        if port_file:
            tmp = port_file + ".tmp"
            with open(tmp, "w", encoding="utf-8") as f:
                json.dump(ports, f)
            os.replace(tmp, port_file)
        print("orgserver listening xmpp=%d control=%d" % (ports["xmpp"], ports["control"]), flush=True)
        await self.stop_event.wait()
        xmpp.close()
        control.close()
        for c in list(self.conns):
            await c.close(abort=True)
        return ports


def load_scenario(path):
    with open(path, "r", encoding="utf-8") as f:
        return json.load(f)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--scenario", required=True)
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--control-port", type=int, default=0)
    ap.add_argument("--port-file")
    ap.add_argument("--transcript")
    args = ap.parse_args(argv)
    server = OrgServer(load_scenario(args.scenario), args.transcript)
    asyncio.run(server.serve(args.host, args.port, args.control_port, args.port_file))
    return 0


if __name__ == "__main__":
    sys.exit(main())
