-- Organisation-wide presence for the Vantri client: every available presence
-- goes to everybody online on the host (the sender included, who learns its
-- public address from the echo), stamped with the sender's public address and
-- port as the server sees the connection (clientaddr, clientport) and its LAN
-- address and port as the client reported them at login (localaddr,
-- localport). A user's first presence is answered with the presences of
-- everybody online, marked login="true"; so is the client's
-- vt:iq:refreshrosterstate query, which it sends without an id. Directed
-- presences to a user are stamped the same way. This replaces mod_presence's
-- roster-based broadcast for local clients (the organisation sees everybody).
-- Then fires "vantri/initial-presence" (mod_vantri_rooms) and hands offline
-- messages over.

local st = require "util.stanza";
local jid_bare = require "util.jid".bare;
local recalc_resource_map = require "util.presence".recalc_resource_map;
local vantri = module:require("vantri");

local NS_REFRESH = "vt:iq:refreshrosterstate";

-- The session's presence as others get it.
local function stamped(session, presence, login)
	local p = st.clone(presence or session.presence);
	p.attr.xmlns, p.attr.to = nil, nil;
	p.attr.from = session.full_jid;
	p.attr.clientaddr = session.ip or "";
	p.attr.clientport = tostring(session.conn and session.conn:clientport() or 0);
	p.attr.localaddr = session.vantri_localaddr or "";
	p.attr.localport = session.vantri_localport or "";
	p.attr.login = login and "true" or nil;
	return p;
end

-- Sends to session the presence of everybody online (itself too unless skip_self).
local function send_state(session, skip_self)
	for _, other in ipairs(vantri.available_sessions()) do
		if not (skip_self and other == session) then
			session.send(stamped(other, nil, true));
		end
	end
end

local function broadcast(stanza, except)
	for _, other in ipairs(vantri.available_sessions()) do
		if other ~= except then other.send(stanza); end
	end
end

local function go_unavailable(session)
	if not session.presence then return; end
	session.presence, session.priority = nil, nil;
	recalc_resource_map(prosody.bare_sessions[jid_bare(session.full_jid)]);
	broadcast(st.presence({ type = "unavailable", from = session.full_jid }), session);
end

-- Undirected presence from a local client.
local function own_presence(origin, stanza)
	if stanza.attr.type == "unavailable" then
		go_unavailable(origin);
		return true;
	end
	local first = origin.presence == nil;
	local presence = st.clone(stanza);
	presence.attr.to = nil;
	origin.presence = presence;
	origin.priority = tonumber(stanza:get_child_text("priority") or "") or 0;
	recalc_resource_map(prosody.bare_sessions[jid_bare(origin.full_jid)]);
	broadcast(stamped(origin));
	if first then
		send_state(origin, true);
		module:fire_event("vantri/initial-presence", { origin = origin });
		module:fire_event("message/offline/broadcast", { origin = origin });
	end
	return true;
end

local function presence_handler(event)
	local origin, stanza = event.origin, event.stanza;
	if event.to_self or not stanza.attr.to then
		return own_presence(origin, stanza);
	end
	if vantri.is_user(jid_bare(stanza.attr.to)) then
		vantri.deliver(origin, stamped(origin, stanza), stanza.attr.to);
		return true;
	end
end
module:hook("pre-presence/bare", presence_handler, 10);
module:hook("pre-presence/full", presence_handler, 10);

module:hook("resource-unbind", function(event)
	go_unavailable(event.session);
end);

-- vt:iq:refreshrosterstate arrives without an id, which the server's iq
-- checks would refuse, so it is taken off the stream here.
local function refresh_filter(stanza, session)
	local query = stanza.name == "iq" and stanza.tags[1];
	if session.type == "c2s" and query and query.attr.xmlns == NS_REFRESH then
		send_state(session, false);
		if stanza.attr.id then session.send(st.reply(stanza)); end
		return nil;
	end
	return stanza;
end
vantri.filter_incoming(refresh_filter, 90);
