#!/usr/bin/env bash
# Runs Prosody (Debian's "prosody" package) as the organisation's XMPP server
# for Vantri, with the project's own modules (modules/):
#
#   prosody-ctl.sh start <folder> [directory.json]
#       writes <folder>/prosody.cfg.lua (domain, port, login-result settings
#       and directory from directory.json; default: the one beside this
#       script), creates the directory's accounts with prosodyctl and starts
#       Prosody in the background on 127.0.0.1 with a free port, as the user
#       "prosody" when run as root (Prosody refuses to run as root); the
#       port is VANTRI_PROSODY_PORT when that is set; VANTRI_WEBMAIL_PORT
#       (the webmail stand-in's, tests/servers/webmail) replaces the login
#       result's webmail port, and the host becomes 127.0.0.1. Then
#       <folder>/prosody.port holds {"xmpp": port, "pid": pid, "domain": ...}
#       (with VANTRI_WEBMAIL_PORT also "webmail": that port). The data, log
#       and pid file stay in <folder> (VANTRI_PROSODY_FRESH=1 empties the data
#       first). Without Prosody installed it says so
#       and ends with code 77 (the tests that need it then skip).
#   prosody-ctl.sh start-webmail <folder> [directory.json]
#       the same with the webmail stand-in beside it: the stand-in is started
#       first, for the directory's accounts, in <folder>/webmail, and its
#       port goes into the login result (as VANTRI_WEBMAIL_PORT would).
#       With VANTRI_PROSODY_PLAIN=1 the server routes by the book: the
#       project's routing module is left out, so messages and iqs between
#       users keep their full jids as Prosody stamps them (the login,
#       directory, presence and rooms modules stay: the client cannot log in
#       or fill its tree without them).
#   prosody-ctl.sh stop <folder>
#       ends that Prosody (by the id in its pid file) and removes the port
#       file, and ends a stand-in that start-webmail started.
#
# The client connects to 127.0.0.1 at that port and logs in as, for example,
# alice@vantri.test with the password "alice-pw" (see directory.json).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
action=${1:-}
folder=${2:-}
directory=${3:-$here/directory.json}
case "$action" in start | start-webmail | stop) ;; *) folder= ;; esac
if [ -z "$folder" ]; then
    echo "usage: $0 start|start-webmail|stop <folder> [directory.json]" >&2
    exit 2
fi
mkdir -p "$folder"
folder=$(readlink -f "$folder")
directory=$(readlink -f "$directory")
config=$folder/prosody.cfg.lua
pidfile=$folder/prosody.pid
portfile=$folder/prosody.port
webmail_ctl=$here/../webmail/webmail_server.py

# Runs a command as the prosody user when we are root.
as_prosody() {
    if [ "$(id -u)" = 0 ]; then
        runuser -u prosody -- "$@"
    else
        "$@"
    fi
}

stop_prosody() {
    rm -f "$portfile"
    [ -f "$pidfile" ] || return 0
    local pid
    pid=$(cat "$pidfile")
    if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -f "$pidfile"
}

stop() {
    stop_prosody
    if [ -f "$folder/webmail/webmail.port" ]; then
        python3 "$webmail_ctl" stop --dir "$folder/webmail" >/dev/null
    fi
}

start() {
    stop_prosody
    if ! command -v prosody >/dev/null 2>&1 || ! command -v prosodyctl >/dev/null 2>&1; then
        echo "Prosody is not installed here (Debian package \"prosody\"): the tests that need it skip" >&2
        return 77
    fi
    # A test run starts from the directory alone: rooms and offline messages
    # that earlier runs left would change what the clients do at login.
    [ -z "${VANTRI_PROSODY_FRESH:-}" ] || rm -rf "$folder/data"
    mkdir -p "$folder/data"
    local port=${VANTRI_PROSODY_PORT:-}
    [ -n "$port" ] || port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

    # The configuration and the account list, from the directory file.
    python3 - "$directory" "$config" "$port" "$folder" "$here/modules" "${VANTRI_PROSODY_PLAIN:-}" >"$folder/accounts.txt" <<'PY'
import json, os, sys
directory, config, port, folder, modules, plain = sys.argv[1:]
with open(directory, encoding="utf-8") as f:
    d = json.load(f)
domain = d.get("domain", "vantri.test")
result = d.get("login_result", {
    "webmailserver": "127.0.0.1", "webmailport": "8080", "webmailprefix": "/webmail",
    "bulletinurl": "http://127.0.0.1:8080/bulletin?user=^useraccount", "bulletinusecas": "TRUE",
    "transproxy": "all:7010:1;relay.vantri.test:7011:0"})
webmail_port = os.environ.get("VANTRI_WEBMAIL_PORT", "")
if webmail_port.isdigit():   # the stand-in on this machine answers for the accounts
    result = dict(result, webmailserver="127.0.0.1", webmailport=webmail_port)
lua = lambda s: json.dumps(str(s), ensure_ascii=False)   # a JSON string is a valid Lua string here
with open(config, "w", encoding="utf-8") as f:
    f.write("""-- Written by prosody-ctl.sh: Prosody as the organisation's server for Vantri.
pidfile = %(pid)s
data_path = %(data)s
log = { info = %(log)s }
plugin_paths = { %(modules)s }
interfaces = { "127.0.0.1" }
c2s_ports = { %(port)s }
c2s_require_encryption = false
s2s_require_encryption = false
modules_disabled = { "s2s", "s2s_auth_certs", "tls" }
authentication = "internal_plain" -- the client's digest login needs the password itself
conflict_resolve = "kick_new"
modules_enabled = { "roster", "disco", "ping", "vcard", "posix",
    "vantri_auth", "vantri_directory", "vantri_presence", %(routing)s"vantri_rooms" }
disco_items = { { "conference.%(domain_raw)s" } }
vantri_directory = %(directory)s
vantri_login_result = {
%(result)s
}

VirtualHost %(domain)s
""" % {"pid": lua(folder + "/prosody.pid"), "data": lua(folder + "/data"), "log": lua(folder + "/prosody.log"),
       "modules": lua(modules), "port": int(port), "routing": "" if plain == "1" else '"vantri_routing", ', "domain": lua(domain), "domain_raw": domain,
       "directory": lua(directory),
       "result": "\n".join("    [%s] = %s;" % (lua(k), lua(v)) for k, v in result.items())})
for account in d.get("accounts", []):
    node, _, host = account["jid"].partition("@")
    print(node, host or domain, account.get("password", ""), sep="\t")
PY
    if [ "$(id -u)" = 0 ]; then
        chown -R prosody: "$folder"
    fi

    while IFS=$'\t' read -r node host password; do
        as_prosody prosodyctl --config "$config" register "$node" "$host" "$password" >/dev/null
    done <"$folder/accounts.txt"
    rm -f "$folder/accounts.txt"

    # In the background, out of this shell's session and output, so that the
    # caller (a ctest fixture) does not wait for it.
    as_prosody setsid prosody --config "$config" -F </dev/null >"$folder/prosody.out" 2>&1 &
    local domain
    domain=$(sed -n 's/^VirtualHost "\(.*\)"$/\1/p' "$config")
    for _ in $(seq 200); do
        if [ -s "$pidfile" ] && python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1).close()' "$port" 2>/dev/null; then
            printf '{"xmpp": %d, "pid": %d, "domain": "%s"%s}\n' "$port" "$(cat "$pidfile")" "$domain" \
                "${VANTRI_WEBMAIL_PORT:+, \"webmail\": $VANTRI_WEBMAIL_PORT}" >"$portfile.tmp"
            mv "$portfile.tmp" "$portfile"
            cat "$portfile"
            return 0
        fi
        sleep 0.1
    done
    echo "prosody did not start; its output:" >&2
    cat "$folder/prosody.out" "$folder/prosody.log" >&2 2>/dev/null || true
    stop_prosody
    return 1
}

start_webmail() {
    stop
    python3 "$webmail_ctl" start --dir "$folder/webmail" --directory "$directory" >/dev/null
    VANTRI_WEBMAIL_PORT=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["http"])' \
        "$folder/webmail/webmail.port")
    export VANTRI_WEBMAIL_PORT
    local rc=0
    start || rc=$?
    [ $rc -eq 0 ] || stop
    return $rc
}

"${action/-/_}"
