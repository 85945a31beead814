#!/usr/bin/env bash
# Runs one test binary of a developer build with the environment ./test.sh gives the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
name=$1; bin=$2; shift 2
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/qv-runtime.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR"
export QV_FIXTURES="$PWD/tests/fixtures"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
exec "build/dev-$name/$bin" "$@"
