-- Shared helpers of the Vantri modules for Prosody: sessions of a user on this
-- host, delivery to a user's connected resources (or to offline storage), a
-- filter on what clients send, and the server's send time that the client
-- shows. Loaded by each module with
-- module:require("vantri"); it keeps no state of its own.

local jid_bare = require "util.jid".bare;
local jid_resource = require "util.jid".resource;
local jid_split = require "util.jid".split;
local filters = require "util.filters";

local lib = {};

-- The connected sessions of a bare jid on this host; only the given resource
-- when it is connected, else all of them.
function lib.sessions_of(bare_jid, resource)
	local user = prosody.bare_sessions[bare_jid];
	local list = {};
	if not user then return list; end
	if resource and user.sessions[resource] then
		list[1] = user.sessions[resource];
		return list;
	end
	for _, session in pairs(user.sessions) do list[#list + 1] = session; end
	return list;
end

-- Every session of this host that has sent an available presence.
function lib.available_sessions()
	local list = {};
	for _, user in pairs(prosody.hosts[module.host].sessions) do
		for _, session in pairs(user.sessions) do
			if session.presence then list[#list + 1] = session; end
		end
	end
	return list;
end

-- True when the bare jid names an account of this host.
function lib.is_user(bare_jid)
	local node, host = jid_split(bare_jid);
	return node ~= nil and host == module.host and require "core.usermanager".user_exists(node, host);
end

-- Sends stanza to the sessions of the (bare or full) jid to; a message for a
-- user with no session goes to offline storage. Returns true when delivered
-- or stored.
function lib.deliver(origin, stanza, to)
	local targets = lib.sessions_of(jid_bare(to), jid_resource(to));
	for _, session in ipairs(targets) do session.send(stanza); end
	if #targets > 0 then return true; end
	if stanza.name == "message" then
		return module:fire_event("message/offline/handle", {
			origin = origin, stanza = stanza, username = (jid_split(to)) });
	end
	return false;
end

-- Runs filter(stanza, session) on every stanza a client sends, before the
-- server's own checks (a nil result drops the stanza); for the sessions that
-- start after this call, until the calling module unloads.
function lib.filter_incoming(filter, priority)
	local function add(session)
		filters.add_filter(session, "stanzas/in", filter, priority);
	end
	filters.add_filter_hook(add);
	function module.unload()
		filters.remove_filter_hook(add);
	end
end

-- The server's send time as the client reads it from the "time" attribute.
function lib.now_text()
	return os.date("%Y-%m-%d %H:%M:%S");
end

return lib;
