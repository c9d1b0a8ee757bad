-- Routing of the Vantri client's one-to-one traffic with the addresses it
-- expects. The client finds chat windows and contacts by bare jid, so:
--   * chat messages reach the peer with from = the sender's bare jid, to = the
--     peer's bare jid and the server's send time in "time" (offline storage
--     when the peer has no session);
--   * delivery receipts (vt:iq:message_status) and file-transfer signals
--     (vt:iq:senddata), iqs addressed to the peer's bare jid, are passed on to
--     the peer's resources with from = the sender's bare jid, and the sender
--     gets an empty result from the peer's bare jid (an error when the peer is
--     not connected).
-- Messages to discussion groups are mod_vantri_rooms' (it hooks first).

local st = require "util.stanza";
local jid_bare = require "util.jid".bare;
local jid_host = require "util.jid".host;
local vantri = module:require("vantri");

local ROUTED = { ["vt:iq:message_status"] = true, ["vt:iq:senddata"] = true };

local function message_handler(event)
	local origin, stanza = event.origin, event.stanza;
	local to = stanza.attr.to;
	if not to or stanza.attr.type == "error" or jid_host(to) ~= module.host then return; end
	if not vantri.is_user(jid_bare(to)) then
		origin.send(st.error_reply(stanza, "cancel", "item-not-found"));
		return true;
	end
	local message = st.clone(stanza);
	message.attr.xmlns = nil;
	message.attr.from = jid_bare(origin.full_jid);
	message.attr.to = jid_bare(to);
	message.attr.time = vantri.now_text();
	vantri.deliver(origin, message, to);
	return true;
end
module:hook("pre-message/bare", message_handler, 10);
module:hook("pre-message/full", message_handler, 10);

local function iq_handler(event)
	local origin, stanza = event.origin, event.stanza;
	local query = stanza.tags[1];
	local to = stanza.attr.to;
	if not (to and query and ROUTED[query.attr.xmlns]) then return; end
	if stanza.attr.type ~= "get" and stanza.attr.type ~= "set" then return; end
	local iq = st.clone(stanza);
	iq.attr.xmlns = nil;
	iq.attr.from = jid_bare(origin.full_jid);
	iq.attr.to = jid_bare(to);
	if not vantri.deliver(origin, iq, to) then
		origin.send(st.error_reply(stanza, "cancel", "service-unavailable"));
		return true;
	end
	local reply = st.reply(stanza);
	reply.attr.from = jid_bare(to);
	origin.send(reply);
	return true;
end
module:hook("pre-iq/bare", iq_handler, 10);
module:hook("pre-iq/full", iq_handler, 10);
