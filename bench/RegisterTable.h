#pragma once

// The register table the benchmarks read, made by the database itself.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <map>
#include <string>

#include "Connection.h"

constexpr int kRegisterTableColumns = 20;

// The program's command time-out again on PostgreSQL's session (MariaDB's tables are made on a
// connection of their own).
inline void restoreTimeout(QSqlQuery& q, const QString& driver) {
    if (driver == QLatin1String("QPSQL"))
        q.exec(QStringLiteral("SET statement_timeout = %1")
                   .arg(SharedConnection::kCommandTimeoutSec * 1000));
}

inline bool fillRegisterTable(QSqlDatabase& db, const QString& table, int rows, bool keep,
                              QString* error) {
    const QString driver = db.driverName();
    const bool pg = driver == QLatin1String("QPSQL") || driver == QLatin1String("QODBC");
    const bool mysql = driver == QLatin1String("QMYSQL");
    const bool firebird = driver == QLatin1String("QIBASE");
    QSqlQuery q(db);
    if (mysql) {
        q.exec(QStringLiteral("SET SESSION max_statement_time = 0"));
        q.exec(QStringLiteral("SET SESSION max_recursive_iterations = %1").arg(rows + 1));
    }
    if (driver == QLatin1String("QPSQL")) q.exec(QStringLiteral("SET statement_timeout = 0"));
    if (db.tables().contains(table, Qt::CaseInsensitive)) {
        // Kept only when it is the table this code makes: every row, the last one's surname.
        if (keep && q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) && q.next() &&
            q.value(0).toLongLong() == rows &&
            q.exec(QStringLiteral("SELECT surname FROM %1 WHERE id = %2").arg(table).arg(rows)) &&
            q.next() && q.value(0).toString() == QStringLiteral("ЯКОВЛЕВ") && !q.next()) {
            q.finish();
            restoreTimeout(q, driver);
            return true;
        }
        q.finish();
        q.exec("DROP TABLE " + table);
    }
    // The row number (a variable of Firebird's block is written with a colon in a statement).
    const QString i = firebird ? QStringLiteral(":i") : QStringLiteral("i");
    auto text = [mysql, i](const QString& prefix) {
        return mysql ? QStringLiteral("CONCAT('%1', %2)").arg(prefix, i)
                     : QStringLiteral("'%1' || %2").arg(prefix, i);
    };
    QStringList columns{QStringLiteral("id INTEGER PRIMARY KEY"), "surname VARCHAR(40)",
                        "issued DATE"};
    QStringList values{i,
                       QStringLiteral("CASE WHEN %1 = %2 THEN 'ЯКОВЛЕВ' ELSE %3 END")
                           .arg(i)
                           .arg(rows)
                           .arg(text(QStringLiteral("ФАМИЛИЯ "))),
                       QStringLiteral("'2024-03-01'")};
    if (!mysql && !firebird && driver != QLatin1String("QSQLITE"))
        values.last() = QStringLiteral("DATE '2024-03-01'");
    for (int c = 1; c <= kRegisterTableColumns; ++c) {
        columns << QStringLiteral("c%1 VARCHAR(40)").arg(c);
        values << text(QStringLiteral("ЗНАЧЕНИЕ %1 ").arg(c));
    }
    if (!q.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(", ")))) {
        *error = q.lastError().text();
        return false;
    }
    QString fill;
    if (pg)
        fill = QStringLiteral("INSERT INTO %1 SELECT %2 FROM generate_series(1, %3) AS g(i)");
    else if (firebird)  // its recursion stops at 1024 levels
        fill = QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %3) DO "
            "BEGIN INSERT INTO %1 VALUES (%2); i = i + 1; END END");
    else
        fill = QStringLiteral(
            "INSERT INTO %1 WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
            "i + 1 FROM n WHERE i < %3) SELECT %2 FROM n");
    if (!q.exec(fill.arg(table, values.join(", ")).arg(rows)) || q.lastError().isValid()) {
        *error = q.lastError().text();
        return false;
    }
    if (pg) q.exec("ANALYZE " + table);
    restoreTimeout(q, driver);
    return true;
}

// A register table of the size (when `keep`, a table of that name with every row and the last
// row's surname is kept as it is): a key, a surname (the last one "ЯКОВЛЕВ", the only one
// starting with "ЯК"), an issue date and further text columns, made by the database itself.
// The benchmark programs share it: its name is registerTableName(rows).
inline bool makeRegisterTable(QSqlDatabase& shared, const QString& table, int rows, bool keep,
                              QString* error) {
    QSqlDatabase db = shared;
    const bool mysql = db.driverName() == QLatin1String("QMYSQL");
    // Filling the table takes longer than the program's command time-out, and on MariaDB
    // than the read time-out of its connection: there it is filled on a connection without.
    const QString filler = QStringLiteral("bench_register_table_fill");
    if (mysql) {
        db = QSqlDatabase::cloneDatabase(shared, filler);
        QStringList options = db.connectOptions().split(';', Qt::SkipEmptyParts);
        options.removeIf([](const QString& o) { return o.startsWith("MYSQL_OPT_READ_TIMEOUT"); });
        db.setConnectOptions(options.join(';'));
        if (!db.open()) {
            *error = db.lastError().text();
            return false;
        }
    }
    const bool made = fillRegisterTable(db, table, rows, keep, error);
    if (mysql) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(filler);
    }
    return made;
}

// An engine the benchmarks measure: its connection string and whether its table is made.
struct Backend {
    Backend(QString n, QString c) : name(std::move(n)), connection(std::move(c)) {}
    QString name;
    QString connection;
    bool ready = false;
    QString error;
};

inline QString registerTableName(int rows) {
    return QStringLiteral("bench_register_%1").arg(rows);
}

// The folder of the SQLite register: QUENDRAL_BENCH_DATA when set (scripts/bench.sh gives every
// program of a run the same one, so that its tables are made once), else a folder of the process.
inline QString sqliteDir() {
    static QTemporaryDir dir;
    const QString shared = qEnvironmentVariable("QUENDRAL_BENCH_DATA");
    return shared.isEmpty() ? dir.path() : shared;
}

// SQLite in a folder of its own, and every server named by the tests' variables
// (scripts/bench.sh starts them).
inline QList<Backend*> registerBackends() {
    static Backend sqlite{
        QStringLiteral("sqlite"),
        QStringLiteral("Driver=QSQLITE;Database=%1/register.sqlite").arg(sqliteDir())};
    static std::map<std::string, Backend> servers;
    QList<Backend*> backends{&sqlite};
    const char* named[][2] = {{"postgres", "QUENDRAL_TEST_PG"},
                              {"mariadb", "QUENDRAL_TEST_MYSQL"},
                              {"firebird", "QUENDRAL_TEST_IBASE"},
                              {"odbc", "QUENDRAL_TEST_ODBC"}};
    for (const auto& n : named) {
        if (qEnvironmentVariableIsEmpty(n[1])) continue;
        auto it = servers.find(n[0]);
        if (it == servers.end())
            it = servers.emplace(n[0], Backend(QLatin1String(n[0]), qEnvironmentVariable(n[1])))
                     .first;
        backends << &it->second;
    }
    return backends;
}
