// Where complete fragments of the inbound stream go: the stream header starts
// authentication, each stanza is routed by its element name (iq to the iq
// dispatcher, message and presence to their readers and the inbound queue),
// and an unparsable stanza is written to the log. Called by the stream
// splitter on the connection (receive) thread.
#ifndef VANTRI_ENGINE_XMPP_ROUTER_H
#define VANTRI_ENGINE_XMPP_ROUTER_H

#include <windows.h>
#include <msxml2.h>

// Routes a stanza by its exact element name: "iq" (its id, possibly absent,
// goes with it to XMPPOnIq), "message", "presence"; anything else is ignored.
// Returns true (the stanza was taken).
bool XMPPRouteStanza(const wchar_t* elementName, IXMLDOMDocument2* document);

// true for the element names XMPPRouteStanza routes ("iq", "message",
// "presence"): the splitter parses no other element.
bool XMPPRouterTakes(const wchar_t* elementName);

// A message stanza: read into a MessageRecord and queued for the main window.
void XMPPOnMessage(IXMLDOMDocument2* document);

// A presence stanza: read into a PresenceRecord and queued for the main window.
void XMPPOnPresence(IXMLDOMDocument2* document);

// The server's stream header (declaration and start tag): its id becomes the
// session id of the Account and the ClientContext, its version the stream
// version; then the authentication fields are asked for (IQ_AUTH_FIELDS get
// with the local address and port). Does nothing while the Account has no
// parsed jid.
void XMPPOnStreamHeader(const wchar_t* headerText);

// Writes the parser's error for an unparsable stanza and its text as one log
// entry (code 850, level 2, while syncLogging is on).
void XMPPReportParseError(IXMLDOMDocument2* document, const wchar_t* text);

#endif
