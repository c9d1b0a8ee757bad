#!/usr/bin/env bash
# Runs the main window's benchmark, or with --shots takes its pictures, under
# Xvfb against a scripted organisation server of its own:
#   bash shell/bench/mainwin/run_main_bench.sh [build/x86_64] [--shots | --log-level N]
# The benchmark's directory: 48,000 generated users in 1,998 departments
# below "/总部", 2,000 users in "/大部门", alice and bob (about 50,000 users
# in 2,000 departments). The pictures' directory: 50 users with Chinese names
# in five departments. Writes <build>/gallery/main_bench.txt, or the PNGs
# logon, progress and main in <build>/gallery/mainwin/.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$root/scripts/env.sh"
build=$(readlink -f "${1:-$root/build/x86_64}")
mode=${2:-}
level=${3:-}
wine_x_session "$0" "$build" "$mode" $level

work=$build/mainwin-bench
mkdir -p "$work" "$build/gallery"
python3 - "$work" "$mode" <<'PY'
import json, sys
work, mode = sys.argv[1], sys.argv[2]
base = {"domain": "vantri.test", "session_grace_seconds": 60, "on_duplicate_login": "allow",
        "login_result": {"webmailserver": "127.0.0.1", "webmailport": "1"}}
people = [{"jid": "alice@vantri.test", "password": "alice-pw", "name": "张丽", "group": "/研发部/客户端组",
           "friends": ["bob@vantri.test"]},
          {"jid": "bob@vantri.test", "password": "bob-pw", "name": "王博", "group": "/研发部/服务器组",
           "friends": ["alice@vantri.test"]}]
if mode == "--shots":
    surnames = "赵钱孙李周吴郑王冯陈褚卫蒋沈韩杨朱秦尤许何吕施张孔曹严华金魏陶姜"
    given = ["伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟", "涛"]
    depts = ["/研发部/客户端组", "/研发部/服务器组", "/市场部", "/财务部", "/行政部"]
    for i in range(48):
        people.append({"jid": "user%02d@vantri.test" % i, "password": "pw",
                       "name": surnames[i % len(surnames)] + given[i % len(given)], "group": depts[i % len(depts)]})
    scenario = dict(base, compress="never", accounts=people)
else:
    for i in range(2000):
        people.append({"jid": "big%04d@vantri.test" % i, "password": "pw", "name": "大部门%04d" % i,
                       "group": "/大部门"})
    scenario = dict(base, compress="always", departments=["/大部门"], accounts=people,
                    generate={"users": 48000, "departments": 1998, "root": "总部"})
json.dump(scenario, open(work + "/scenario.json", "w"), ensure_ascii=False)
PY
ctl=$root/tests/servers/orgserver/orgserver_ctl.py
python3 "$ctl" start --dir "$work" --scenario "$work/scenario.json" >/dev/null
trap 'python3 "$ctl" stop --dir "$work"; WINEPREFIX=$VANTRI_WINEPREFIX /usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
export VANTRI_ORGSERVER_PORTFILE=$(WINEPREFIX=$VANTRI_WINEPREFIX /usr/lib/wine/wine64 winepath -w "$work/orgserver.port" 2>/dev/null)
cd "$build/shell"
if [ "$mode" = "--shots" ]; then
    shots=$build/gallery/mainwin
    rm -rf "$shots" && mkdir -p "$shots"
    export VANTRI_SHOT_DIR=$(WINEPREFIX=$VANTRI_WINEPREFIX /usr/lib/wine/wine64 winepath -w "$shots" 2>/dev/null)
    wine_run "$VANTRI_WINEPREFIX" ./shell_main_bench.exe --shots > "$shots/shots.log" 2>&1 || true
    for f in "$shots"/*.bmp; do convert "$f" "${f%.bmp}.png" && rm -f "$f"; done
    ls "$shots"
else
    wine_run "$VANTRI_WINEPREFIX" ./shell_main_bench.exe $mode $level > "$build/gallery/main_bench.txt" 2>&1 || true
    cat "$build/gallery/main_bench.txt"
fi
