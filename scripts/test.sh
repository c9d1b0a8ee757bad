#!/usr/bin/env bash
# Installs everything, builds both targets and runs every test under Wine.
# This is the README's test command and what CI runs. The 32-bit target is
# the shipped build, which cannot run here: only its programs are built (the
# 64-bit build compiles and runs the tests). It builds beside the 64-bit
# build and tests, at a lower priority, so it takes only the cores they
# leave; its output follows theirs. Its programs' imports are then checked
# against the reviewed list (scripts/check-imports.sh). Every header of the
# 64-bit build is compiled on its own beside the tests (vantri_header_check).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bash "$here/setup.sh"
i686_log=$(mktemp "${TMPDIR:-/tmp}/vantri-i686.XXXXXX")
# (VANTRI_BUILD_DIR names the 64-bit build folder.)
(env -u VANTRI_BUILD_DIR nice -n 10 bash "$here/build.sh" i686 vantri_programs &&
    bash "$here/check-imports.sh" "$here/../build/i686") >"$i686_log" 2>&1 &
i686_job=$!
status=0
x86_64_build=${VANTRI_BUILD_DIR:-$here/../build/x86_64}
headers_log=$(mktemp "${TMPDIR:-/tmp}/vantri-headers.XXXXXX")
headers_job=
if bash "$here/build.sh" x86_64; then
    # Every header compiled on its own (vantri_header_check), beside the
    # tests and at the i686 build's lower priority: the libraries are built
    # by now, so only the headers' own compiles run, through the cache.
    nice -n 10 cmake --build "$x86_64_build" --target vantri_header_check -- -k 0 >"$headers_log" 2>&1 &
    headers_job=$!
    bash "$here/ctest.sh" "$x86_64_build" || status=$?
else
    status=$?
fi
headers_status=0
[ -z "$headers_job" ] || wait "$headers_job" || headers_status=$?
if [ "$headers_status" -ne 0 ]; then
    echo "test: a header does not compile on its own (vantri_header_check):" >&2
    cat "$headers_log" >&2
    [ "$status" -ne 0 ] || status=$headers_status
fi
rm -f "$headers_log"
i686_status=0
wait "$i686_job" || i686_status=$?
echo "test: the i686 build (vantri_programs) and its imports:"
cat "$i686_log"
rm -f "$i686_log"
if [ "$i686_status" -ne 0 ]; then
    echo "test: the i686 build failed ($i686_status)" >&2
    [ "$status" -ne 0 ] || status=$i686_status
fi
exit "$status"
