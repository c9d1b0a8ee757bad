-- Discussion groups of the Vantri client: rooms whose jids live on the user
-- domain ("<hex id>@vantri.test"). The client creates a room, or adds people,
-- with a presence to the room jid carrying the room's name (attribute
-- roomname) and the members as muc#user items; every other member then gets
-- the room presence
--   <presence from=room to=member roomname=..><x xmlns=muc#user><item jid
--   affiliation role/>...</x></presence>
-- and gets it again with its first presence of a later login. A message to
-- the room goes to every other member with from = the room, to = the member,
-- orgfrom = the writer's bare jid and the server's send time. Rooms are kept
-- in the module's storage.

local st = require "util.stanza";
local jid_bare = require "util.jid".bare;
local jid_split = require "util.jid".split;
local vantri = module:require("vantri");

local NS_MUC_USER = "http://jabber.org/protocol/muc#user";
local room_store = module:open_store("vantri_rooms");

local function room_of(jid)
	local node, host = jid_split(jid_bare(jid or ""));
	if not node or host ~= module.host then return nil; end
	return room_store:get(node), node;
end

local function room_presence(room, to)
	local p = st.presence({ from = room.jid, to = to, roomname = room.name or "" }):tag("x", { xmlns = NS_MUC_USER });
	for _, m in ipairs(room.members) do
		p:tag("item", { jid = m.jid, affiliation = m.affiliation, role = m.role }):up();
	end
	return p:up();
end

local function is_member(room, bare_jid)
	for _, m in ipairs(room.members) do
		if m.jid:lower() == bare_jid:lower() then return true; end
	end
	return false;
end

-- A presence to a room jid: to a jid that is no user, or with muc#user items.
module:hook("pre-presence/bare", function(event)
	local origin, stanza = event.origin, event.stanza;
	local to = stanza.attr.to;
	local items = stanza:get_child("x", NS_MUC_USER);
	if not to or event.to_self or (not items and vantri.is_user(jid_bare(to))) then return; end
	local room, node = room_of(to);
	if not node then return true; end
	local sender = jid_bare(origin.full_jid);
	room = room or { jid = jid_bare(to), name = stanza.attr.roomname or "", members = {} };
	local listed = false;
	for _, item in ipairs(items and items.tags or {}) do
		if item.name == "item" and item.attr.jid and jid_bare(item.attr.jid):lower() == sender:lower() then
			listed = true;
		end
	end
	if not listed and not is_member(room, sender) then
		room.members[#room.members + 1] = { jid = sender, affiliation = "owner", role = "moderator" };
	end
	for _, item in ipairs(items and items.tags or {}) do
		local jid = item.name == "item" and item.attr.jid and jid_bare(item.attr.jid);
		if jid and jid ~= "" and not is_member(room, jid) then
			room.members[#room.members + 1] = {
				jid = jid, affiliation = item.attr.affiliation or "member", role = item.attr.role or "participant" };
		end
	end
	room_store:set(node, room);
	for _, m in ipairs(room.members) do
		if m.jid:lower() ~= sender:lower() then vantri.deliver(origin, room_presence(room, m.jid), m.jid); end
	end
	return true;
end, 20);

module:hook("vantri/initial-presence", function(event)
	local session = event.origin;
	local own = jid_bare(session.full_jid);
	for node in room_store:users() do
		local room = room_store:get(node);
		if room and is_member(room, own) then session.send(room_presence(room, own)); end
	end
end);

local function message_handler(event)
	local origin, stanza = event.origin, event.stanza;
	if stanza.attr.type == "error" then return; end
	local room = room_of(stanza.attr.to);
	if not room then return; end
	local sender = jid_bare(origin.full_jid);
	for _, m in ipairs(room.members) do
		if m.jid:lower() ~= sender:lower() then
			local message = st.clone(stanza);
			message.attr.xmlns = nil;
			message.attr.from = room.jid;
			message.attr.to = m.jid;
			message.attr.orgfrom = sender;
			message.attr.time = vantri.now_text();
			vantri.deliver(origin, message, m.jid);
		end
	end
	return true;
end
module:hook("pre-message/bare", message_handler, 20);
module:hook("pre-message/full", message_handler, 20);
