#!/usr/bin/env python3
"""Checks a running Prosody set up by prosody-ctl.sh against what the Vantri
client sends and expects, with a small XMPP client of its own (Python 3
standard library only): the digest login with its result attributes, refusal
and conflict, the directory and roster queries, presence stamps and the state
at login, chat messages with the sender's bare jid and a send time, receipts
and file-transfer signals with the expected "from", the id-less roster-state
refresh, friends added and removed, and discussion-group rooms.

Usage: check_prosody.py PORTFILE [unittest options]
  (or the port file in the environment variable VANTRI_PROSODY_PORTFILE)
"""

import hashlib
import json
import os
import socket
import sys
import time
import unittest
import xml.etree.ElementTree as ET

NS_CLIENT = "jabber:client"
NS_AUTH = "jabber:iq:auth"
NS_MUC_USER = "http://jabber.org/protocol/muc#user"
DIRECTORY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "directory.json")
SERVER = {}


def local(tag):
    return tag.rsplit("}", 1)[-1]


def child(el, name):
    return next((c for c in el if local(c.tag) == name), None)


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


class Client:
    """One client connection: writes text, reads complete top-level stanzas."""

    def __init__(self):
        self.sock = socket.create_connection(("127.0.0.1", SERVER["xmpp"]), timeout=10)
        self.parser = ET.XMLPullParser(events=("start", "end"))
        self.depth = 0
        self.stanzas = []
        self.stream_id = None
        self.seq = 0
        self.jid = None

    def close(self):
        """Ends the stream and waits until the server has closed its side: its
        session is gone then, so the next login with this resource meets no
        conflict with it."""
        try:
            self.send("</stream:stream>")
            self.sock.shutdown(socket.SHUT_WR)
            self.sock.settimeout(10)
            while self.sock.recv(65536):
                pass
        except OSError:
            pass
        self.sock.close()

    def send(self, text):
        self.sock.sendall(text.encode("utf-8"))

    def _pump(self, deadline):
        self.sock.settimeout(max(0.05, deadline - time.monotonic()))
        try:
            data = self.sock.recv(65536)
        except socket.timeout:
            return
        if not data:
            raise ConnectionError("server closed the stream")
        self.parser.feed(data)
        for event, el in self.parser.read_events():
            if event == "start":
                if self.depth == 0:
                    self.stream_id = el.get("id")
                self.depth += 1
            else:
                self.depth -= 1
                if self.depth == 1:
                    self.stanzas.append(el)

    def wait(self, match, timeout=10.0, what="stanza"):
        """The first stanza (taken off the queue) for which match(el) holds."""
        deadline = time.monotonic() + timeout
        while True:
            for el in self.stanzas:
                if match(el):
                    self.stanzas.remove(el)
                    return el
            if time.monotonic() >= deadline:
                raise AssertionError("no %s within %.0f s; got %s" % (
                    what, timeout, [ET.tostring(e, encoding="unicode") for e in self.stanzas]))
            self._pump(deadline)

    def none(self, match, timeout=1.0):
        """True when no such stanza arrives within timeout."""
        try:
            self.wait(match, timeout)
            return False
        except AssertionError:
            return True

    def next_id(self):
        self.seq += 1
        return "c%d" % self.seq

    def answer(self, iq_id):
        return self.wait(lambda e: local(e.tag) == "iq" and e.get("id") == iq_id, what="answer to " + iq_id)

    def iq(self, inner, kind="get", attrs=""):
        iq_id = self.next_id()
        self.send('<iq type="%s" id="%s"%s>%s</iq>' % (kind, iq_id, attrs, inner))
        return self.answer(iq_id)

    def login(self, jid, password, resource="VantriClient"):
        """Stream and digest login as the client does them; the answer to the set."""
        self.jid = jid
        domain = jid.split("@")[1]
        self.send('<?xml version="1.0"?><stream:stream to="%s" xml:lang="zh-cn" xmlns="jabber:client" '
                  'xmlns:stream="http://etherx.jabber.org/streams" version="1.0" '
                  'clientversion="2.0.0_201202021021">' % domain)
        deadline = time.monotonic() + 10
        while self.stream_id is None and time.monotonic() < deadline:
            self._pump(deadline)
        fields = self.iq('<query xmlns="jabber:iq:auth"><username>%s</username></query>' % jid,
                         attrs=' to="127.0.0.1" localaddr="192.168.7.9" localport="4567"')
        query = child(fields, "query")
        assert query is not None and child(query, "digest") is not None, ET.tostring(fields)
        digest = hashlib.sha1((self.stream_id + password).encode("utf-8")).hexdigest()
        return self.iq('<query xmlns="jabber:iq:auth"><username>%s</username><resource>%s</resource>'
                       '<digest>%s</digest></query>' % (jid, resource, digest), kind="set")

    def online(self, jid, password):
        result = self.login(jid, password)
        assert result.get("type") == "result", ET.tostring(result)
        self.send("<presence><priority>8</priority></presence>")
        self.wait(lambda e: local(e.tag) == "presence" and e.get("from", "").startswith(jid + "/"),
                  what="own presence echo")
        return self


def query_items(answer, name="item"):
    return [c for c in child(answer, "query") if local(c.tag) == name]


class ProsodyCheck(unittest.TestCase):
    def setUp(self):
        self.clients = []

    def tearDown(self):
        for c in self.clients:
            c.close()

    def client(self):
        c = Client()
        self.clients.append(c)
        return c

    def test_login_result_carries_the_settings(self):
        result = self.client().login("alice@vantri.test", "alice-pw")
        self.assertEqual("result", result.get("type"))
        self.assertEqual("127.0.0.1", result.get("webmailserver"))
        # The webmail stand-in's port when the server was started with it.
        self.assertEqual(str(SERVER.get("webmail", 8080)), result.get("webmailport"))
        self.assertEqual("/webmail", result.get("webmailprefix"))
        self.assertEqual("TRUE", result.get("bulletinusecas"))
        self.assertIn("relay.vantri.test:7011:0", result.get("transproxy"))

    def test_account_typed_in_capitals_logs_in(self):
        result = self.client().login("Carol@VANTRI.TEST", "carol-pw")
        self.assertEqual("result", result.get("type"))

    def test_wrong_password_is_refused_without_conflict(self):
        result = self.client().login("alice@vantri.test", "wrong")
        self.assertEqual("error", result.get("type"))
        error = child(result, "error")
        self.assertIsNotNone(child(error, "not-authorized"))
        self.assertIsNone(child(error, "conflict"))

    def test_second_login_with_the_same_resource_conflicts(self):
        self.client().online("dave@vantri.test", "dave-pw")
        result = self.client().login("dave@vantri.test", "dave-pw")
        self.assertEqual("error", result.get("type"))
        self.assertIsNotNone(child(child(result, "error"), "conflict"))
        # another resource of the same account is welcome
        self.assertEqual("result", self.client().login("dave@vantri.test", "dave-pw", "Other").get("type"))

    def test_directory_queries_of_the_login_chain(self):
        c = self.client()
        c.login("alice@vantri.test", "alice-pw")
        with open(DIRECTORY, encoding="utf-8") as f:
            directory = json.load(f)
        disco = c.iq('<query xmlns="http://jabber.org/protocol/disco#items"/>', attrs=' to="vantri.test"')
        self.assertEqual("result", disco.get("type"))
        groups = c.iq('<query xmlns="vt:iq:group"/>')
        self.assertEqual(directory["departments"], [g.text for g in query_items(groups, "group")])
        users = c.iq('<query xmlns="vt:iq:allusers"/>')
        self.assertEqual([(a["jid"], a["name"]) for a in directory["accounts"]],
                         [(i.get("jid"), i.get("name")) for i in query_items(users)])
        roster = query_items(c.iq('<query xmlns="jabber:iq:roster"/>'))
        friends = [i.get("jid") for i in roster if i.get("subtype") == "myfriends"]
        self.assertEqual(["bob@vantri.test"], friends)
        department = {i.get("jid"): child(i, "group").text for i in roster if child(i, "group") is not None}
        self.assertEqual("/研发部/服务器组", department["bob@vantri.test"])
        config = child(c.iq('<query xmlns="vt:iq:userconfig"/>'), "query")
        self.assertEqual("20", child(config, "xmpp_send_file_size").text)
        modules = child(child(c.iq('<query xmlns="vt:iq:module"/>'), "query"), "modulelist")
        self.assertEqual(["m1", "m2"], [m.get("id") for m in modules])
        self.assertEqual("公告 & 新闻", child(modules[1], "desc").text)
        members = c.iq('<query xmlns="vt:iq:groupusers" groupfullname="/市场部"/>')
        self.assertEqual(["carol@vantri.test"], [i.get("jid") for i in query_items(members)])
        ping = c.iq('<ping xmlns="urn:xmpp:ping"/>', attrs=' to="vantri.test"')
        self.assertEqual("result", ping.get("type"))

    def test_vcards_of_the_directory_and_an_error_without_one(self):
        c = self.client()
        c.login("alice@vantri.test", "alice-pw")
        with open(DIRECTORY, encoding="utf-8") as f:
            bob = [a for a in json.load(f)["accounts"] if a["jid"] == "bob@vantri.test"][0]["vcard"]
        answer = c.iq('<vCard xmlns="vcard-temp"/>', attrs=' to="bob@vantri.test"')
        self.assertEqual("result", answer.get("type"))
        card = child(answer, "vCard")
        self.assertEqual(bob["FN"], child(card, "FN").text)
        self.assertEqual(bob["ORGNAME"], child(child(card, "ORG"), "ORGNAME").text)
        numbers = {local(kind.tag): child(tel, "NUMBER").text
                   for tel in card if local(tel.tag) == "TEL" for kind in tel if local(kind.tag) != "NUMBER"}
        self.assertEqual({"VOICE": bob["VOICE"], "CELL": bob["CELL"]}, numbers)
        photo = child(card, "PHOTO")
        self.assertEqual(bob["PHOTO_TYPE"], child(photo, "TYPE").text)
        self.assertEqual(bob["PHOTO_BINVAL"], child(photo, "BINVAL").text)
        # the own card, asked without "to"
        own = c.iq('<vCard xmlns="vcard-temp"/>')
        self.assertEqual("result", own.get("type"))
        self.assertEqual("张丽", child(child(own, "vCard"), "FN").text)
        # dave has none: the server's error
        none = c.iq('<vCard xmlns="vcard-temp"/>', attrs=' to="dave@vantri.test"')
        self.assertEqual("error", none.get("type"))

    def test_user_settings_of_the_account_win(self):
        c = self.client()
        c.login("carol@vantri.test", "carol-pw")
        config = child(c.iq('<query xmlns="vt:iq:userconfig"/>'), "query")
        self.assertEqual("true", child(config, "xmpp_disable_sendmessage").text)
        self.assertEqual("false", child(config, "xmpp_create_groupchat").text)

    def test_presence_is_stamped_and_the_state_sent_at_login(self):
        alice = self.client().online("alice@vantri.test", "alice-pw")
        bob = self.client().online("bob@vantri.test", "bob-pw")
        # bob's first presence brings him alice's, marked as state at login
        state = bob.wait(lambda e: local(e.tag) == "presence" and e.get("from", "").startswith("alice@"))
        self.assertEqual("true", state.get("login"))
        self.assertEqual("192.168.7.9", state.get("localaddr"))
        self.assertEqual("4567", state.get("localport"))
        # alice sees bob come online, stamped with his addresses, without the login mark
        seen = alice.wait(lambda e: local(e.tag) == "presence" and e.get("from") == "bob@vantri.test/VantriClient")
        self.assertEqual("127.0.0.1", seen.get("clientaddr"))
        self.assertEqual(str(bob.sock.getsockname()[1]), seen.get("clientport"))
        self.assertIsNone(seen.get("login"))
        bob.send("<presence><show>away</show><status>开会 &lt;3</status></presence>")
        away = alice.wait(lambda e: local(e.tag) == "presence" and child(e, "show") is not None)
        self.assertEqual("开会 <3", child(away, "status").text)
        # the refresh query comes without an id and brings everybody's presence
        alice.send('<iq type="get"><query xmlns="vt:iq:refreshrosterstate"/></iq>')
        again = alice.wait(lambda e: local(e.tag) == "presence" and e.get("from", "").startswith("bob@"))
        self.assertEqual("true", again.get("login"))
        bob.close()
        self.clients.remove(bob)
        gone = alice.wait(lambda e: local(e.tag) == "presence" and e.get("from", "").startswith("bob@"))
        self.assertEqual("unavailable", gone.get("type"))

    def test_chat_message_receipt_and_transfer_signal(self):
        alice = self.client().online("alice@vantri.test", "alice-pw")
        bob = self.client().online("bob@vantri.test", "bob-pw")
        body = "你好 <b>&amp; \"引号\""
        alice.send('<message type="chat" id="M1" to="bob@vantri.test" from="alice@vantri.test"><body>%s</body>'
                   "</message>" % esc(body))
        message = bob.wait(lambda e: local(e.tag) == "message" and e.get("id") == "M1")
        self.assertEqual("alice@vantri.test", message.get("from"))
        self.assertEqual("M1", message.get("id"))
        self.assertEqual(body, child(message, "body").text)
        self.assertRegex(message.get("time"), r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$")
        # the receipt goes back with bob's bare jid as sender
        answer = bob.iq('<query xmlns="vt:iq:message_status" result="reach" sendid="M1"></query>', kind="set",
                        attrs=' to="alice@vantri.test" from="bob@vantri.test"')
        self.assertEqual("result", answer.get("type"))
        receipt = alice.wait(lambda e: local(e.tag) == "iq" and e.get("type") == "set")
        self.assertEqual("bob@vantri.test", receipt.get("from"))
        self.assertEqual("M1", child(receipt, "query").get("sendid"))
        alice.iq('<query xmlns="vt:iq:senddata" result="startsend" sendid="T1" filename="报告 &amp; 1.txt" '
                 'start="0" size="42"></query>', kind="set", attrs=' to="bob@vantri.test"')
        signal = bob.wait(lambda e: local(e.tag) == "iq" and e.get("type") == "set")
        self.assertEqual("alice@vantri.test", signal.get("from"))
        self.assertEqual("报告 & 1.txt", child(signal, "query").get("filename"))

    def test_a_large_message_after_login_is_delivered(self):
        # A packed picture in a message passes the 10,000 bytes that a stream
        # takes before it is authenticated; after the digest login it is taken.
        alice = self.client().online("alice@vantri.test", "alice-pw")
        bob = self.client().online("bob@vantri.test", "bob-pw")
        body = "".join("%06x" % i for i in range(20000))  # 120,000 bytes
        alice.send('<message type="chat" id="BIG1" to="bob@vantri.test" from="alice@vantri.test" compress="zip" '
                   'orglen="240000"><body>%s</body></message>' % body)
        message = bob.wait(lambda e: local(e.tag) == "message" and e.get("id") == "BIG1")
        self.assertEqual(body, child(message, "body").text)
        # alice's stream is still open
        self.assertEqual("result", alice.iq('<query xmlns="jabber:iq:roster"/>').get("type"))

    def test_signal_to_an_absent_user_is_an_error(self):
        alice = self.client().online("alice@vantri.test", "alice-pw")
        answer = alice.iq('<query xmlns="vt:iq:senddata" result="reject" sendid="T2"></query>', kind="set",
                          attrs=' to="carol@vantri.test"')
        self.assertEqual("error", answer.get("type"))

    def test_friends_are_added_and_removed(self):
        c = self.client()
        c.login("carol@vantri.test", "carol-pw")

        def friends():
            return [i.get("jid") for i in query_items(c.iq('<query xmlns="jabber:iq:roster"/>'))
                    if i.get("subtype") == "myfriends"]
        self.assertEqual([], friends())
        c.iq('<query xmlns="vt:iq:setuserroster"><item jid="dave@vantri.test"/><item jid="alice@vantri.test"/>'
             "</query>", kind="set")
        self.assertEqual(["dave@vantri.test", "alice@vantri.test"], friends())
        c.iq('<query xmlns="vt:iq:deluserroster"><item jid="dave@vantri.test"/><item jid="alice@vantri.test"/>'
             "</query>", kind="set")
        self.assertEqual([], friends())

    def test_discussion_group_room(self):
        alice = self.client().online("alice@vantri.test", "alice-pw")
        bob = self.client().online("bob@vantri.test", "bob-pw")
        room = "%X@vantri.test" % int(time.time() * 1000)
        alice.send('<presence from="alice@vantri.test" to="%s" roomname="项目 &amp; 组">'
                   '<x xmlns="http://jabber.org/protocol/muc"/><x xmlns="%s">'
                   "<item jid='alice@vantri.test' affiliation='owner' role='moderator'/>"
                   "<item jid='bob@vantri.test' affiliation='member' role='participant'/></x></presence>"
                   % (room, NS_MUC_USER))
        invite = bob.wait(lambda e: local(e.tag) == "presence" and (e.get("from") or "").lower() == room.lower())
        self.assertEqual("项目 & 组", invite.get("roomname"))
        items = [(i.get("jid"), i.get("affiliation")) for i in child(invite, "x")]
        self.assertEqual([("alice@vantri.test", "owner"), ("bob@vantri.test", "member")], items)
        alice.send('<message type="chat" id="R1" to="%s"><body>大家好</body></message>' % room)
        message = bob.wait(lambda e: local(e.tag) == "message" and e.get("id") == "R1")
        self.assertEqual(room.lower(), message.get("from").lower())
        self.assertEqual("alice@vantri.test", message.get("orgfrom"))
        self.assertEqual("大家好", child(message, "body").text)
        self.assertTrue(alice.none(lambda e: local(e.tag) == "message"))
        # a later login of a member brings the room again
        bob.close()
        self.clients.remove(bob)
        again = self.client().online("bob@vantri.test", "bob-pw")
        self.assertIsNotNone(again.wait(lambda e: local(e.tag) == "presence" and
                                        (e.get("from") or "").lower() == room.lower()))


def main():
    args = sys.argv[1:]
    port_file = os.environ.get("VANTRI_PROSODY_PORTFILE")
    if args and not args[0].startswith("-"):
        port_file = args.pop(0)
    if not port_file:
        sys.exit(__doc__)
    if not os.path.exists(port_file):
        print("Prosody is not running, its tests skip: no port file at %s" % port_file)
        return
    with open(port_file, encoding="utf-8") as f:
        SERVER.update(json.load(f))
    unittest.main(argv=[sys.argv[0]] + args)


if __name__ == "__main__":
    main()
