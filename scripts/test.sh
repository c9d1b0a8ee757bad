#!/usr/bin/env bash
# Installs everything, builds both targets and runs every test under Wine.
# This is the README's test command and what CI runs. The 32-bit target is
# the shipped build, which cannot run here: only its programs are built (the
# 64-bit build compiles and runs the tests).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bash "$here/setup.sh"
bash "$here/build.sh" i686 vantri_programs
bash "$here/build.sh" x86_64
bash "$here/ctest.sh" "${VANTRI_BUILD_DIR:-$here/../build/x86_64}"
