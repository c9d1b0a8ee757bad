-- The organisation's directory for the Vantri client, read from the JSON file
-- named by the option vantri_directory: departments, accounts (jid, name,
-- department, friends, per-user settings), the user settings, the server
-- modules. Answers the client's queries of the login chain and after it:
--   vt:iq:group         the department paths        <group>/A/B</group>...
--   vt:iq:allgroup      every group path (all_groups, else the departments)
--   vt:iq:allusers      every account               <item jid name subscription/>
--   jabber:iq:roster    the accounts with a department (their <group>), then
--                       the user's friends marked subtype="myfriends"
--   vt:iq:groupusers    the accounts of the department groupfullname
--   vt:iq:userconfig    xmpp_disable_sendmessage, xmpp_send_file_size,
--                       xmpp_create_groupchat (defaults, then the account's)
--   vt:iq:module        <modulelist><module id name url><desc/><icon/><cas/>
--   vt:iq:setuserroster / vt:iq:deluserroster   add or remove friends (kept
--                       in the module's storage)
--   vcard-temp          (get) an account's "vcard" of the directory (FN,
--                       ORGNAME, VOICE, CELL, PHOTO_TYPE, PHOTO_BINVAL) while
--                       the user has published no card of their own
-- The roster query is answered here instead of by mod_roster; a vCard that a
-- user published, and the error for a user without any, stay mod_vcard's.

local st = require "util.stanza";
local json = require "util.json";
local jid_bare = require "util.jid".bare;
local jid_split = require "util.jid".split;

local path = module:get_option_string("vantri_directory");
local directory = {};
if path then
	local file, err = io.open(path, "r");
	if not file then error("cannot read vantri_directory " .. path .. ": " .. tostring(err)); end
	directory = assert(json.decode(file:read("*a")), "vantri_directory is not JSON");
	file:close();
end

local accounts = directory.accounts or {};
local account_of = {};
for _, account in ipairs(accounts) do account_of[account.jid:lower()] = account; end
local departments = directory.departments or {};
for _, account in ipairs(accounts) do
	local known = not account.group;
	for _, group in ipairs(departments) do known = known or group == account.group; end
	if not known then departments[#departments + 1] = account.group; end
end

local friend_store = module:open_store("vantri_friends");

-- The user's friends: stored ones, else the directory's.
local function friends_of(bare_jid)
	local stored = friend_store:get(bare_jid:lower());
	if stored then return stored; end
	local account = account_of[bare_jid:lower()];
	return account and account.friends or {};
end

local function item(account, extra)
	local attr = { jid = account.jid, name = account.name or "", subscription = "both" };
	for k, v in pairs(extra or {}) do attr[k] = v; end
	return attr;
end

local function answer(event, fill)
	local stanza = event.stanza;
	local reply = st.reply(stanza):query(stanza.tags[1].attr.xmlns);
	fill(reply);
	event.origin.send(reply);
	return true;
end

local function groups(list)
	return function(reply)
		for _, group in ipairs(list) do reply:text_tag("group", group); end
	end
end

module:hook("iq-get/self/vt:iq:group:query", function(event)
	return answer(event, groups(departments));
end);

module:hook("iq-get/self/vt:iq:allgroup:query", function(event)
	return answer(event, groups(directory.all_groups or departments));
end);

module:hook("iq-get/self/vt:iq:allusers:query", function(event)
	return answer(event, function(reply)
		for _, account in ipairs(accounts) do reply:tag("item", item(account)):up(); end
	end);
end);

module:hook("iq-get/self/vt:iq:groupusers:query", function(event)
	local group = event.stanza.tags[1].attr.groupfullname or "";
	return answer(event, function(reply)
		for _, account in ipairs(accounts) do
			if account.group == group then reply:tag("item", item(account)):up(); end
		end
	end);
end);

module:hook("iq/self/jabber:iq:roster:query", function(event)
	if event.stanza.attr.type ~= "get" then return; end
	local own = jid_bare(event.origin.full_jid);
	return answer(event, function(reply)
		if directory.roster_directory ~= false then
			for _, account in ipairs(accounts) do
				if account.group then
					reply:tag("item", item(account)):text_tag("group", account.group):up();
				end
			end
		end
		for _, friend in ipairs(friends_of(own)) do
			local account = account_of[friend:lower()] or { jid = friend };
			reply:tag("item", item(account, { jid = friend, subtype = "myfriends" })):up();
		end
	end);
end, 10);

module:hook("iq-get/self/vt:iq:userconfig:query", function(event)
	local settings = {};
	for k, v in pairs(directory.userconfig or {}) do settings[k] = v; end
	local account = account_of[jid_bare(event.origin.full_jid):lower()];
	for k, v in pairs(account and account.userconfig or {}) do settings[k] = v; end
	return answer(event, function(reply)
		for _, name in ipairs({ "xmpp_disable_sendmessage", "xmpp_send_file_size", "xmpp_create_groupchat" }) do
			if settings[name] ~= nil then reply:text_tag(name, tostring(settings[name])); end
		end
	end);
end);

module:hook("iq-get/self/vt:iq:module:query", function(event)
	return answer(event, function(reply)
		reply:tag("modulelist");
		for _, m in ipairs(directory.modules or {}) do
			reply:tag("module", { id = m.id or "", name = m.name or "", url = m.url or "" });
			for _, child in ipairs({ "desc", "icon", "cas" }) do
				if m[child] ~= nil then reply:text_tag(child, tostring(m[child])); end
			end
			reply:up();
		end
		reply:up();
	end);
end);

local function change_friends(event, add)
	local own = jid_bare(event.origin.full_jid);
	local friends = {};
	for _, f in ipairs(friends_of(own)) do friends[#friends + 1] = f; end
	for _, tag in ipairs(event.stanza.tags[1].tags) do
		local jid = tag.name == "item" and tag.attr.jid or nil;
		local index;
		for i, f in ipairs(friends) do
			if jid and f:lower() == jid:lower() then index = i; end
		end
		if add and jid and jid ~= "" and not index then
			friends[#friends + 1] = jid;
		elseif not add and index then
			table.remove(friends, index);
		end
	end
	friend_store:set(own:lower(), friends);
	return answer(event, function() end);
end

module:hook("iq-set/self/vt:iq:setuserroster:query", function(event) return change_friends(event, true); end);
module:hook("iq-set/self/vt:iq:deluserroster:query", function(event) return change_friends(event, false); end);

-- The directory's vCard of an account, nil when it has none.
local function directory_vcard(account)
	local card = account and account.vcard;
	if not card then return nil; end
	local vcard = st.stanza("vCard", { xmlns = "vcard-temp" });
	if card.FN then vcard:text_tag("FN", card.FN); end
	if card.ORGNAME then vcard:tag("ORG"):text_tag("ORGNAME", card.ORGNAME):up(); end
	if card.VOICE then vcard:tag("TEL"):tag("VOICE"):up():text_tag("NUMBER", card.VOICE):up(); end
	if card.CELL then vcard:tag("TEL"):tag("CELL"):up():text_tag("NUMBER", card.CELL):up(); end
	if card.PHOTO_BINVAL then
		vcard:tag("PHOTO"):text_tag("TYPE", card.PHOTO_TYPE or "image/png"):text_tag("BINVAL", card.PHOTO_BINVAL):up();
	end
	return vcard;
end

local published = module:open_store("vcard"); -- mod_vcard's cards

-- Ahead of mod_vcard (a get to a user, or without "to" for the own card).
module:hook("iq/bare/vcard-temp:vCard", function(event)
	local origin, stanza = event.origin, event.stanza;
	if stanza.attr.type ~= "get" then return; end
	local node = stanza.attr.to and jid_split(stanza.attr.to) or origin.username;
	if not node or published:get(node) then return; end
	local vcard = directory_vcard(account_of[(node .. "@" .. module.host):lower()]);
	if not vcard then return; end
	origin.send(st.reply(stanza):add_child(vcard));
	return true;
end, 10);
