#!/usr/bin/env python3
"""Self-check of the scripted organisation server: a small Python client walks
the login chain, routes messages, presences and rooms, resumes sessions and
asks for faults, against a real server process on 127.0.0.1."""

import base64
import hashlib
import json
import os
import socket
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import orgserver  # noqa: E402
import orgserver_ctl  # noqa: E402

SCENARIO = os.path.join(HERE, "scenarios", "default.json")
DOMAIN = "vantri.test"
PASSWORDS = {"alice": "alice-pw", "bob": "bob-pw", "carol": "carol-pw", "dave": "dave-pw"}


class Client:
    """A blocking test client that keeps the raw writes it received."""

    def __init__(self, port, resume_sid=None):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        self.scanner = orgserver.StreamScanner()
        self.tokens = []
        self.writes = []
        self.sid = None
        self.n = 0
        if resume_sid is None:
            self.open()

    def send(self, text):
        self.sock.sendall(text.encode("utf-8"))

    def open(self):
        self.send('<?xml version="1.0"?><stream:stream to="%s" xml:lang="zh-cn" xmlns="jabber:client" '
                  'xmlns:stream="http://etherx.jabber.org/streams" version="1.0" '
                  'clientversion="2.0.0_201202021021">' % DOMAIN)
        head = self.next_token(kind="open")
        self.sid = ET.fromstring(head.raw + "</stream:stream>").get("id")

    def recv_raw(self, n=65536, timeout=5):
        self.sock.settimeout(timeout)
        data = self.sock.recv(n)
        if data:
            self.writes.append(data)
        return data

    def next_token(self, kind="stanza", timeout=5, contains=None):
        deadline = time.monotonic() + timeout
        while True:
            for i, tok in enumerate(self.tokens):
                if tok.kind == kind and (contains is None or contains in tok.raw):
                    return self.tokens.pop(i)
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no %s containing %r" % (kind, contains))
            try:
                data = self.recv_raw(timeout=left)
            except socket.timeout:
                continue
            if not data:
                raise AssertionError("connection closed while waiting for %r" % contains)
            self.tokens.extend(self.scanner.feed(data.decode("utf-8")))

    def stanza(self, contains=None, timeout=5):
        tok = self.next_token(contains=contains, timeout=timeout)
        return orgserver.parse_stanza(tok.raw), tok.raw

    def silent(self, contains, timeout=0.5):
        try:
            self.next_token(contains=contains, timeout=timeout)
        except AssertionError:
            return True
        return False

    def iq(self, body, itype="get", attrs=""):
        self.n += 1
        iid = "q%d" % self.n
        self.send('<iq type="%s" id="%s"%s>%s</iq>' % (itype, iid, attrs, body))
        return self.stanza('id="%s"' % iid)

    def login(self, user, password=None, resource="VantriClient"):
        jid = "%s@%s" % (user, DOMAIN)
        fields, _ = self.iq('<query xmlns="jabber:iq:auth"><username>%s</username></query>' % jid,
                            attrs=' to="%s" localaddr="192.168.1.%d" localport="40%02d"'
                            % (DOMAIN, len(user), len(user)))
        digest = hashlib.sha1((self.sid + (password or PASSWORDS[user])).encode("utf-8")).hexdigest()
        return self.iq('<query xmlns="jabber:iq:auth"><username>%s</username><resource>%s</resource>'
                       '<digest>%s</digest></query>' % (jid, resource, digest), "set")

    def online(self, user):
        res, _ = self.login(user)
        assert res.get("type") == "result", res.attrib
        self.send("<presence><priority>8</priority></presence>")
        self.stanza('from="%s@%s/' % (user, DOMAIN))   # own echo
        return self

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


def query_items(iq, ns, tag):
    """Items of an answer, unpacking a compressed payload as the client does."""
    q = iq.find("{%s}query" % ns)
    if (q.get("compress") or "").lower() == "zip":
        data = zlib.decompress(base64.b64decode(q.text))
        assert len(data) == int(q.get("orglen")), "orglen"
        q = ET.fromstring("<iq><query>" + data.decode("utf-8") + "</query></iq>").find("query")
        return q.findall(tag), True
    return q.findall("{%s}%s" % (ns, tag)), False


class ScannerTest(unittest.TestCase):
    STREAM = ('<<ABC>><?xml version="1.0"?><stream:stream to="x" a=\'>\'>'
              '<presence/>  <message to="b"><body>1 &lt; 2 <![CDATA[</x><y>]]></body><a/></message>'
              '<iq type="get" id="1"><query xmlns="q"/></iq></stream:stream>')

    def tokens(self, pieces):
        sc = orgserver.StreamScanner()
        out = []
        for p in pieces:
            out.extend((t.kind, t.raw) for t in sc.feed(p))
        return out

    def test_every_split_point_gives_the_same_tokens(self):
        whole = self.tokens([self.STREAM])
        self.assertEqual([k for k, _ in whole], ["resume", "decl", "open", "stanza", "stanza", "stanza", "close"])
        for cut in range(1, len(self.STREAM)):
            self.assertEqual(self.tokens([self.STREAM[:cut], self.STREAM[cut:]]), whole, cut)
        self.assertEqual(self.tokens(list(self.STREAM)), whole)


class OrgServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        if orgserver_ctl.start(cls.tmp.name, "self", SCENARIO) != 0:
            raise RuntimeError("server did not start")
        with open(os.path.join(cls.tmp.name, "self.port"), encoding="utf-8") as f:
            cls.ports = json.load(f)

    @classmethod
    def tearDownClass(cls):
        orgserver_ctl.stop(cls.tmp.name, "self")
        cls.tmp.cleanup()

    def setUp(self):
        self.clients = []
        self.mark = self.ctl(op="reset")["seq"]

    def tearDown(self):
        for c in self.clients:
            c.close()
        # no write of this test ended with a newline
        for e in self.ctl(op="transcript", since=self.mark, match={"dir": "out"})["entries"]:
            self.assertFalse(e["text"].endswith("\n"), e)

    def ctl(self, **cmd):
        reply = orgserver_ctl.control(self.ports["control"], cmd, timeout=15)
        self.assertTrue(reply.get("ok"), reply)
        return reply

    def client(self, **kw):
        c = Client(self.ports["xmpp"], **kw)
        self.clients.append(c)
        return c

    def test_login_chain(self):
        c = self.client()
        self.assertTrue(c.sid)
        res, raw = c.login("alice")
        self.assertEqual(res.get("type"), "result")
        self.assertEqual(res.get("webmailserver"), "127.0.0.1")
        self.assertEqual(res.get("bulletinusecas"), "TRUE")
        self.assertEqual(res.get("transproxy"), "all:7010:1;relay.vantri.test:7011:0")
        disco, _ = c.iq('<query xmlns="http://jabber.org/protocol/disco#items"/>',
                        attrs=' from="alice@vantri.test" to="vantri.test"')
        self.assertEqual(disco.get("type"), "result")
        groups, packed = query_items(c.iq('<query xmlns="vt:iq:group"/>')[0], "vt:iq:group", "group")
        self.assertFalse(packed)
        self.assertIn("/研发部/客户端组", [g.text for g in groups])
        users, _ = query_items(c.iq('<query xmlns="vt:iq:allusers"/>')[0], "vt:iq:allusers", "item")
        self.assertEqual(sorted(u.get("jid") for u in users),
                         ["alice@vantri.test", "bob@vantri.test", "carol@vantri.test", "dave@vantri.test"])
        roster, _ = query_items(c.iq('<query xmlns="jabber:iq:roster"/>')[0], "jabber:iq:roster", "item")
        friends = [i.get("jid") for i in roster if i.get("subtype") == "myfriends"]
        self.assertEqual(friends, ["bob@vantri.test"])
        placed = {i.get("jid"): i.findtext("{jabber:iq:roster}group") for i in roster if not i.get("subtype")}
        self.assertEqual(placed["carol@vantri.test"], "/市场部")
        self.assertNotIn("dave@vantri.test", placed)   # no department
        c.send("<presence><priority>8</priority></presence>")
        echo, _ = c.stanza("<presence")
        self.assertEqual(echo.get("from"), "alice@vantri.test/VantriClient")
        self.assertEqual(echo.get("clientaddr"), "127.0.0.1")
        self.assertEqual(echo.get("localaddr"), "192.168.1.5")
        self.assertEqual(echo.get("localport"), "4005")
        self.assertIsNone(echo.get("login"))
        self.ctl(op="wait", since=self.mark, match={"dir": "in", "contains": "<priority>8</priority>"})

    def test_refused_logins(self):
        cases = [("wrong password", "alice", "nope", "not-authorized"),
                 ("unknown user", "zed", "x", "not-authorized")]
        for name, user, pw, cond in cases:
            with self.subTest(name):
                c = self.client()
                res, _ = c.login(user, pw)
                self.assertEqual(res.get("type"), "error")
                self.assertIsNotNone(res.find("{jabber:client}error/{%s}%s" % (orgserver.NS_STANZAS, cond)))
        self.assertEqual(self.ctl(op="sessions")["sessions"], [])
        first = self.client()
        self.assertEqual(first.login("alice")[0].get("type"), "result")
        second = self.client()
        res, _ = second.login("alice")
        self.assertEqual(res.get("type"), "error")
        self.assertIsNotNone(res.find("{jabber:client}error/{%s}conflict" % orgserver.NS_STANZAS))
        self.assertEqual(len(self.ctl(op="sessions")["sessions"]), 1)

    def test_compressed_answers_unpack_to_the_plain_items(self):
        c = self.client()
        c.login("alice")
        plain = {}
        for ns, tag in (("vt:iq:group", "group"), ("vt:iq:allusers", "item"), ("jabber:iq:roster", "item"),
                        ("vt:iq:allgroup", "group")):
            items, packed = query_items(c.iq('<query xmlns="%s"/>' % ns)[0], ns, tag)
            self.assertFalse(packed)
            plain[ns] = [ET.tostring(i) for i in items]
        self.ctl(op="config", compress="always")
        for ns, tag in (("vt:iq:group", "group"), ("vt:iq:allusers", "item"), ("jabber:iq:roster", "item"),
                        ("vt:iq:allgroup", "group")):
            items, packed = query_items(c.iq('<query xmlns="%s"/>' % ns)[0], ns, tag)
            self.assertTrue(packed)
            self.assertEqual([ET.tostring(i).replace(b"ns0:", b"").replace(b' xmlns:ns0="%s"' % ns.encode(), b"")
                              for i in items],
                             [i.replace(b"ns0:", b"").replace(b' xmlns:ns0="%s"' % ns.encode(), b"")
                              for i in plain[ns]])
        users, _ = query_items(c.iq('<query xmlns="vt:iq:groupusers" groupfullname="/市场部"/>')[0],
                               "vt:iq:groupusers", "item")
        self.assertEqual([u.get("jid") for u in users], ["carol@vantri.test"])

    def test_messages_receipts_and_presence_between_two_clients(self):
        a = self.client().online("alice")
        b = self.client().online("bob")
        seen, _ = a.stanza('from="bob@vantri.test/VantriClient"')   # bob's login reaches alice live
        self.assertIsNone(seen.get("login"))
        body = "你好 <b>&amp; \"x\" " + "长" * 7000
        packed = base64.b64encode(zlib.compress(body.encode("utf-8"))).decode()
        for text, extra in ((body, ""), (packed, ' compress="zip" orglen="%d"' % len(body.encode("utf-8")))):
            esc = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            a.send('<message type="chat" id="M1" to="bob@vantri.test" from="alice@vantri.test/x"%s>'
                   '<body>%s</body></message>' % (extra, esc))
            msg, _ = b.stanza("<message")
            self.assertEqual(msg.get("from"), "alice@vantri.test")
            self.assertEqual(msg.findtext("{jabber:client}body"), text)
            self.assertEqual(msg.get("compress"), "zip" if extra else None)
            self.assertIsNone(msg.get("orgfrom"))
        b.send('<iq id="R1" type="set" to="alice@vantri.test" from="bob@vantri.test"><query '
               'xmlns="vt:iq:message_status" result="reach" sendid="M1"></query></iq>')
        receipt, _ = a.stanza("message_status")
        self.assertEqual(receipt.get("from"), "bob@vantri.test")
        self.assertEqual(receipt.find("{vt:iq:message_status}query").get("sendid"), "M1")
        b.stanza('id="R1"')
        b.send('<presence><show>dnd</show><status>开会 &amp; 午饭</status></presence>')
        p, _ = a.stanza("<show>dnd</show>")
        self.assertEqual(p.findtext("{jabber:client}status"), "开会 & 午饭")
        self.assertEqual(p.get("clientaddr"), "127.0.0.1")
        a.send('<message type="chat" id="M2" to="nobody@vantri.test"><body>x</body></message>')
        err, _ = a.stanza('type="error"')
        self.assertEqual(err.get("id"), "M2")
        b.send("</stream:stream>")
        gone, _ = a.stanza('type="unavailable"')
        self.assertEqual(gone.get("from"), "bob@vantri.test/VantriClient")

    def test_state_at_login_offline_messages_and_refresh(self):
        a = self.client().online("alice")
        a.send('<message type="chat" id="M3" to="carol@vantri.test"><body>留言</body></message>')
        c = self.client()
        c.login("carol")
        self.assertTrue(c.silent("留言"))      # held until carol is present
        c.send("<presence><priority>8</priority></presence>")
        state, _ = c.stanza('from="alice@vantri.test/')
        self.assertEqual(state.get("login"), "true")
        msg, _ = c.stanza("留言")
        self.assertEqual(msg.get("from"), "alice@vantri.test")
        # stored for the offline peer: when it was stored, in UTC
        delay = msg.find("{urn:xmpp:delay}delay")
        self.assertIsNotNone(delay)
        stored = time.mktime(time.strptime(delay.get("stamp"), "%Y-%m-%dT%H:%M:%SZ")) - time.timezone
        self.assertLess(abs(stored - time.time()), 60)
        c.send('<iq type="get"><query xmlns="vt:iq:refreshrosterstate"/></iq>')
        again, _ = c.stanza('from="alice@vantri.test/')
        self.assertEqual(again.get("login"), "true")

    def test_room_fan_out(self):
        a = self.client().online("alice")
        b = self.client().online("bob")
        a.stanza('from="bob@')
        room = "1A2B3C@vantri.test"
        a.send('<presence from="alice@vantri.test" to="%s" roomname="项目 &amp; 组"><x xmlns="%s"/>'
               "<x xmlns='%s'><item jid='alice@vantri.test' affiliation='owner' role='moderator'/>"
               "<item jid='bob@vantri.test' affiliation='member' role='participant'/>"
               "<item jid='carol@vantri.test' affiliation='member' role='participant'/></x></presence>"
               % (room, orgserver.NS_MUC, orgserver.NS_MUC_USER))
        inv, _ = b.stanza('roomname=')
        self.assertEqual(inv.get("from"), room)
        self.assertEqual(inv.get("roomname"), "项目 & 组")
        items = inv.findall("{%s}x/{%s}item" % (orgserver.NS_MUC_USER, orgserver.NS_MUC_USER))
        self.assertEqual([(i.get("jid"), i.get("affiliation")) for i in items],
                         [("alice@vantri.test", "owner"), ("bob@vantri.test", "member"),
                          ("carol@vantri.test", "member")])
        echo, _ = a.stanza('roomname=')             # the sender's room is announced back
        self.assertEqual((echo.get("from"), echo.get("to")), (room, "alice@vantri.test"))
        b.send('<message type="chat" id="G1" to="%s" from="bob@vantri.test"><body>大家好</body></message>' % room)
        msg, _ = a.stanza("大家好")
        self.assertEqual((msg.get("from"), msg.get("orgfrom")), (room, "bob@vantri.test"))
        self.assertTrue(b.silent("大家好"))
        c = self.client().online("carol")
        inv, _ = c.stanza("roomname=")            # invitation kept for the offline member
        msg, _ = c.stanza("大家好")
        self.assertEqual(msg.get("orgfrom"), "bob@vantri.test")

    def test_resume(self):
        a = self.client().online("alice")
        sid = a.sid
        self.assertEqual(self.ctl(op="drop", user="alice@vantri.test")["dropped"], 1)
        b = self.client().online("bob")
        b.send('<message type="chat" id="M4" to="alice@vantri.test"><body>while away</body></message>')
        cases = [("forced refusal", ["01"], b"<<01>>"), ("garbage", ["garbage"], b"<<zz>>"),
                 ("unknown session", [], b"<<01>>"), ("resumed", [], b"<<00>>")]
        for name, answers, expect in cases:
            with self.subTest(name):
                self.ctl(op="resume", answers=answers)
                r = self.client(resume_sid=sid)
                r.send("<<%s>>" % (sid if name != "unknown session" else "NOSUCH"))
                self.assertEqual(r.recv_raw(6), expect)
        r.scanner.implicit_stream()
        r.stanza("while away")                    # kept for the detached session
        r.send('<iq type="get" id="P1"><ping xmlns="urn:xmpp:ping"/></iq>')
        r.stanza('id="P1"')
        self.ctl(op="resume", mode="header")
        self.ctl(op="drop", user="alice@vantri.test")
        r2 = self.client(resume_sid=sid)
        r2.send("<<%s>>" % sid)
        self.assertEqual(r2.recv_raw(6), b"<<00>>")
        head = r2.next_token(kind="open")
        new_sid = ET.fromstring(head.raw + "</stream:stream>").get("id")
        r2.sid = new_sid
        r2.scanner.depth = 1
        self.assertEqual(r2.login("alice")[0].get("type"), "result")   # no conflict with itself
        self.assertEqual([s["sid"] for s in self.ctl(op="sessions")["sessions"]
                          if s["jid"].startswith("alice")], [new_sid])

    def test_faults_and_write_shaping(self):
        c = self.client()
        c.login("alice")
        for action, check in (("error", "internal-server-error"), ("conflict", "conflict")):
            with self.subTest(action):
                self.ctl(op="fault", match={"ns": "vt:iq:group"}, action=action)
                res, _ = c.iq('<query xmlns="vt:iq:group"/>')
                self.assertEqual(res.get("type"), "error")
                self.assertIsNotNone(res.find("{jabber:client}error/{%s}%s" % (orgserver.NS_STANZAS, check)))
        self.ctl(op="fault", match={"ns": "vt:iq:group"}, action="badzip")
        res, _ = c.iq('<query xmlns="vt:iq:group"/>')
        q = res.find("{vt:iq:group}query")
        self.assertEqual((res.get("type"), q.get("compress")), ("result", "zip"))
        with self.assertRaises(zlib.error):
            zlib.decompress(base64.b64decode(q.text))
        self.ctl(op="fault", match={"ns": "vt:iq:allusers"}, action="silence")
        c.send('<iq type="get" id="S1"><query xmlns="vt:iq:allusers"/></iq>')
        self.assertTrue(c.silent('id="S1"'))
        self.assertEqual(c.iq('<query xmlns="vt:iq:allusers"/>')[0].get("type"), "result")  # only once
        self.ctl(op="shape", user="alice@vantri.test", split_at=[3, 10])
        before = len(c.writes)
        res, raw = c.iq('<query xmlns="vt:iq:userconfig"/>')
        self.assertEqual(len(c.writes[before]), 3)
        self.assertEqual(res.find("{vt:iq:userconfig}query").findtext("{vt:iq:userconfig}xmpp_send_file_size"), "20")
        self.ctl(op="shape", user="alice@vantri.test", merge=2, merge_ms=2000)
        c.send('<iq type="get" id="A"><ping xmlns="urn:xmpp:ping"/></iq>')
        self.assertTrue(c.silent('id="A"', 0.3))
        c.send('<iq type="get" id="B"><ping xmlns="urn:xmpp:ping"/></iq>')
        c.stanza('id="B"')
        self.assertIn(b'id="A"', c.writes[-1])
        self.assertIn(b'id="B"', c.writes[-1])
        c.send('<iq type="get" id="C"><ping xmlns="urn:xmpp:ping"/></iq>')
        c.stanza('id="C"', timeout=5)               # alone, once the group's time is up
        self.assertTrue(c.writes[-1].startswith(b'<iq type="result" id="C"'))
        self.ctl(op="fault", match={"stanza": "stream"}, action="drop")
        dropped = socket.create_connection(("127.0.0.1", self.ports["xmpp"]), timeout=5)
        dropped.sendall(b'<?xml version="1.0"?><stream:stream to="vantri.test">')
        self.assertEqual(dropped.recv(100), b"")   # no stream header, the socket is gone
        dropped.close()
        self.ctl(op="fault", match={"ns": "jabber:iq:roster"}, action="drop")
        c.send('<iq type="get" id="D1"><query xmlns="jabber:iq:roster"/></iq>')
        self.assertEqual(c.recv_raw(), b"")

    def test_what_a_server_without_the_extensions_does(self):
        """Requests to a host the server does not know itself as are refused;
        the authentication fields offered can be set (a plain password only)."""
        c = self.client()
        res, _ = c.iq('<query xmlns="jabber:iq:auth"><username>alice@vantri.test</username></query>',
                      attrs=' to="127.0.0.1"')
        self.assertEqual(res.get("type"), "error")
        self.assertIsNotNone(res.find("{jabber:client}error/{urn:ietf:params:xml:ns:xmpp-stanzas}"
                                      "remote-server-not-found"))
        self.ctl(op="config", auth_fields=["username", "password", "resource"])
        res, _ = c.iq('<query xmlns="jabber:iq:auth"><username>alice@vantri.test</username></query>',
                      attrs=' to="vantri.test"')
        q = res.find("{jabber:iq:auth}query")
        self.assertEqual([split[1] for split in (orgserver.split_tag(e.tag) for e in q)],
                         ["username", "password", "resource"])

    def test_a_silent_line(self):
        """A line gone silent writes nothing and handles nothing, and stays
        open; a resume on a new line takes its session, and so does a new
        login of the same resource."""
        a = self.client().online("alice")
        b = self.client().online("bob")
        self.ctl(op="chaos", user="alice@vantri.test", seed=1, drops=1, gap=[1, 1], kinds=["silent"],
                 resume_share=0)
        b.send('<message type="chat" id="S1" to="alice@vantri.test"><body>into the silence</body></message>')
        self.ctl(op="wait", match={"dir": "event", "contains": "chaos silent"}, timeout=5)
        self.assertTrue(a.silent("into the silence", 1))
        a.send('<iq type="get" id="P9"><ping xmlns="urn:xmpp:ping"/></iq>')
        self.assertTrue(a.silent('id="P9"', 1))
        self.assertEqual(self.ctl(op="sessions")["sessions"][0]["attached"], True)
        r = self.client(resume_sid=a.sid)
        r.send("<<%s>>" % a.sid)
        self.assertEqual(r.recv_raw(6), b"<<00>>")
        r.scanner.implicit_stream()
        r.send('<iq type="get" id="P10"><ping xmlns="urn:xmpp:ping"/></iq>')
        r.stanza('id="P10"')
        # a new login while the session's line is silent replaces it
        self.ctl(op="chaos", user="alice@vantri.test", seed=1, drops=1, gap=[1, 1], kinds=["silent"],
                 resume_share=0)
        r.send('<iq type="get" id="P11"><ping xmlns="urn:xmpp:ping"/></iq>')
        self.ctl(op="wait", match={"dir": "event", "contains": "chaos silent"}, timeout=5)
        n = self.client()
        res, _ = n.login("alice")
        self.assertEqual(res.get("type"), "result")

    def test_chaos_drops(self):
        """Each drop kind at its point, what the session keeps, the same seed
        giving the same drops."""
        from chaos import Chaos
        seq = lambda seed: [(c.on_read() or c.on_write() or c.on_resume()) for c in [Chaos("a", seed, 30, (1, 4))]
                            for _ in range(200)]
        self.assertEqual(seq(7), seq(7))
        self.assertEqual(sum(1 for k in seq(7) if k), 30)
        cases = [("before_read", False, False), ("after_read", True, False),
                 ("before_write", True, True), ("after_write", True, False)]
        for kind, delivered, kept in cases:
            with self.subTest(kind):
                self.ctl(op="reset")
                a = self.client().online("alice")
                b = self.client().online("bob")
                self.ctl(op="chaos", user="alice@vantri.test", seed=3, drops=1, gap=[1, 1], kinds=[kind],
                         resume_share=0)
                if kind.endswith("_read"):
                    a.send('<message type="chat" id="C1" to="bob@vantri.test"><body>c1</body></message>')
                else:
                    b.send('<message type="chat" id="C1" to="alice@vantri.test"><body>c1</body></message>')
                with self.assertRaises((AssertionError, ConnectionError)):
                    a.stanza("never", timeout=3)     # the line is gone
                st = self.ctl(op="chaos_status")
                self.assertEqual(st["status"]["by_kind"], {kind: 1})
                if kind.endswith("_read"):
                    self.assertEqual(not b.silent("c1", 1), delivered)
                else:
                    self.assertEqual(sum(st["pending"].values()) == 1, kept)
        # a resume after a drop is dropped too (unanswered or right after "<<00>>"); the next one
        # gets what waited for the session
        for seed in (1, 2, 3, 4):
            with self.subTest(resume_seed=seed):
                self.ctl(op="reset")
                a = self.client().online("alice")
                b = self.client().online("bob")
                self.ctl(op="chaos", user="alice@vantri.test", seed=seed, drops=2, gap=[1, 1],
                         kinds=["before_write"], resume_share=1)
                b.send('<message type="chat" id="C2" to="alice@vantri.test"><body>c2</body></message>')
                self.ctl(op="wait", match={"dir": "event", "contains": "chaos before_write"}, timeout=5)
                first = self.client(resume_sid=a.sid)
                first.send("<<%s>>" % a.sid)
                try:
                    answer = first.recv_raw(6) + first.recv_raw(100)
                except ConnectionError:
                    answer = b"reset"
                # a reset may throw away "<<00>>" before the client reads it, as on a dead line
                self.assertIn(answer, (b"", b"reset", b"<<00>>", b"<<00>>reset"))
                resume_kind = [k for k in self.ctl(op="chaos_status")["status"]["by_kind"] if k.startswith("resume")]
                self.assertEqual(len(resume_kind), 1)
                if answer.startswith(b"<<00>>"):
                    self.assertEqual(resume_kind, ["resume_answered"])
                second = self.client(resume_sid=a.sid)
                second.send("<<%s>>" % a.sid)
                self.assertEqual(second.recv_raw(6), b"<<00>>")
                second.scanner.implicit_stream()
                second.stanza("c2")

    def test_pushes_and_queries(self):
        a = self.client().online("alice")
        b = self.client().online("bob")
        ping = self.ctl(op="server_ping", user="alice@vantri.test")["ids"][0]
        req, _ = a.stanza("urn:xmpp:ping")
        a.send('<iq from="%s" to="%s" id="%s" type="result"/>' % (req.get("to"), req.get("from"), ping))
        self.ctl(op="wait", since=self.mark, match={"dir": "in", "contains": 'id="%s" type="result"' % ping})
        self.ctl(op="headline", to="alice@vantri.test", subtype="mail", mbtype="new", msgid="7", body="新邮件 <1>")
        h, _ = a.stanza('type="headline"')
        self.assertEqual((h.get("subtype"), h.findtext("{jabber:client}body")), ("mail", "新邮件 <1>"))
        card, _ = a.iq('<vCard xmlns="vcard-temp"/>', attrs=' from="alice@vantri.test" to="bob@vantri.test"')
        self.assertEqual(card.get("from"), "bob@vantri.test")
        self.assertEqual(card.findtext("{vcard-temp}vCard/{vcard-temp}PHOTO/{vcard-temp}TYPE"), "image/png")
        own, _ = a.iq('<vCard xmlns="vcard-temp"/>')
        self.assertIsNone(own.get("from"))
        self.assertEqual(own.findtext("{vcard-temp}vCard/{vcard-temp}FN"), "张丽")
        a.iq('<vCard xmlns="vcard-temp"><PHOTO><TYPE>image/gif</TYPE><BINVAL>R0lG</BINVAL></PHOTO></vCard>', "set")
        push, _ = b.stanza("R0lG")
        self.assertEqual((push.get("type"), push.get("from")), ("set", "alice@vantri.test"))
        mods, _ = a.iq('<query xmlns="vt:iq:module"/>')
        ids = [m.get("id") for m in mods.iter("{vt:iq:module}module")]
        self.assertEqual(ids, ["m1", "m2"])
        a.iq('<query xmlns="vt:iq:setuserroster"><item jid="carol@vantri.test"/><item jid="dave@vantri.test"/>'
             "</query>", "set")
        a.iq('<query xmlns="vt:iq:deluserroster"><item jid="BOB@vantri.test"/></query>', "set")
        self.assertEqual(self.ctl(op="friends", user="alice@vantri.test")["friends"],
                         ["carol@vantri.test", "dave@vantri.test"])
        a.send('<iq id="F1" type="set" to="bob@vantri.test" from="alice@vantri.test"><query xmlns="vt:iq:senddata" '
               'result="startsend" sendid="T1" filename="a&amp;b.txt" start="0" size="10"></query></iq>')
        sig, _ = b.stanza("senddata")
        q = sig.find("{vt:iq:senddata}query")
        self.assertEqual((sig.get("from"), q.get("filename"), q.get("size")), ("alice@vantri.test", "a&b.txt", "10"))
        # Out of each other's direct reach: the presences stamped from then
        # on and the accepts routed give the test's port in place of theirs.
        for forced, expected in ((0, "5222"), (1, "1")):
            self.ctl(op="config", direct_port=forced)
            b.send('<iq id="F%d" type="set" to="alice@vantri.test" from="bob@vantri.test"><query xmlns="vt:iq:senddata" '
                   'result="accept" sendid="T1" port="5222"></query></iq>' % (2 + forced))
            sig, _ = a.stanza('result="accept"')
            self.assertEqual(sig.find("{vt:iq:senddata}query").get("port"), expected)
        self.assertEqual(self.ctl(op="state", user="alice@vantri.test")["sessions"], 1)
        states = [a.stanza('localport="1"')[0] for _ in range(2)]
        self.assertEqual(sorted((st.tag, st.get("from").split("/")[0]) for st in states),
                         [("{jabber:client}presence", "alice@vantri.test"), ("{jabber:client}presence", "bob@vantri.test")])
        self.ctl(op="config", direct_port=0)
        self.ctl(op="state", user="alice@vantri.test")
        self.assertTrue(a.silent('localport="1"'))


if __name__ == "__main__":
    unittest.main()
