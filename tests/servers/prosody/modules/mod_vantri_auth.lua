-- Digest login of the Vantri client: jabber:iq:auth before any SASL, where
-- the field request lists only username, resource and digest, the username is
-- the bare jid ("alice@vantri.test"), and the digest is the lower-case hex
-- SHA-1 of the stream id followed by the password. The result carries the
-- organisation's settings as attributes (option vantri_login_result): webmail
-- server, port and prefix, bulletin address and its CAS flag, relay list. A
-- second login with a resource that is already connected is refused with a
-- conflict. The client's LAN address from the field request is kept on the
-- session for the presence stamps (mod_vantri_presence).
-- Passwords must be readable (authentication = "internal_plain"): the digest
-- is built from the password itself. The stock mod_legacyauth stays off.

local st = require "util.stanza";
local sha1 = require "util.hashes".sha1;
local usermanager = require "core.usermanager";
local sessionmanager = require "core.sessionmanager";
local nodeprep = require "util.encodings".stringprep.nodeprep;
local nameprep = require "util.encodings".stringprep.nameprep;
local resourceprep = require "util.encodings".stringprep.resourceprep;
local vantri = module:require("vantri");

local NS_AUTH = "jabber:iq:auth";
local DEFAULT_RESOURCE = "VantriClient";
local login_result = module:get_option("vantri_login_result", {});
-- Stanzas an authenticated stream takes, as mod_c2s allows them after SASL.
-- mod_c2s raises the limit from its unauthenticated 10,000 bytes on the
-- "authentication-success" event, which this login never goes through: a
-- client's message of more than 10,000 bytes (a picture) would end its
-- connection with "XML stanza is too big".
local authed_stanza_size_limit = module:get_option_number("c2s_stanza_size_limit", 1024 * 256, 10000);

-- The query of a jabber:iq:auth iq, or nil.
local function auth_query(stanza)
	local query = stanza.name == "iq" and stanza.tags[1];
	if query and query.name == "query" and query.attr.xmlns == NS_AUTH then return query; end
end

-- Text of the first child element named name, whatever namespace the client's
-- DOM gave it; nil when there is none.
local function child_text(query, name)
	for _, tag in ipairs(query.tags) do
		if tag.name == name then return tag:get_text(); end
	end
end

-- The client addresses its field request to the server host it connected to
-- (often an IP address) rather than to its domain, and adds its LAN address.
local function prepare_auth(stanza, session)
	if session.type == "c2s_unauthed" and auth_query(stanza) then
		if stanza.attr.type == "get" then
			session.vantri_localaddr = stanza.attr.localaddr;
			session.vantri_localport = stanza.attr.localport;
		end
		stanza.attr.to = nil;
	end
	return stanza;
end

vantri.filter_incoming(prepare_auth, 100);

-- The only way in that the stream offers (a stream without features is closed).
module:hook("stream-features", function(event)
	if not event.origin.username then
		event.features:tag("auth", { xmlns = "http://jabber.org/features/iq-auth" }):up();
	end
end);

local function refuse(session, stanza, condition, text)
	session.log("info", "Vantri login refused (%s): %s", condition, text or "");
	session.send(st.error_reply(stanza, condition == "conflict" and "cancel" or "auth", condition, text));
	return true;
end

module:hook("stanza/iq/jabber:iq:auth:query", function(event)
	local session, stanza = event.origin, event.stanza;
	if session.type ~= "c2s_unauthed" then
		session.send(st.error_reply(stanza, "cancel", "service-unavailable"));
		return true;
	end
	local query = stanza.tags[1];
	if stanza.attr.type == "get" then
		session.send(st.reply(stanza):query(NS_AUTH)
			:text_tag("username", child_text(query, "username") or "")
			:tag("resource"):up()
			:tag("digest"):up());
		return true;
	end

	local username = child_text(query, "username") or "";
	local digest = (child_text(query, "digest") or ""):lower();
	local resource = child_text(query, "resource") or "";
	local node, host = username:match("^([^@/]*)@([^/]*)");
	if not node then node, host = username, session.host; end
	-- The account as typed: "Alice@VANTRI.TEST" is the same user.
	node, host = nodeprep(node), nameprep(host);
	resource = resourceprep(resource ~= "" and resource or DEFAULT_RESOURCE);
	if not node or not resource or host ~= session.host then
		return refuse(session, stanza, "not-authorized", "Unknown user");
	end
	if digest == "" then
		return refuse(session, stanza, "not-acceptable", "Only digest login is offered");
	end
	local password = usermanager.get_password(node, session.host);
	if not password or sha1(session.streamid .. password, true) ~= digest then
		return refuse(session, stanza, "not-authorized", "Wrong user name or password");
	end
	if prosody.full_sessions[node .. "@" .. session.host .. "/" .. resource] then
		return refuse(session, stanza, "conflict", "This resource is already logged in");
	end

	local ok, err_type, err, err_text = sessionmanager.make_authenticated(session, node);
	if ok then
		ok, err_type, err, err_text = sessionmanager.bind_resource(session, resource);
	end
	if not ok then
		session.username, session.type = nil, "c2s_unauthed";
		session.send(st.error_reply(stanza, err_type or "auth", err or "not-authorized", err_text));
		return true;
	end
	if session.stream then
		session.stanza_size_limit = authed_stanza_size_limit;
		session.stream:set_stanza_size_limit(authed_stanza_size_limit);
	end
	local reply = st.reply(stanza);
	for name, value in pairs(login_result) do reply.attr[name] = tostring(value); end
	session.send(reply);
	return true;
end);
