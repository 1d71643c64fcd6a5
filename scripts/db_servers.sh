#!/usr/bin/env bash
# Private database servers for the tests and the benchmarks. Sourced, not run:
#   . scripts/db_servers.sh
#   db_servers_start        # starts them side by side, exports the variables below,
#                           # stops them again when the shell exits
# Everything lives in one temporary folder; every server listens on 127.0.0.1 only, on a free
# port, with a password made for this run. No system service is started or touched.
#
#   QUENDRAL_TEST_PG          PostgreSQL 15 with TLS (certificate of the test CA for 127.0.0.1)
#   QUENDRAL_TEST_PG_PLAIN    PostgreSQL 15 without TLS
#   QUENDRAL_TEST_MYSQL       MariaDB with TLS (the same certificate)
#   QUENDRAL_TEST_MYSQL_PLAIN MariaDB without TLS, with sql_mode NO_BACKSLASH_ESCAPES
#   QUENDRAL_TEST_IBASE       Firebird 3 (SuperServer with its own configuration and security
#                             database; the test database in WIN1251, as clinics keep theirs)
#   QUENDRAL_TEST_ODBC        unixODBC data source "quendral_test" through the PostgreSQL ODBC
#                             driver to the first server (ODBCSYSINI and ODBCINI point at it)
#   QUENDRAL_TEST_ODBC_MYSQL  unixODBC data source "quendral_test_mysql" through MariaDB's ODBC
#                             driver (odbc-mariadb) to the server of QUENDRAL_TEST_MYSQL, whose
#                             sql_mode is the server's default: a backslash escapes in literals
#   QUENDRAL_TEST_TLS         folder with ca.crt (the test CA), other-ca.crt (a CA nobody uses),
#                             client.crt and client.key (a client certificate of the test CA)

QUENDRAL_PG_BIN="${QUENDRAL_PG_BIN:-/usr/lib/postgresql/15/bin}"
QUENDRAL_FB_ROOT_SYSTEM="${QUENDRAL_FB_ROOT_SYSTEM:-/usr/lib/x86_64-linux-gnu/firebird/3.0}"

# A port of the range nothing listens on.
db_free_port() {
    local candidate
    for candidate in $(seq "$1" "$2"); do
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
            echo "$candidate"
            return 0
        fi
    done
    echo "Нет свободного порта в диапазоне $1-$2" >&2
    return 1
}

# Runs a command as the given system user when this script runs as root.
db_as() {
    local user="$1"
    shift
    if [ "$(id -u)" -eq 0 ]; then runuser -u "$user" -- "$@"; else "$@"; fi
}

db_tls_make() {
    local d="$QUENDRAL_DB_ROOT/tls"
    mkdir -p "$d"
    (
        cd "$d" || exit 1
        openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quendral test CA" \
            -keyout ca.key -out ca.crt
        openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quendral other CA" \
            -keyout other-ca.key -out other-ca.crt
        openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout server.key \
            -out server.csr
        printf 'subjectAltName=IP:127.0.0.1\n' >server.ext
        openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 \
            -extfile server.ext -out server.crt
        openssl req -newkey rsa:2048 -nodes -subj "/CN=quendral_cert" -keyout client.key \
            -out client.csr
        openssl x509 -req -in client.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 \
            -out client.crt
        chmod 600 ./*.key
    ) >"$d/openssl.log" 2>&1 || {
        cat "$d/openssl.log" >&2
        return 1
    }
}

# db_pg_start NAME FIRST_PORT LAST_PORT TLS(0/1) VARIABLE
# A data source of unixODBC for a server: pieces of odbcinst.ini and odbc.ini that
# db_servers_start joins for every server. Arguments: the server's name, the driver's Debian
# package and library, the driver's section name, the data source's name, its lines ("\n"
# between them).
db_odbc_source() {
    local name="$1" package="$2" library="$3" section="$4" dsn="$5" lines="$6" driver
    driver="$(dpkg -L "$package" 2>/dev/null | grep "/${library//./\\.}\$" | head -n1)"
    if [ -z "$driver" ]; then
        echo "Драйвер ODBC $library (пакет $package) не найден" >&2
        return 1
    fi
    mkdir -p "$QUENDRAL_DB_ROOT/odbc"
    printf '[%s]\nDriver=%s\n\n' "$section" "$driver" >"$QUENDRAL_DB_ROOT/odbc/$name.odbcinst"
    printf '[%s]\nDriver=%s\n%b\n\n' "$dsn" "$section" "$lines" >"$QUENDRAL_DB_ROOT/odbc/$name.odbc"
}

db_pg_start() {
    local name="$1" tls="$4" var="$5" dir="$QUENDRAL_DB_ROOT/$1" port password
    if [ ! -x "$QUENDRAL_PG_BIN/initdb" ]; then
        echo "PostgreSQL 15 не найден в $QUENDRAL_PG_BIN" >&2
        return 1
    fi
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$dir"
    password="quendral-$$-$RANDOM$RANDOM"
    db_as postgres "$QUENDRAL_PG_BIN/initdb" -D "$dir/data" -U postgres --auth-local=trust \
        --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || {
        cat "$dir/initdb.log" >&2
        return 1
    }
    if [ "$tls" = 1 ]; then
        install -m 600 "$QUENDRAL_DB_ROOT/tls/server.crt" "$QUENDRAL_DB_ROOT/tls/server.key" \
            "$QUENDRAL_DB_ROOT/tls/ca.crt" "$dir/data/"
        [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$dir/data/"server.* "$dir/data/ca.crt"
        cat >>"$dir/data/postgresql.conf" <<EOF
ssl = on
ssl_cert_file = 'server.crt'
ssl_key_file = 'server.key'
ssl_ca_file = 'ca.crt'
EOF
        # The user quendral_cert signs in with a client certificate of the test CA.
        { echo "hostssl all quendral_cert 127.0.0.1/32 cert"; cat "$dir/data/pg_hba.conf"; } \
            >"$dir/hba" && cat "$dir/hba" >"$dir/data/pg_hba.conf"
    fi
    port="$(db_free_port "$2" "$3")" || return 1
    db_as postgres "$QUENDRAL_PG_BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-p $port -k $dir -c listen_addresses=127.0.0.1" start >/dev/null || {
        cat "$dir/server.log" >&2
        return 1
    }
    echo "db_as postgres '$QUENDRAL_PG_BIN/pg_ctl' -D '$dir/data' -m fast -w stop" >"$dir.stop"
    db_as postgres "$QUENDRAL_PG_BIN/psql" -h "$dir" -p "$port" -U postgres -d postgres \
        -v ON_ERROR_STOP=1 -q -c "CREATE ROLE quendral LOGIN PASSWORD '$password'" \
        -c "CREATE ROLE quendral_cert LOGIN" \
        -c "CREATE ROLE quendral_reader LOGIN PASSWORD '$password'" \
        -c "CREATE DATABASE quendral_test OWNER quendral" >/dev/null || return 1
    echo "export $var='Driver=QPSQL;Host=127.0.0.1;Port=$port;Database=quendral_test;User=quendral;Password=$password'" \
        >"$dir.env"
    if [ "$tls" = 1 ]; then
        # The ODBC data source of the tests reaches the same server.
        db_odbc_source "$name" odbc-postgresql psqlodbcw.so "PostgreSQL Unicode" quendral_test \
            "Servername=127.0.0.1\nPort=$port\nDatabase=quendral_test" || return 1
        cat >>"$dir.env" <<EOF
export QUENDRAL_TEST_ODBC='Driver=QODBC;DSN=quendral_test;User=quendral;Password=$password'
EOF
    fi
    echo "Сервер PostgreSQL ($name): 127.0.0.1:$port" >&2
}

# db_mysql_start NAME FIRST_PORT LAST_PORT TLS(0/1) VARIABLE
db_mysql_start() {
    local name="$1" tls="$4" var="$5" dir="$QUENDRAL_DB_ROOT/$1" port password
    local user=()
    [ "$(id -u)" -eq 0 ] && user=(--user=mysql)
    # Each server its own temporary folder: two bootstraps side by side in /tmp collide.
    mkdir -p "$dir/tmp"
    [ "$(id -u)" -eq 0 ] && chown -R mysql:mysql "$dir"
    password="quendral-$$-$RANDOM$RANDOM"
    mariadb-install-db --no-defaults "${user[@]}" --datadir="$dir/data" --tmpdir="$dir/tmp" \
        --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1 || {
        cat "$dir/install.log" >&2
        return 1
    }
    local options=()
    if [ "$tls" = 1 ]; then
        install -m 600 "$QUENDRAL_DB_ROOT/tls/server.crt" "$QUENDRAL_DB_ROOT/tls/server.key" \
            "$QUENDRAL_DB_ROOT/tls/ca.crt" "$dir/"
        [ "$(id -u)" -eq 0 ] && chown mysql:mysql "$dir/"server.* "$dir/ca.crt"
        options=(--ssl-ca="$dir/ca.crt" --ssl-cert="$dir/server.crt" --ssl-key="$dir/server.key")
    else
        # The server without TLS also reads backslashes in literals as plain characters.
        options=(--sql-mode=STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION,NO_BACKSLASH_ESCAPES)
    fi
    port="$(db_free_port "$2" "$3")" || return 1
    setsid /usr/sbin/mariadbd --no-defaults "${user[@]}" --datadir="$dir/data" --tmpdir="$dir/tmp" \
        --socket="$dir/socket" --port="$port" --bind-address=127.0.0.1 --pid-file="$dir/pid" \
        --skip-name-resolve --innodb-buffer-pool-size=16M --performance-schema=OFF \
        --log-error="$dir/server.log" "${options[@]}" </dev/null >/dev/null 2>&1 &
    local i
    for i in $(seq 1 300); do
        [ -S "$dir/socket" ] && break
        sleep 0.1
    done
    if [ ! -S "$dir/socket" ]; then
        cat "$dir/server.log" >&2
        echo "Не удалось запустить сервер MariaDB ($name)" >&2
        return 1
    fi
    echo "kill \$(cat '$dir/pid') && while [ -e '$dir/pid' ]; do sleep 0.1; done" >"$dir.stop"
    mariadb --no-defaults -S "$dir/socket" -u root -e "
        CREATE USER quendral@'127.0.0.1' IDENTIFIED BY '$password';
        CREATE USER quendral_cert@'127.0.0.1' REQUIRE SUBJECT '/CN=quendral_cert';
        CREATE DATABASE quendral_test CHARACTER SET utf8mb4;
        GRANT ALL ON quendral_test.* TO quendral@'127.0.0.1';
        GRANT ALL ON quendral_test.* TO quendral_cert@'127.0.0.1';" || return 1
    echo "export $var='Driver=QMYSQL;Host=127.0.0.1;Port=$port;Database=quendral_test;User=quendral;Password=$password'" \
        >"$dir.env"
    if [ "$tls" = 1 ]; then
        # An ODBC data source on MariaDB's own ODBC driver reaches this server, whose sql_mode
        # is the default one: a backslash in a literal escapes the next character.
        db_odbc_source "$name" odbc-mariadb libmaodbc.so "MariaDB Unicode" quendral_test_mysql \
            "Server=127.0.0.1\nPort=$port\nDatabase=quendral_test\nCharset=utf8mb4" || return 1
        cat >>"$dir.env" <<EOF
export QUENDRAL_TEST_ODBC_MYSQL='Driver=QODBC;DSN=quendral_test_mysql;User=quendral;Password=$password'
EOF
    fi
    echo "Сервер MariaDB ($name): 127.0.0.1:$port" >&2
}

# db_firebird_start NAME FIRST_PORT LAST_PORT VARIABLE
db_firebird_start() {
    local name="$1" var="$4" dir="$QUENDRAL_DB_ROOT/$1" port password sysdba
    if [ ! -x /usr/sbin/firebird ] || [ ! -d "$QUENDRAL_FB_ROOT_SYSTEM/plugins" ]; then
        echo "Firebird 3 (firebird3.0-server) не установлен" >&2
        return 1
    fi
    mkdir -p "$dir/data" "$dir/lock" "$dir/tmp"
    local f
    for f in UDF lib plugins firebird.msg plugins.conf; do
        ln -s "$QUENDRAL_FB_ROOT_SYSTEM/$f" "$dir/$f"
    done
    # The character sets (WIN1251 among them) load only from inside the server's own folder.
    mkdir "$dir/intl"
    cp "$QUENDRAL_FB_ROOT_SYSTEM/intl/libfbintl.so" "$QUENDRAL_FB_ROOT_SYSTEM/intl/fbintl.conf" \
        "$dir/intl/"
    port="$(db_free_port "$2" "$3")" || return 1
    cat >"$dir/firebird.conf" <<EOF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
IpcName = quendral_fb_$$
SecurityDatabase = $dir/security3.fdb
AuthServer = Srp
UserManager = Srp
ServerMode = Super
UdfAccess = None
EOF
    : >"$dir/databases.conf"
    sysdba="sysdba-$$-$RANDOM$RANDOM"
    password="quendral-$$-$RANDOM$RANDOM"
    local env=(env FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp")
    # The security database is made by the embedded engine, before the server runs.
    printf "CREATE DATABASE '%s';\nCREATE USER SYSDBA PASSWORD '%s';\nCOMMIT;\n" \
        "$dir/security3.fdb" "$sysdba" >"$dir/security.sql"
    "${env[@]}" isql-fb -q -user SYSDBA -i "$dir/security.sql" >"$dir/isql.log" 2>&1 || {
        cat "$dir/isql.log" >&2
        return 1
    }
    setsid "${env[@]}" /usr/sbin/firebird </dev/null >"$dir/server.out" 2>&1 &
    echo "$!" >"$dir/pid"
    # A server still busy with its shutdown after 5 s is killed: it must not outlive its folder.
    echo "kill \$(cat '$dir/pid'); for i in \$(seq 50); do kill -0 \$(cat '$dir/pid') 2>/dev/null || break; sleep 0.1; done; kill -9 \$(cat '$dir/pid') 2>/dev/null || true" \
        >"$dir.stop"
    local i
    for i in $(seq 1 100); do
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
        sleep 0.1
    done
    cat >"$dir/setup.sql" <<EOF
CONNECT '127.0.0.1/$port:$dir/security3.fdb' USER 'SYSDBA' PASSWORD '$sysdba';
CREATE USER QUENDRAL PASSWORD '$password';
GRANT CREATE DATABASE TO USER QUENDRAL;
COMMIT;
CREATE DATABASE '127.0.0.1/$port:$dir/data/quendral_test.fdb' USER 'QUENDRAL' PASSWORD '$password'
    DEFAULT CHARACTER SET WIN1251;
EOF
    env -u FIREBIRD isql-fb -q -i "$dir/setup.sql" >"$dir/setup.log" 2>&1
    if [ -s "$dir/setup.log" ] || [ ! -f "$dir/data/quendral_test.fdb" ]; then
        cat "$dir/setup.log" "$dir/server.out" >&2
        echo "Не удалось подготовить сервер Firebird" >&2
        return 1
    fi
    echo "export $var='Driver=QIBASE;Host=127.0.0.1;Port=$port;Database=$dir/data/quendral_test.fdb;User=QUENDRAL;Password=$password'" \
        >"$dir.env"
    echo "Сервер Firebird ($name): 127.0.0.1:$port" >&2
}

db_servers_stop() {
    if [ -n "${QUENDRAL_DB_ROOT:-}" ] && [ -d "$QUENDRAL_DB_ROOT" ]; then
        local s
        for s in "$QUENDRAL_DB_ROOT"/*.stop; do
            # A server already gone is no failure of the run.
            if [ -f "$s" ]; then (. "$s") >/dev/null 2>&1 || true; fi
        done
        rm -rf "$QUENDRAL_DB_ROOT"
    fi
    QUENDRAL_DB_ROOT=""
}

db_servers_start() {
    QUENDRAL_DB_ROOT="$(mktemp -d /tmp/quendral-db.XXXXXX)"
    chmod 755 "$QUENDRAL_DB_ROOT"
    local previous
    previous="$(trap -p EXIT | sed -e "s/^trap -- '//" -e "s/' EXIT\$//")"
    trap "db_servers_stop; ${previous}" EXIT
    db_tls_make || return 1
    local jobs=(
        "pg 54330 54429 1 QUENDRAL_TEST_PG"
        "pg_plain 54430 54529 0 QUENDRAL_TEST_PG_PLAIN"
        "mysql 33060 33159 1 QUENDRAL_TEST_MYSQL"
        "mysql_plain 33160 33259 0 QUENDRAL_TEST_MYSQL_PLAIN"
        "firebird 30500 30599 QUENDRAL_TEST_IBASE"
    )
    local job name
    for job in "${jobs[@]}"; do
        name="${job%% *}"
        (
            case "$name" in
                pg*) db_pg_start $job ;;
                mysql*) db_mysql_start $job ;;
                firebird) db_firebird_start $job ;;
            esac
        ) >"$QUENDRAL_DB_ROOT/$name.log" 2>&1 &
        echo "$!" >"$QUENDRAL_DB_ROOT/$name.job"
    done
    local failed=0
    for job in "${jobs[@]}"; do
        name="${job%% *}"
        if ! wait "$(cat "$QUENDRAL_DB_ROOT/$name.job")"; then failed=1; fi
        cat "$QUENDRAL_DB_ROOT/$name.log" >&2
        [ -f "$QUENDRAL_DB_ROOT/$name.env" ] && . "$QUENDRAL_DB_ROOT/$name.env"
    done
    if [ "$failed" -ne 0 ]; then
        echo "Не удалось запустить серверы баз данных для тестов" >&2
        return 1
    fi
    # The ODBC data sources of every server, in one configuration of this run.
    if [ -d "$QUENDRAL_DB_ROOT/odbc" ]; then
        cat "$QUENDRAL_DB_ROOT/odbc/"*.odbcinst >"$QUENDRAL_DB_ROOT/odbc/odbcinst.ini"
        cat "$QUENDRAL_DB_ROOT/odbc/"*.odbc >"$QUENDRAL_DB_ROOT/odbc/odbc.ini"
        export ODBCSYSINI="$QUENDRAL_DB_ROOT/odbc" ODBCINI="$QUENDRAL_DB_ROOT/odbc/odbc.ini"
    fi
    export QUENDRAL_TEST_TLS="$QUENDRAL_DB_ROOT/tls"
}
