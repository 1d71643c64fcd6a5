#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. The database tests run against SQLite
# and against a private PostgreSQL cluster that this script starts and stops again.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen

# --- A private PostgreSQL cluster -------------------------------------------------------------
PG_BIN="${QUENDRAL_PG_BIN:-/usr/lib/postgresql/15/bin}"
if [ ! -x "$PG_BIN/initdb" ] || [ ! -x "$PG_BIN/pg_ctl" ]; then
    echo "PostgreSQL 15 не найден в $PG_BIN" >&2
    exit 1
fi
PG_ROOT="$(mktemp -d /tmp/quendral-pg.XXXXXX)"
chmod 755 "$PG_ROOT"
AS_PG=()
if [ "$(id -u)" -eq 0 ]; then
    # initdb refuses to run as root: the cluster belongs to the postgres system user.
    chown postgres:postgres "$PG_ROOT"
    AS_PG=(runuser -u postgres --)
fi
pg_stop() {
    "${AS_PG[@]}" "$PG_BIN/pg_ctl" -D "$PG_ROOT/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$PG_ROOT"
}
trap pg_stop EXIT

PG_PORT=""
for port in $(seq 54330 54429); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        PG_PORT=$port
        break
    fi
done
if [ -z "$PG_PORT" ]; then
    echo "Нет свободного порта для PostgreSQL" >&2
    exit 1
fi

PG_PASSWORD="quendral-$$-$RANDOM"
"${AS_PG[@]}" "$PG_BIN/initdb" -D "$PG_ROOT/data" -U postgres --auth-local=trust \
    --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$PG_ROOT/initdb.log" 2>&1 || {
    cat "$PG_ROOT/initdb.log" >&2
    echo "Не удалось создать кластер PostgreSQL" >&2
    exit 1
}
"${AS_PG[@]}" "$PG_BIN/pg_ctl" -D "$PG_ROOT/data" -l "$PG_ROOT/server.log" -w -t 60 \
    -o "-p $PG_PORT -k $PG_ROOT -c listen_addresses=127.0.0.1" start >/dev/null || {
    cat "$PG_ROOT/server.log" >&2
    echo "Не удалось запустить сервер PostgreSQL" >&2
    exit 1
}
"${AS_PG[@]}" "$PG_BIN/psql" -h "$PG_ROOT" -p "$PG_PORT" -U postgres -d postgres -v ON_ERROR_STOP=1 -q \
    -c "CREATE ROLE quendral LOGIN PASSWORD '$PG_PASSWORD'" \
    -c "CREATE DATABASE quendral_test OWNER quendral" >/dev/null
export QUENDRAL_TEST_PG="Driver=QPSQL;Host=127.0.0.1;Port=$PG_PORT;Database=quendral_test;User=quendral;Password=$PG_PASSWORD"
echo "Сервер PostgreSQL для тестов: 127.0.0.1:$PG_PORT"

# --- The tests ---------------------------------------------------------------------------------
cd build
ctest --output-on-failure -j"$(nproc)"
