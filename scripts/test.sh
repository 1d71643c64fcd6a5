#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. The database tests run against SQLite
# and against private PostgreSQL, MariaDB, Firebird and ODBC servers that this script starts
# (side by side, once) and stops again.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen

# --- Private database servers -----------------------------------------------------------------
. ./scripts/db_servers.sh
db_servers_start

# --- The tests ---------------------------------------------------------------------------------
cd build
ctest --output-on-failure -j"$(nproc)"
