#!/usr/bin/env bash
# A private PostgreSQL cluster for the tests and the benchmarks. Sourced, not run:
#   . scripts/pg_cluster.sh
#   pg_cluster_start        # exports QUENDRAL_TEST_PG, stops the cluster again on exit
# The cluster lives in a temporary folder, listens on 127.0.0.1 only, and belongs to the
# postgres system user when the script runs as root (initdb refuses root).

pg_cluster_stop() {
    if [ -n "${QUENDRAL_PG_ROOT:-}" ] && [ -d "$QUENDRAL_PG_ROOT" ]; then
        "${QUENDRAL_AS_PG[@]}" "$QUENDRAL_PG_BIN/pg_ctl" -D "$QUENDRAL_PG_ROOT/data" -m fast -w \
            stop >/dev/null 2>&1 || true
        rm -rf "$QUENDRAL_PG_ROOT"
    fi
    QUENDRAL_PG_ROOT=""
}

pg_cluster_start() {
    QUENDRAL_PG_BIN="${QUENDRAL_PG_BIN:-/usr/lib/postgresql/15/bin}"
    if [ ! -x "$QUENDRAL_PG_BIN/initdb" ] || [ ! -x "$QUENDRAL_PG_BIN/pg_ctl" ]; then
        echo "PostgreSQL 15 не найден в $QUENDRAL_PG_BIN" >&2
        return 1
    fi
    QUENDRAL_PG_ROOT="$(mktemp -d /tmp/quendral-pg.XXXXXX)"
    chmod 755 "$QUENDRAL_PG_ROOT"
    QUENDRAL_AS_PG=()
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres:postgres "$QUENDRAL_PG_ROOT"
        QUENDRAL_AS_PG=(runuser -u postgres --)
    fi
    trap pg_cluster_stop EXIT

    local port="" candidate
    for candidate in $(seq 54330 54429); do
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
            port=$candidate
            break
        fi
    done
    if [ -z "$port" ]; then
        echo "Нет свободного порта для PostgreSQL" >&2
        return 1
    fi

    local password="quendral-$$-$RANDOM"
    "${QUENDRAL_AS_PG[@]}" "$QUENDRAL_PG_BIN/initdb" -D "$QUENDRAL_PG_ROOT/data" -U postgres \
        --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 \
        >"$QUENDRAL_PG_ROOT/initdb.log" 2>&1 || {
        cat "$QUENDRAL_PG_ROOT/initdb.log" >&2
        echo "Не удалось создать кластер PostgreSQL" >&2
        return 1
    }
    "${QUENDRAL_AS_PG[@]}" "$QUENDRAL_PG_BIN/pg_ctl" -D "$QUENDRAL_PG_ROOT/data" \
        -l "$QUENDRAL_PG_ROOT/server.log" -w -t 60 \
        -o "-p $port -k $QUENDRAL_PG_ROOT -c listen_addresses=127.0.0.1" start >/dev/null || {
        cat "$QUENDRAL_PG_ROOT/server.log" >&2
        echo "Не удалось запустить сервер PostgreSQL" >&2
        return 1
    }
    "${QUENDRAL_AS_PG[@]}" "$QUENDRAL_PG_BIN/psql" -h "$QUENDRAL_PG_ROOT" -p "$port" -U postgres \
        -d postgres -v ON_ERROR_STOP=1 -q \
        -c "CREATE ROLE quendral LOGIN PASSWORD '$password'" \
        -c "CREATE DATABASE quendral_test OWNER quendral" >/dev/null
    export QUENDRAL_TEST_PG="Driver=QPSQL;Host=127.0.0.1;Port=$port;Database=quendral_test;User=quendral;Password=$password"
    echo "Сервер PostgreSQL: 127.0.0.1:$port" >&2
}
