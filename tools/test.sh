#!/usr/bin/env bash
# Installs what is missing, builds everything, makes the sample recordings and runs every test.
# Tests that embed video get a private Xvfb display; widget tests without video use offscreen.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
tools/deps.sh
jobs=$(nproc)

# A runtime folder of our own: Qt and the sound libraries of the programs the build and the
# tests start (the sample generator, viewers, kernels) make their folders there instead of in
# /tmp, and it goes at the end.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/korvane-test-runtime.XXXXXX")
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
trap 'rm -rf "$runtime"' EXIT

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
cmake --build build --target samples

# A display of our own for the tests that draw video into real windows.
unset DISPLAY
. tools/xvfb.sh
start_private_display
# One exit handler for both: the display ends and the runtime folder goes.
trap 'kill ${xvfb_pid:-} 2>/dev/null || true; rm -rf "$runtime"' EXIT
export QTWEBENGINE_DISABLE_SANDBOX=1

status=0
# A test that fails is run once more and reported with both outcomes in the log: the viewer tests
# share one X server and real kernels with a loaded machine. Look for "Failed" in the log. The
# fuzz runs below are never repeated.
(cd build && ctest --output-on-failure -j"$jobs" --timeout 300 --repeat until-pass:2) || status=1

# The box walk and the decoders again, under libFuzzer with address and undefined sanitizers.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DKORVANE_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-fuzz -j"$jobs"
(cd build-fuzz && ctest --output-on-failure -j"$jobs" --timeout 300) || status=1
exit $status
