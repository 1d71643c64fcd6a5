/*
 * Creates, or adopts after a check, the shipped register tables in the user's database, and
 * supplies the query templates that go with them. The SQL script and the templates file come from
 * Qt resources. shippedRegister splits the script into statements, parses the CREATE TABLE ones
 * into names and columns, and picks the templates for the dialect. prepareReadyRegister drives the
 * run: connect, resolve the dialect, look for the tables, then create all of them, refuse a
 * partial set, or check a full set and ask the user. Last, it runs the list template once. Each
 * server step goes through awaitDatabase with an "Отмена" button, and failures and cancels end in
 * raiseError naming the target.
 */
#include "ReadyRegister.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>

#include "Connection.h"
#include "DatabaseWait.h"
#include "Errors.h"
#include "Prompts.h"
#include "QueryTemplates.h"

namespace {

// Opening words of the register messages raised in this file; the template-file errors do not use
// it.
const QString kFailed = QStringLiteral("Готовый реестр не создан: ");

QString resourceText(const QString& name) {
    // Resources under ":/register/" are built into the program; a missing one is reported by its
    // name.
    QFile file(QStringLiteral(":/register/") + name);
    if (!file.open(QIODevice::ReadOnly))
        raiseError(kFailed + QStringLiteral("в программе нет файла %1.").arg(name));
    return QString::fromUtf8(file.readAll());
}

// The text of a database error, the driver's and the server's parts once each.
QString errorText(const QSqlError& e) {
    const QString db = e.databaseText().trimmed();
    const QString driver = e.driverText().trimmed();
    if (db.isEmpty()) return driver;
    // When the server text already contains the driver text, only the server text is kept, so the
    // same words do not appear twice.
    if (driver.isEmpty() || db.contains(driver)) return db;
    return db + QLatin1Char('\n') + driver;
}

bool isPermissionError(const QSqlError& e) {
    const QString code = e.nativeErrorCode();
    const QString text = errorText(e).toLower();
    // A match on either the native code or the lower-cased words counts. The result only decides
    // which message is raised.
    return code == QLatin1String("42501") || code == QLatin1String("1142") ||
           code == QLatin1String("1044") || text.contains(QLatin1String("permission denied")) ||
           text.contains(QLatin1String("command denied")) ||
           text.contains(QLatin1String("no permission")) ||
           text.contains(QLatin1String("access denied"));
}

// The name of a table as the database reports it, empty when it has none such.
QString reportedTable(const QStringList& tables, const QString& name) {
    for (const QString& t : tables)
        if (t.compare(name, Qt::CaseInsensitive) == 0) return t;
    return QString();
}

QString describeTarget(const ConnectionParams& p, RegisterDialect dialect) {
    // Only an SQLite target reached through the SQLite driver is described as a file; an ODBC
    // source reporting SQLite gets the general form.
    if (dialect == RegisterDialect::SQLite && p.driver == QLatin1String("QSQLITE"))
        return QStringLiteral("файл %1").arg(p.database);
    QString where = dialectName(dialect);
    if (p.driver == QLatin1String("QODBC")) where += QStringLiteral(", источник ODBC ") + p.dsn;
    if (!p.database.isEmpty()) where += QStringLiteral(", база данных ") + p.database;
    if (!p.host.isEmpty()) where += QStringLiteral(" на ") + p.host;
    return where;
}

}  // namespace

QString dialectFileBase(RegisterDialect dialect) {
    switch (dialect) {
        case RegisterDialect::SQLite:
            return QStringLiteral("sqlite");
        case RegisterDialect::PostgreSQL:
            return QStringLiteral("postgresql");
        case RegisterDialect::MySQL:
            return QStringLiteral("mysql");
        case RegisterDialect::Firebird:
            return QStringLiteral("firebird");
    }
    // Reached only for a value outside the enum; dialectName below does the same.
    return QString();
}

QString dialectName(RegisterDialect dialect) {
    switch (dialect) {
        case RegisterDialect::SQLite:
            return QStringLiteral("SQLite");
        case RegisterDialect::PostgreSQL:
            return QStringLiteral("PostgreSQL");
        case RegisterDialect::MySQL:
            return QStringLiteral("MariaDB/MySQL");
        case RegisterDialect::Firebird:
            return QStringLiteral("Firebird");
    }
    return QString();
}

RegisterDialect registerDialectOf(const QSqlDatabase& db) {
    // An ODBC data source by the DBMS it reports (SQL_DBMS_NAME), as the quoting of values is.
    switch (dbmsOf(db)) {
        case QSqlDriver::PostgreSQL:
            return RegisterDialect::PostgreSQL;
        case QSqlDriver::MySqlServer:
            return RegisterDialect::MySQL;
        case QSqlDriver::Interbase:
            return RegisterDialect::Firebird;
        case QSqlDriver::SQLite:
            return RegisterDialect::SQLite;
        default:
            break;
    }
    // Any other DBMS has no shipped register and is reported in place of a dialect.
    raiseError(kFailed +
               QStringLiteral("источник данных ODBC ведет к СУБД, для которой в программе нет "
                              "готового реестра (он есть для PostgreSQL, MariaDB/MySQL, Firebird "
                              "и SQLite)."));
}

QStringList splitSqlStatements(const QString& script) {
    QStringList statements;
    QString current;
    // quote holds the opening quote character while inside quoted text, and is null otherwise.
    QChar quote;
    for (int i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (!quote.isNull()) {
            current += c;
            // The same character closes the quote. A doubled quote closes and at once reopens it,
            // so 'it''s' is kept whole either way.
            if (c == quote) quote = QChar();
            continue;
        }
        // A "--" comment is recognised only outside quotes and is dropped up to its line end. A
        // newline is put in its place so the words on either side stay apart.
        if (c == QLatin1Char('-') && i + 1 < script.size() && script.at(i + 1) == c) {
            while (i < script.size() && script.at(i) != QLatin1Char('\n')) ++i;
            current += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) quote = c;
        // Semicolons split only outside quotes, and empty pieces are left out. "CREATE TABLE a(x);
        // -- done\n" gives the single statement "CREATE TABLE a(x)".
        if (c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty()) statements << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    // A last statement without a closing semicolon is kept as well.
    if (!current.trimmed().isEmpty()) statements << current.trimmed();
    return statements;
}

RegisterTable createdTable(const QString& statement) {
    // The table name must be one word, with no schema or quotes. The greedy body runs to the last
    // ")" that is followed only by text without brackets, so table options after the body are
    // allowed.
    static const QRegularExpression create(
        QStringLiteral("^CREATE\\s+TABLE\\s+(\\w+)\\s*\\((.*)\\)[^)]*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = create.match(statement);
    RegisterTable table;
    // A statement that is not a CREATE TABLE gives an empty name, which callers use to skip it.
    if (!m.hasMatch()) return table;
    table.name = m.captured(1);
    // The column definitions are the items of the body separated by commas outside brackets.
    const QString body = m.captured(2);
    // The list starts with one empty item so the first definition has a place to go. depth keeps
    // the comma of "NUMERIC(10, 2)" inside its column.
    QStringList items{QString()};
    int depth = 0;
    for (const QChar c : body) {
        if (c == QLatin1Char('(')) ++depth;
        if (c == QLatin1Char(')')) --depth;
        if (c == QLatin1Char(',') && depth == 0)
            items << QString();
        else
            items.last() += c;
    }
    static const QStringList constraints{"PRIMARY", "UNIQUE", "CONSTRAINT", "FOREIGN", "CHECK"};
    for (const QString& item : items) {
        // The first word of each item is taken as the column name, and items starting with a
        // constraint keyword are skipped. "id INTEGER NOT NULL, sum NUMERIC(10, 2), UNIQUE (id)"
        // gives the columns id and sum.
        const QString word = item.simplified().section(QLatin1Char(' '), 0, 0);
        if (!word.isEmpty() && !constraints.contains(word.toUpper())) table.columns << word;
    }
    return table;
}

// Reads the templates file line by line. "-- [k]" starts the common text of template k, "-- [k
// tag]" a variant for the dialect whose file base is tag, and "-- [соответствия]" the rows of
// "|"-separated fields. A variant for this dialect takes the place of the common text.
void parseTemplatesFile(const QString& text, RegisterDialect dialect, QStringList* templates,
                        QList<MatchRow>* rows) {
    static const QRegularExpression marker(QStringLiteral("^--\\s*\\[(\\d+)(?:\\s+(\\w+))?\\]"));
    static const QRegularExpression matchingMarker(QStringLiteral("^--\\s*\\[соответствия\\]"));
    QStringList common(kTemplateCount), variant(kTemplateCount);
    QList<bool> haveCommon(kTemplateCount, false), haveVariant(kTemplateCount, false);
    QString ignored;  // variants of other dialects
    // body points at the string that receives the current lines. It is null before the first
    // marker and in the matching section, so those lines go nowhere.
    QString* body = nullptr;
    bool matching = false;
    rows->clear();
    const QStringList lines = linesOfText(text);
    for (int n = 0; n < lines.size(); ++n) {
        const QString& line = lines.at(n);
        const QRegularExpressionMatch m = marker.match(line);
        if (m.hasMatch()) {
            const int index = m.captured(1).toInt();
            const QString tag = m.captured(2);
            // A number outside 0..13 stops the parse, naming the file line counted from 1.
            if (index < 0 || index >= kTemplateCount)
                raiseError(QStringLiteral("Файл шаблонов, строка %1: нет шаблона с номером %2")
                               .arg(n + 1)
                               .arg(index));
            body = nullptr;
            matching = false;
            if (tag.isEmpty()) {
                body = &common[index];
                haveCommon[index] = true;
            } else if (tag == dialectFileBase(dialect)) {
                body = &variant[index];
                haveVariant[index] = true;
            } else {
                // Variants for other dialects all write into ignored, whose content is never used.
                ignored.clear();
                body = &ignored;
            }
            continue;
        }
        if (matchingMarker.match(line).hasMatch()) {
            body = nullptr;
            matching = true;
            continue;
        }
        // This is checked after both markers, so a marker is never taken as a plain comment; other
        // comment lines never reach a body or the rows.
        if (line.startsWith(QLatin1String("--"))) continue;
        if (matching) {
            if (line.trimmed().isEmpty()) continue;
            const QStringList parts = line.split(QLatin1Char('|'));
            // A row needs exactly six fields, the first a placeholder in braces. Only that first
            // field is trimmed before makeMatchRow.
            if (parts.size() != 6 || !parts.at(0).trimmed().startsWith(QLatin1Char('{')))
                raiseError(QStringLiteral("Файл шаблонов, строка %1: в соответствии должно быть "
                                          "шесть полей через \"|\", первое - параметр")
                               .arg(n + 1));
            rows->append(makeMatchRow(parts.at(0).trimmed(), parts.at(1), parts.at(2), parts.at(3),
                                      parts.at(4), parts.at(5)));
        } else if (body) {
            // Blank lines before a body's first text are skipped, and lines are joined with LF.
            // Trailing blank lines are cut below.
            if (!body->isEmpty() || !line.trimmed().isEmpty())
                *body += (body->isEmpty() ? QString() : QStringLiteral("\n")) + line;
        }
    }
    templates->clear();
    for (int i = 0; i < kTemplateCount; ++i) {
        // Every template must appear, either common or as a variant for this dialect; otherwise
        // the parse stops, naming its number and caption.
        if (!haveCommon.at(i) && !haveVariant.at(i))
            raiseError(QStringLiteral("В файле шаблонов нет шаблона %1 (%2)")
                           .arg(i)
                           .arg(templateDefs().at(i).caption));
        QString t = haveVariant.at(i) ? variant.at(i) : common.at(i);
        while (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char(' '))) t.chop(1);
        templates->append(t);
    }
}

// Everything here comes from resources; no server is contacted.
ReadyRegister shippedRegister(RegisterDialect dialect) {
    ReadyRegister reg;
    reg.dialect = dialect;
    reg.statements = splitSqlStatements(resourceText(dialectFileBase(dialect) + ".sql"));
    for (const QString& s : reg.statements) {
        const RegisterTable t = createdTable(s);
        // Only CREATE TABLE statements give tables, kept in the script's order.
        if (!t.name.isEmpty()) reg.tables << t;
    }
    parseTemplatesFile(resourceText(QStringLiteral("templates.sql")), dialect, &reg.templates,
                       &reg.matchRows);
    return reg;
}

TablesFound findRegisterTables(const QSqlDatabase& db, const ReadyRegister& reg) {
    // QSql::Tables asks for user tables only, leaving out views and system tables.
    const QStringList tables = db.tables(QSql::Tables);
    TablesFound found;
    for (const RegisterTable& t : reg.tables) {
        // present records the database's spelling of a name, missing the script's.
        const QString name = reportedTable(tables, t.name);
        if (name.isEmpty())
            found.missing << t.name;
        else
            found.present << name;
    }
    return found;
}

// Drops the tables, the last made first; returns those still there (the drop failed).
QStringList dropTables(QSqlDatabase& db, const QStringList& tables) {
    QStringList left;
    // Goes backwards through the list, so tables made later are dropped first. prepend keeps the
    // failed ones in the list's order.
    for (int i = tables.size() - 1; i >= 0; --i) {
        QSqlQuery drop(db);
        // Either a false result or an error set on the query counts as a failed drop.
        if (!drop.exec(QStringLiteral("DROP TABLE ") + tables.at(i)) || drop.lastError().isValid())
            left.prepend(tables.at(i));
    }
    return left;
}

void createRegisterTables(QSqlDatabase& db, const ReadyRegister& reg, const QString& where,
                          QStringList* left) {
    QStringList created;
    for (const QString& statement : reg.statements) {
        QSqlQuery q(db);
        // Firebird's driver reports a failed commit only through the error.
        if (q.exec(statement) && !q.lastError().isValid()) {
            // Only tables actually made are remembered, in the order made, so a later failure can
            // undo them.
            const RegisterTable t = createdTable(statement);
            if (!t.name.isEmpty()) created << t.name;
            continue;
        }
        const QSqlError error = q.lastError();
        // The failed query is finished before the drops run on the same connection.
        q.finish();
        // Any failure first drops what this call made, so when the drops succeed the database is
        // as it was.
        const QStringList kept = dropTables(db, created);
        if (left) {
            // A table whose creation the server never answered may have been made all the same.
            const RegisterTable running = createdTable(statement);
            *left = kept;
            // The table being made is added as possibly present when drops failed too or the
            // connection itself was lost, since then its creation cannot be ruled out.
            if (!running.name.isEmpty() &&
                (!kept.isEmpty() || error.type() == QSqlError::ConnectionError))
                *left << running.name;
        }
        const RegisterTable t = createdTable(statement);
        const QString what = t.name.isEmpty()
                                 ? QStringLiteral("не выполнена команда\n%1").arg(statement)
                                 : QStringLiteral("не удалось создать таблицу %1").arg(t.name);
        const QString sqlFile = dialectFileBase(reg.dialect) + ".sql";
        // A permission failure gets instructions to create the tables as the owner and grant
        // rights. Any other failure names the table, or the statement when it makes none.
        if (isPermissionError(error))
            raiseError(kFailed +
                       QStringLiteral("у пользователя \"%1\" нет права создавать таблицы (%2).\n\n"
                                      "Создайте таблицы от имени владельца базы данных (файл "
                                      "%3 из каталога share/quendral/register программы), "
                                      "выдайте этому пользователю права SELECT, INSERT, UPDATE и "
                                      "DELETE на них и повторите: программа предложит "
                                      "использовать их.\n\n"
                                      "Ответ базы данных: %4")
                           .arg(db.userName(), where, sqlFile, errorText(error)));
        raiseError(
            kFailed +
            QStringLiteral("%1 (%2).\n\nОтвет базы данных: %3").arg(what, where, errorText(error)));
    }
}

// Each column named in the script must be found in the existing table's record; extra columns in
// the database are allowed. All shortfalls are gathered into one message.
void checkRegisterColumns(const QSqlDatabase& db, const ReadyRegister& reg, const QString& where) {
    const QStringList tables = db.tables(QSql::Tables);
    QStringList problems;
    for (const RegisterTable& t : reg.tables) {
        // The table was found present before this runs, and reportedTable gives its database
        // spelling for db.record.
        const QSqlRecord record = db.record(reportedTable(tables, t.name));
        QStringList missing;
        for (const QString& c : t.columns)
            if (record.indexOf(c) < 0) missing << c;
        if (!missing.isEmpty())
            problems << QStringLiteral("в таблице %1 нет столбцов %2")
                            .arg(t.name, missing.join(QStringLiteral(", ")));
    }
    if (problems.isEmpty()) return;
    raiseError(kFailed + QStringLiteral("таблицы, которые уже есть в базе данных (%1), не такие, "
                                        "как у готового реестра: %2.\n\nПрограмма не изменяет "
                                        "существующие таблицы.")
                             .arg(where, problems.join(QStringLiteral("; "))));
}

bool prepareReadyRegister(const QString& connectionString, ReadyRegister* out,
                          bool* createdTables) {
    // Cleared first, so any raise before creation leaves it false.
    if (createdTables) *createdTables = false;
    std::unique_ptr<OwnConnection> connection;
    try {
        // The connection is its own, under a fixed name, and is owned by the unique_ptr, so it
        // goes when this function leaves by return or raise.
        connection = std::make_unique<OwnConnection>(QStringLiteral("QuendralReadyRegister"),
                                                     connectionString);
    } catch (const UserError& e) {
        raiseError(kFailed + QStringLiteral("нет подключения к базе данных.\n\n") + e.message());
    }
    QSqlDatabase& db = connection->database();
    const ConnectionParams params = connection->params();
    // Every step on the server runs off the interface thread; "Отмена" ends the attempt.
    const auto step = [&db](const QString& text, const std::function<void()>& call) {
        return awaitDatabase(db, QStringLiteral("Готовый реестр ЛН: %1...").arg(text), call)
            .cancelled;
    };
    const auto cancelledUnchanged = [](const QString& where) {
        raiseError(kFailed +
                   QStringLiteral("отменено (%1), база данных осталась прежней.").arg(where));
    };
    // Until the server is asked, the dialect its driver speaks.
    RegisterDialect dialect = RegisterDialect::SQLite;
    if (params.driver == QLatin1String("QPSQL")) dialect = RegisterDialect::PostgreSQL;
    if (params.driver == QLatin1String("QMYSQL")) dialect = RegisterDialect::MySQL;
    if (params.driver == QLatin1String("QIBASE")) dialect = RegisterDialect::Firebird;
    ReadyRegister reg;
    // The target is described with the driver's dialect first, so a cancel during the search can
    // already name it. It is described again afterwards with the dialect the server reports.
    QString where = describeTarget(params, dialect);
    TablesFound found;
    try {
        if (step(QStringLiteral("поиск таблиц"), [&] {
                // The dialect, the register and the search share one step, because the shipped
                // register depends on the dialect reported.
                dialect = registerDialectOf(db);
                reg = shippedRegister(dialect);
                found = findRegisterTables(db, reg);
            }))
            cancelledUnchanged(where);
    } catch (const DatabaseWaitCancelled&) {
        cancelledUnchanged(where);
    }
    where = describeTarget(params, dialect);
    const QString sqlFile = dialectFileBase(dialect) + ".sql";

    // What "Отмена" left of the tables this attempt made.
    const auto cancelledCreation = [&](const QStringList& left, bool cut) {
        // There are three endings. Nothing left and the connection intact means a clean undo;
        // tables left means the user must drop them; a cut connection means tables may remain.
        if (!cut && left.isEmpty())
            raiseError(kFailed + QStringLiteral("создание таблиц отменено (%1), таблицы, "
                                                "созданные до отмены, удалены, база данных "
                                                "осталась прежней.")
                                     .arg(where));
        // When the connection was cut but no table is known to be left, the register's first table
        // is named as the one that may be there.
        const QStringList maybe = left.isEmpty() ? QStringList{reg.tables.first().name} : left;
        if (!cut)
            raiseError(kFailed + QStringLiteral("создание таблиц отменено (%1), но удалить "
                                                "созданные таблицы не удалось: %2. Удалите их, "
                                                "прежде чем повторить.")
                                     .arg(where, maybe.join(QStringLiteral(", "))));
        raiseError(kFailed +
                   QStringLiteral("создание таблиц отменено, но сервер не ответил, и связь с "
                                  "ним прервана (%1). В базе данных могли остаться таблицы: "
                                  "%2. Проверьте базу данных и удалите их, прежде чем "
                                  "повторить.")
                       .arg(where, maybe.join(QStringLiteral(", "))));
    };
    bool created = false;
    // With no table present, all are created; with some present, the run is refused; with all
    // present, their columns are checked and the user is asked.
    if (found.present.isEmpty()) {
        QStringList left;
        try {
            step(QStringLiteral("создание таблиц"),
                 [&] { createRegisterTables(db, reg, where, &left); });
        } catch (const DatabaseWaitCancelled& e) {
            // Passes on whether the connection was cut, which picks the message.
            cancelledCreation(left, e.connectionCut);
        }
        // "Отмена" pressed when every table was made already: the register is complete.
        created = true;
        // Tells the caller that this run made the tables.
        if (createdTables) *createdTables = true;
    } else if (!found.missing.isEmpty()) {
        raiseError(kFailed +
                   QStringLiteral("в базе данных (%1) есть только часть его таблиц: есть %2, "
                                  "нет %3.\n\nПрограмма не изменяет и не удаляет существующие "
                                  "таблицы. Создайте недостающие (файл %4 из каталога "
                                  "share/quendral/register программы) или удалите имеющиеся, "
                                  "затем повторите.")
                       .arg(where, found.present.join(QStringLiteral(", ")),
                            found.missing.join(QStringLiteral(", ")), sqlFile));
    } else {
        try {
            if (step(QStringLiteral("проверка столбцов"),
                     [&] { checkRegisterColumns(db, reg, where); }))
                cancelledUnchanged(where);
        } catch (const DatabaseWaitCancelled&) {
            cancelledUnchanged(where);
        }
        // Any answer but Yes, with No as the default, leaves the tables alone and returns false
        // with out untouched.
        if (showMessage(QStringLiteral("Готовый реестр ЛН"),
                        QStringLiteral("В базе данных (%1) уже есть таблицы готового реестра: "
                                       "%2.\n\nПрограмма не изменяет и не удаляет существующие "
                                       "таблицы. Использовать их для шаблонов запросов?")
                            .arg(where, found.present.join(QStringLiteral(", "))),
                        MsgIcon::Question, mbYes | mbNo, mbNo) != mbYes)
            return false;
    }
    // The tables answer the list's query as the register window will run it.
    bool read = false;
    QSqlError readError;
    bool cancelled = false;
    try {
        cancelled = step(QStringLiteral("проверка чтения реестра"), [&] {
            QSqlQuery q(db);
            // The list template is executed exactly as parsed from the templates file.
            read = q.exec(reg.templates.at(tplSelectView));
            if (!read) readError = q.lastError();
        });
    } catch (const DatabaseWaitCancelled&) {
        cancelled = true;
    }
    // Undoing happens only when the read did not finish; a read that succeeded counts even if
    // "Отмена" was pressed.
    if (cancelled && !read) {
        // Tables that were there before this run are never dropped here.
        if (!created) cancelledUnchanged(where);
        // The attempt made the tables: they go again.
        QStringList names;
        for (const RegisterTable& t : reg.tables) names << t.name;
        // left starts as every name, so a cancel during the drops reports all tables as possibly
        // remaining.
        QStringList left = names;
        try {
            awaitDatabase(db, QStringLiteral("Готовый реестр ЛН: удаление таблиц..."),
                          [&] { left = dropTables(db, names); });
        } catch (const DatabaseWaitCancelled&) {
        }
        // Called with cut false, so an empty left means every drop succeeded.
        cancelledCreation(left, false);
    }
    // A read that ran but failed is reported with the server's text.
    if (!read)
        raiseError(kFailed + QStringLiteral("таблица реестра не читается (%1).\n\nОтвет "
                                            "базы данных: %2")
                                 .arg(where, errorText(readError)));
    *out = reg;
    // out receives the register only after the read succeeded.
    return true;
}
