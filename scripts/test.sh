#!/usr/bin/env bash
# Installs everything, builds both targets and runs every test under Wine.
# This is the README's test command and what CI runs. The 32-bit target is
# the shipped build, which cannot run here: only its programs are built (the
# 64-bit build compiles and runs the tests). It builds beside the 64-bit
# build and tests, at a lower priority, so it takes only the cores they
# leave; its output follows theirs. Its programs' imports are then checked
# against the reviewed list (scripts/check-imports.sh).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bash "$here/setup.sh"
i686_log=$(mktemp "${TMPDIR:-/tmp}/vantri-i686.XXXXXX")
# (VANTRI_BUILD_DIR names the 64-bit build folder.)
(env -u VANTRI_BUILD_DIR nice -n 10 bash "$here/build.sh" i686 vantri_programs &&
    bash "$here/check-imports.sh" "$here/../build/i686") >"$i686_log" 2>&1 &
i686_job=$!
status=0
bash "$here/build.sh" x86_64 && bash "$here/ctest.sh" "${VANTRI_BUILD_DIR:-$here/../build/x86_64}" || status=$?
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
