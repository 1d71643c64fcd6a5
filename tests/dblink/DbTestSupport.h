#pragma once

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <QDate>
#include <QMap>

#include "CertificateForm.h"
#include "Connection.h"
#include "Errors.h"
#include "FieldCatalogue.h"
#include "LocaleFormats.h"
#include "MatchingList.h"
#include "Placeholders.h"
#include "QueryTemplates.h"
#include "TestEnvironment.h"

// The databases the database tests run against: a SQLite file of the test, and the PostgreSQL
// server named by QUENDRAL_TEST_PG (scripts/test.sh starts one and sets it). A test row for
// PostgreSQL skips only when the variable is absent; when it is set, a server that cannot be
// reached fails the test.

inline QString sqliteConnectionString(const QString& fileName = QStringLiteral("register.sqlite")) {
    return QStringLiteral("Driver=QSQLITE;Database=%1/%2").arg(testTempDir(), fileName);
}

inline QString postgresConnectionString() {
    return qEnvironmentVariable("QUENDRAL_TEST_PG");
}

// Data rows "sqlite" and "postgres" with the column "connection".
inline void addBackendRows() {
    QTest::addColumn<QString>("connection");
    QTest::newRow("sqlite") << sqliteConnectionString();
    QTest::newRow("postgres") << postgresConnectionString();
}

#define SKIP_WITHOUT_SERVER(connection)                                           \
    do {                                                                          \
        if ((connection).isEmpty())                                               \
            QSKIP(                                                                \
                "QUENDRAL_TEST_PG is not set: no PostgreSQL server for this run " \
                "(scripts/test.sh starts one)");                                  \
    } while (0)

// A separate connection of the test itself, to prepare tables and to look at what the program
// stored. Fails the test when it cannot connect.
class AdminConnection {
public:
    explicit AdminConnection(const QString& connectionString) {
        const ConnectionParams p = parseConnectionString(connectionString);
        db_ = QSqlDatabase::addDatabase(p.driver, name());
        db_.setDatabaseName(p.database);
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
    bool isPostgres() const { return db_.driverName() == QLatin1String("QPSQL"); }
    // Runs a statement; returns the error text, empty on success.
    QString exec(const QString& sql) {
        QSqlQuery q(db_);
        return q.exec(sql) ? QString() : q.lastError().text() + QStringLiteral(" in: ") + sql;
    }
    bool tableExists(const QString& table) {
        return db_.tables().contains(table, Qt::CaseInsensitive);
    }

private:
    static QString name() { return QStringLiteral("QuendralTestAdmin"); }
    QSqlDatabase db_;
    bool ok_ = false;
    QString error_;
};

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
inline void fillPlaceholderFields(CertificateForm* form) {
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
inline QMap<QString, QString> placeholderFieldValues(const CertificateForm* form) {
    QMap<QString, QString> values;
    for (const PlaceholderDef& p : placeholders())
        if (!p.organisation) values.insert(p.fieldName, form->fieldText(p.fieldName));
    return values;
}
