#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. The database tests run against SQLite
# and against private PostgreSQL, MariaDB, Firebird and ODBC servers (started side by side, once),
# the printing tests through a private CUPS print server; this script starts them all and stops
# them again.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen

# --- Private database servers -----------------------------------------------------------------
. ./scripts/db_servers.sh
db_servers_start

# --- A private CUPS print server ---------------------------------------------------------------
. ./scripts/cups_server.sh
cups_server_start

# --- The tests ---------------------------------------------------------------------------------
cd build
ctest --output-on-failure -j"$(nproc)"
