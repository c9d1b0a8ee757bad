#!/usr/bin/env bash
# Installs everything, builds both targets and runs every test under Wine.
# This is the README's test command and what CI runs.
#
# The 32-bit target is the shipped build. Its three programs are built first
# and their imports checked against the reviewed list
# (scripts/check-imports.sh); then its window-free test programs
# (VANTRI_WIN32_TESTS) are built and run under the emulated 32-bit Wine
# (scripts/setup-wine32.sh) in a 32-bit prefix. All of that runs beside the
# 64-bit build and tests, at a lower priority, so that it takes only the
# cores they leave; its output follows theirs. The 64-bit tests, which cover
# the rest (windows included), start once the 32-bit programs are there: one
# of them runs the 32-bit client beside a 64-bit one against Prosody. Every
# header of the 64-bit build is compiled on its own beside the tests
# (vantri_header_check).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bash "$here/setup.sh"
i686_log=$(mktemp "${TMPDIR:-/tmp}/vantri-i686.XXXXXX")
tests_log=$(mktemp "${TMPDIR:-/tmp}/vantri-i686-tests.XXXXXX")
# The 32-bit programs' build holds a lock until it ends (the lock goes with
# its process however it ends); the 32-bit tests wait for it, and run when
# the programs were built (the file beside the lock), whatever the check of
# their imports found.
programs_lock=$(mktemp "${TMPDIR:-/tmp}/vantri-i686-programs.XXXXXX")
exec 9>"$programs_lock"
flock 9
# (VANTRI_BUILD_DIR names the 64-bit build folder.)
(
    nice -n 10 env -u VANTRI_BUILD_DIR bash "$here/build.sh" i686 vantri_programs || exit
    touch "$programs_lock.built"
    bash "$here/check-imports.sh" "$here/../build/i686"
) >"$i686_log" 2>&1 &
programs_job=$!
exec 9>&-
(
    flock "$programs_lock" true
    [ -f "$programs_lock.built" ] || exit 0
    nice -n 10 env -u VANTRI_BUILD_DIR bash "$here/build.sh" i686 vantri_win32_tests &&
        nice -n 10 bash "$here/ctest.sh" "$here/../build/i686" -L win32
) >"$tests_log" 2>&1 &
tests_job=$!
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
    # One of the tests runs the 32-bit client.
    wait "$programs_job" || [ -f "$programs_lock.built" ] ||
        echo "test: the i686 programs were not built; the 32-bit client's test fails" >&2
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
wait "$programs_job" || i686_status=$?
echo "test: the i686 build (vantri_programs) and its imports:"
cat "$i686_log"
tests_status=0
wait "$tests_job" || tests_status=$?
if [ -f "$programs_lock.built" ]; then
    echo "test: the i686 build's window-free tests under the emulated 32-bit Wine:"
    cat "$tests_log"
fi
rm -f "$i686_log" "$tests_log" "$programs_lock" "$programs_lock.built"
[ "$i686_status" -ne 0 ] || i686_status=$tests_status
if [ "$i686_status" -ne 0 ]; then
    echo "test: the i686 build or its tests failed ($i686_status)" >&2
    [ "$status" -ne 0 ] || status=$i686_status
fi
exit "$status"
