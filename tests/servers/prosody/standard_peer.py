#!/usr/bin/env python3
"""A standard XMPP client (slixmpp, Debian's python3-slixmpp) as the other end
of a chat with a Vantri client, for the end-to-end suite against Prosody
(shell/tests/prosody/client_prosody_standard_e2e_test.cpp).

It logs in as --jid with --password on 127.0.0.1:--port, then sends --peer
what any standard client sends in a chat: a chat-state notice ("composing",
no body), a delivery receipt (no body) and then TEXT, one plain-text message
with characters of the euro sign, a fraction and one beyond the BMP. Every
message with a body that comes back from the peer is written to --out as a
line "message <body>" (UTF-8), in arrival order; a body holding the euro
sign is the peer's own answer: then the line "done" and the bot ends. It
ends by itself after --seconds with the line "timeout". The line "online"
comes once it is logged in; "failed <why>" when it cannot log in.

Prosody here offers only the legacy iq-auth login (the Vantri client's), so
the bot logs in that way, with the digest of the stream id and the password.
"""
import argparse
import asyncio
import hashlib
import logging
import sys

import slixmpp
from slixmpp import JID
from slixmpp.xmlstream import ET

TEXT = "\u20ac \u00bd \U00020000"  # "€ ½ 𠀀"
EURO = "\u20ac"


class StandardPeer(slixmpp.ClientXMPP):
    def __init__(self, jid, password, peer, out):
        super().__init__(jid, password)
        self.peer = peer
        self.out = out
        self.register_plugin("xep_0078")  # the iq-auth stanzas
        # The plugin's own login does not wait for the server's answers: the
        # login below does. Stanzas go out before a session as well (the
        # login's own iq must).
        self._stream_feature_handlers["auth"] = (self.log_in, False)
        self._always_send_everything = True
        self.add_event_handler("session_start", self.start)
        self.add_event_handler("message", self.on_message)
        self.add_event_handler("failed_auth", lambda _: self.finish("failed login refused"))

    def write(self, line):
        self.out.write(line + "\n")
        self.out.flush()

    def finish(self, line):
        self.write(line)
        self.disconnect()

    async def log_in(self, features):
        if self.authenticated:
            return False
        iq = self.Iq()
        iq["type"] = "set"
        iq["auth"]["username"] = self.requested_jid.user
        iq["auth"]["resource"] = self.requested_jid.resource
        digest = hashlib.sha1((self.stream_id + self.password).encode("utf-8")).hexdigest()
        iq["auth"]["digest"] = digest
        try:
            await iq.send(timeout=30)
        except (slixmpp.exceptions.IqError, slixmpp.exceptions.IqTimeout) as error:
            self.finish("failed %s" % error)
            return True
        self.features.add("auth")
        self.authenticated = True
        self.boundjid = JID(self.requested_jid)
        self.event("session_bind", self.boundjid)
        self.sessionstarted = True
        self.event("session_start")
        return True

    def start(self, _event):
        self.send_presence()
        self.write("online")
        # A chat-state notice and a receipt first: both have no body.
        composing = self.make_message(mto=self.peer, mtype="chat")
        composing.append(ET.Element("{http://jabber.org/protocol/chatstates}composing"))
        composing.send()
        receipt = self.make_message(mto=self.peer, mtype="chat")
        received = ET.Element("{urn:xmpp:receipts}received")
        received.set("id", "standard-peer-1")
        receipt.append(received)
        receipt.send()
        self.send_message(mto=self.peer, mbody=TEXT, mtype="chat")

    def on_message(self, message):
        if message["from"].bare != JID(self.peer).bare or not message["body"]:
            return
        self.write("message " + message["body"])
        if EURO in message["body"]:
            self.finish("done")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--jid", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--peer", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--seconds", type=float, default=120)
    args = parser.parse_args()
    logging.basicConfig(level=logging.ERROR)
    with open(args.out, "w", encoding="utf-8") as out:
        peer = StandardPeer(args.jid, args.password, args.peer, out)
        peer.connect(("127.0.0.1", args.port), use_ssl=False, force_starttls=False, disable_starttls=True)
        loop = asyncio.get_event_loop()
        try:
            loop.run_until_complete(asyncio.wait_for(peer.disconnected, args.seconds))
        except asyncio.TimeoutError:
            out.write("timeout\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
