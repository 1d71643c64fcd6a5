#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. The database tests run against SQLite
# and against a private PostgreSQL cluster that this script starts and stops again.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen

# --- A private PostgreSQL cluster -------------------------------------------------------------
. ./scripts/pg_cluster.sh
pg_cluster_start

# --- The tests ---------------------------------------------------------------------------------
cd build
ctest --output-on-failure -j"$(nproc)"
