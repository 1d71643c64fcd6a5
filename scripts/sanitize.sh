#!/usr/bin/env bash
# Installs what is missing, builds the whole test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer (leaks included) into build-asan/ and runs it, the database tests
# against SQLite and the private database servers, the printing tests through a private CUPS
# server. Any sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
QUENDRAL_BUILD_DIR=build-asan CMAKE_BUILD_TYPE=Debug ./scripts/build.sh \
    -DQUENDRAL_SANITIZE=ON -DQUENDRAL_BENCHMARKS=OFF
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:halt_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizers/lsan.supp:print_suppressions=0"

. ./scripts/db_servers.sh
db_servers_start
. ./scripts/cups_server.sh
cups_server_start

cd build-asan
ctest --output-on-failure -j"$(nproc)"
