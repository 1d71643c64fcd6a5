#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. The database tests run against SQLite
# and against a private PostgreSQL cluster, the printing tests through a private CUPS print
# server; this script starts both and stops them again.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen

# --- A private PostgreSQL cluster -------------------------------------------------------------
. ./scripts/pg_cluster.sh
pg_cluster_start

# --- A private CUPS print server ---------------------------------------------------------------
. ./scripts/cups_server.sh
cups_server_start

# --- The tests ---------------------------------------------------------------------------------
cd build
ctest --output-on-failure -j"$(nproc)"
