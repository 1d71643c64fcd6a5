#pragma once

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <QDate>
#include <QMap>

#include "Connection.h"
#include "Errors.h"
#include "FieldCatalogue.h"
#include "LocaleFormats.h"
#include "MainForm.h"
#include "MatchingList.h"
#include "Placeholders.h"
#include "QueryTemplates.h"
#include "StartUp.h"
#include "TestEnvironment.h"

// The databases the database tests run against: a SQLite file of the test, and the servers
// named by the variables below (scripts/test.sh starts private ones and sets them). A test row
// for a server skips only when its variable is absent; when it is set, a server that cannot be
// reached fails the test.

inline QString sqliteConnectionString(const QString& fileName = QStringLiteral("register.sqlite")) {
    return QStringLiteral("Driver=QSQLITE;Database=%1/%2").arg(testTempDir(), fileName);
}

inline QString postgresConnectionString() {
    return qEnvironmentVariable("QUENDRAL_TEST_PG");
}

struct ServerEngine {
    const char* tag;       // data row of the tests
    const char* variable;  // environment variable naming the server
};

// The servers, in the order of the data rows after "sqlite".
inline const QList<ServerEngine>& serverEngines() {
    static const QList<ServerEngine> engines{{"postgres", "QUENDRAL_TEST_PG"},
                                             {"mariadb", "QUENDRAL_TEST_MYSQL"},
                                             {"firebird", "QUENDRAL_TEST_IBASE"},
                                             {"odbc", "QUENDRAL_TEST_ODBC"},
                                             {"odbc-mariadb", "QUENDRAL_TEST_ODBC_MYSQL"}};
    return engines;
}

// Data rows "sqlite", "postgres", "mariadb", "firebird", "odbc" (to PostgreSQL) and
// "odbc-mariadb" (MariaDB's ODBC driver, backslash escapes on) with the column "connection".
inline void addBackendRows() {
    QTest::addColumn<QString>("connection");
    QTest::newRow("sqlite") << sqliteConnectionString();
    for (const ServerEngine& e : serverEngines())
        QTest::newRow(e.tag) << qEnvironmentVariable(e.variable);
}

// The variable of the data row being run.
inline QString serverVariable() {
    for (const ServerEngine& e : serverEngines())
        if (qstrcmp(QTest::currentDataTag(), e.tag) == 0) return QLatin1String(e.variable);
    return QStringLiteral("QUENDRAL_TEST_PG");
}

#define SKIP_WITHOUT_SERVER(connection)                                                     \
    do {                                                                                    \
        if ((connection).isEmpty())                                                         \
            QSKIP(qPrintable(serverVariable() +                                             \
                             QStringLiteral(" is not set: no server of this kind for this " \
                                            "run (scripts/test.sh starts one)")));          \
    } while (0)

// Qt 6.4's ODBC driver asks for a table's columns and key (SQLColumns, SQLPrimaryKeys) with the
// name's terminating zero counted in its length, and MariaDB's ODBC driver then finds no such
// table: through that driver the register window cannot edit a table (it says why) and knows no
// key column of a row read into the form. The cases that need them stop there on that row.
#define SKIP_WITHOUT_TABLE_COLUMNS()                                                         \
    do {                                                                                     \
        if (qstrcmp(QTest::currentDataTag(), "odbc-mariadb") == 0)                           \
            QSKIP(                                                                           \
                "Qt 6.4's ODBC driver cannot read a table's columns and key from MariaDB's " \
                "ODBC driver (the name is passed with its terminating zero)");               \
    } while (0)

// A separate connection of the test itself, to prepare tables and to look at what the program
// stored, with the SQL that differs from engine to engine. Fails the test when it cannot
// connect.
class AdminConnection {
public:
    explicit AdminConnection(const QString& connectionString) {
        const ConnectionParams p = parseConnectionString(connectionString);
        db_ = QSqlDatabase::addDatabase(p.driver, name());
        db_.setDatabaseName(p.driver == QLatin1String("QODBC") ? p.dsn : p.database);
        db_.setHostName(p.host);
        if (p.port > 0) db_.setPort(p.port);
        db_.setUserName(p.user);
        db_.setPassword(p.password);
        ok_ = db_.open();
        error_ = db_.lastError().text();
    }
    ~AdminConnection() {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name());
    }
    bool ok() const { return ok_; }
    QString error() const { return error_; }
    QSqlDatabase& db() { return db_; }
    QString driver() const { return db_.driverName(); }
    // The engine, also behind ODBC.
    bool isPostgres() const { return dbmsOf(db_) == QSqlDriver::PostgreSQL; }
    bool isFirebird() const { return dbmsOf(db_) == QSqlDriver::Interbase; }
    bool isMySql() const { return dbmsOf(db_) == QSqlDriver::MySqlServer; }
    bool isSqlite() const { return dbmsOf(db_) == QSqlDriver::SQLite; }
    // Runs a statement; returns the error text, empty on success.
    QString exec(const QString& sql) {
        QSqlQuery q(db_);
        // Firebird's driver reports a failed commit only through the error.
        return q.exec(sql) && !q.lastError().isValid()
                   ? QString()
                   : q.lastError().text() + QStringLiteral(" in: ") + sql;
    }
    bool tableExists(const QString& table) {
        return db_.tables().contains(table, Qt::CaseInsensitive);
    }
    // Drops the table if there is one.
    void drop(const QString& table) {
        if (tableExists(table)) exec(QStringLiteral("DROP TABLE ") + table);
    }
    // Column types and phrases.
    QString text() const {
        return isFirebird() ? QStringLiteral("VARCHAR(400)") : QStringLiteral("TEXT");
    }
    QString autoKey() const {
        if (isFirebird())
            return QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        if (isMySql()) return QStringLiteral("INTEGER AUTO_INCREMENT PRIMARY KEY");
        if (isPostgres()) return QStringLiteral("SERIAL PRIMARY KEY");
        return QStringLiteral("INTEGER PRIMARY KEY");
    }
    QString trueValue() const { return isSqlite() ? QStringLiteral("1") : QStringLiteral("TRUE"); }
    // What a SELECT of constants needs after its columns (Firebird selects from a table).
    QString fromNothing() const {
        return isFirebird() ? QStringLiteral(" FROM RDB$DATABASE") : QString();
    }
    // One INSERT per row (Firebird has no VALUES list of several rows); the error, or empty.
    QString insertRows(const QString& table, const QStringList& rows) {
        for (const QString& row : rows) {
            const QString error =
                exec(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, row));
            if (!error.isEmpty()) return error;
        }
        return QString();
    }

    // Ends the session of another connection, as a server restart or an administrator does
    // (not on SQLite), and waits until the server has let it go; the error, or empty.
    QString endSessionOf(const QSqlDatabase& session) {
        QSqlQuery q(session);
        if (!q.exec(isMySql()      ? QStringLiteral("SELECT CONNECTION_ID()")
                    : isFirebird() ? QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")
                                   : QStringLiteral("SELECT pg_backend_pid()")) ||
            !q.next())
            return q.lastError().text();
        const QString id = q.value(0).toString();
        q.finish();
        const QString error =
            exec(isMySql() ? QStringLiteral("KILL ") + id
                 : isFirebird()
                     ? QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ") + id
                     : QStringLiteral("SELECT pg_terminate_backend(%1)").arg(id));
        if (!error.isEmpty()) return error;
        const QString alive =
            isMySql() ? QStringLiteral("SELECT 1 FROM information_schema.PROCESSLIST WHERE ID = ")
            : isFirebird()
                ? QStringLiteral("SELECT 1 FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ")
                : QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = ");
        for (int i = 0; i < 200; ++i) {
            QSqlQuery a(db_);
            if (a.exec(alive + id) && !a.next()) return QString();
            QTest::qWait(50);
        }
        return QStringLiteral("the session %1 did not end").arg(id);
    }

private:
    static QString name() { return QStringLiteral("QuendralTestAdmin"); }
    QSqlDatabase db_;
    bool ok_ = false;
    QString error_;
};

// The phrase after a SELECT of constants on the shared connection's engine.
inline QString fromNothing() {
    return sharedConnection() &&
                   sharedConnection()->database().driverName() == QLatin1String("QIBASE")
               ? QStringLiteral(" FROM RDB$DATABASE")
               : QString();
}

// A table name of this test process, so that tests running side by side on one server do not
// meet.
inline QString tableName(const char* base) {
    return QStringLiteral("%1_%2").arg(QLatin1String(base)).arg(QCoreApplication::applicationPid());
}

inline void entry(const QString& param, const QString& field, const QString& value1,
                  const QString& value2, const QString& quote, const QString& title = QString()) {
    TParamObject e;
    e.ParamName = param;
    e.FieldName = field;
    e.FieldTitle = title;
    e.Value1 = value1;
    e.Value2 = value2;
    e.PrefixSuffix = quote;
    matchingList().append(e);
}

inline bool connectShared(const QString& connection) {
    SharedConnection& shared = createSharedConnection();
    try {
        shared.close();
        shared.setConnectionString(connection);
        shared.setDefaultDatabase(QString());
        shared.open();
    } catch (const UserError& e) {
        qWarning("cannot connect: %s", qPrintable(e.message()));
        return false;
    }
    return true;
}

// Templates as the user keeps them: in the store and in the template table.
inline void setTemplate(int index, const QString& text) {
    const QStringList lines = linesOfText(text);
    saveTemplate(index, lines);
    setTemplateLines(index, lines);
}

// Every field that has a placeholder gets a value of its kind (the n-th one: "ТЕКСТ n", digits
// from 1000 + n, a date n days after 1 January 2011, an item, "ВРАЧ n").
inline void fillPlaceholderFields(TfrmMain* form) {
    int n = 0;
    for (const PlaceholderDef& p : placeholders()) {
        if (p.organisation) continue;
        ++n;
        const FieldDef* f = FieldCatalogue::find(p.fieldName);
        switch (f->kind) {
            case FieldKind::Text:
                form->setFieldText(f->name, QStringLiteral("ТЕКСТ %1").arg(n));
                break;
            case FieldKind::Digits:
                form->setFieldText(f->name, QString::number(1000 + n));
                break;
            case FieldKind::Date:
                form->setFieldDate(f->name, dayNumberFromDate(QDate(2011, 1, 1).addDays(n)));
                break;
            case FieldKind::CodeList:
                form->setFieldItemIndex(f->name, 1 + n % 2);
                break;
            case FieldKind::EditableList:
                if (f->items.size() > 1)
                    form->setFieldItemIndex(f->name, 1 + n % 5);
                else
                    form->setFieldText(f->name, QStringLiteral("ВРАЧ %1").arg(n));
                break;
            case FieldKind::Number:
                break;
        }
    }
}

// The form's texts of every field that has a placeholder, by field name.
// The certificate the main window of the test shows (an empty one without a window).
inline Certificate shownCertificate() {
    const TfrmMain* form = appWindows().main;
    return form ? form->certificate() : Certificate();
}

inline QMap<QString, QString> placeholderFieldValues(const Certificate& certificate) {
    QMap<QString, QString> values;
    for (const PlaceholderDef& p : placeholders())
        if (!p.organisation) values.insert(p.fieldName, certificate.text(p.fieldName));
    return values;
}

inline QMap<QString, QString> placeholderFieldValues(const TfrmMain* form) {
    QMap<QString, QString> values;
    for (const PlaceholderDef& p : placeholders())
        if (!p.organisation) values.insert(p.fieldName, form->fieldText(p.fieldName));
    return values;
}
