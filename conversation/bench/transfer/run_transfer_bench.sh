#!/usr/bin/env bash
# Runs the transfer benchmark under Xvfb in the build's Wine prefix:
#   bash conversation/bench/transfer/run_transfer_bench.sh [build/x86_64] [megabytes]
# Writes <build>/gallery/transfer_bench.txt (printed) and the picture of the
# panels in the middle of the direct transfer, <build>/gallery/transfer_panels.png.
# Beside the figures: a native copy of the same file (Linux, outside Wine)
# over 127.0.0.1, directly and through the relay, and each transfer's data
# phase to it. Every relayed copy and transfer of the run, under Wine and
# native, goes through one relay: the stand-in of tests/servers/relay (the one
# the tests and scripts/run.sh use), started here on a free port and stopped
# when the script ends. Each figure is the median of three runs.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$root/scripts/env.sh"
build=$(readlink -f "${1:-$root/build/x86_64}")
megabytes=${2:-100}
export VANTRI_WINEPREFIX=$build/wineprefix
wine_prefix_init "$VANTRI_WINEPREFIX"
if [ -z "${VANTRI_IN_XVFB:-}" ]; then
    export VANTRI_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$build" "$megabytes"
fi
mkdir -p "$build/gallery"
relay_dir=$build/gallery/transfer_relay
relay_ctl=$root/tests/servers/relay/relay_server.py
trap 'python3 "$relay_ctl" stop --dir "$relay_dir"' EXIT
python3 "$relay_ctl" start --dir "$relay_dir"
relay_port=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["relay"])' "$relay_dir/relay.port")
shot=$build/gallery/transfer_panels.bmp
rm -f "$shot"
source=$build/gallery/transfer_source.bin
wine_run "$VANTRI_WINEPREFIX" "$build/conversation/conversation_transfer_bench.exe" "$megabytes" --shot "Z:$shot" \
    --source "Z:$source" --relay-port "$relay_port" > "$build/gallery/transfer_bench.txt" 2>&1 || true
if [ -f "$source" ]; then
    python3 "$here/native_copy.py" "$source" "$build/gallery/transfer_native_copy.bin" "$relay_port" \
        >> "$build/gallery/transfer_bench.txt"
    rm -f "$source"
    # Each transfer's data phase to the native copy's time.
    python3 - "$build/gallery/transfer_bench.txt" <<'PY' >> "$build/gallery/transfer_bench.txt"
import sys
figures = {}
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    name, _, rest = line.partition(": ")
    try:
        figures[name] = float(rest.split()[0])
    except (IndexError, ValueError):
        pass  # not a figure (a failure's account on stderr)
for kind in ("direct", "relay"):
    data, native = figures.get(kind + "_transfer_data_time"), figures.get(kind + "_native_copy_time")
    if data and native:
        print("%s_transfer_to_native_copy: %.2f x" % (kind, data / native))
PY
fi
[ -f "$shot" ] && convert "$shot" "$build/gallery/transfer_panels.png"
cat "$build/gallery/transfer_bench.txt"
