#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "MatchingList.h"

// The ready-made register: the tables of a certificate register and its three lookup lists,
// with the query templates and the matching list that use them. The program ships them as plain
// files (share/quendral/register: one SQL file per engine and templates.sql), compiled in as
// resources, so that what the window creates is what an administrator runs by hand.

// The SQL dialects the register is shipped in.
enum class RegisterDialect { SQLite, PostgreSQL, MySQL, Firebird };

// Base name of the dialect's files ("postgresql" for postgresql.sql and the template variants).
QString dialectFileBase(RegisterDialect dialect);
// The engine as the user knows it ("PostgreSQL", "MariaDB/MySQL").
QString dialectName(RegisterDialect dialect);
// The dialect of an open database; an ODBC data source by the DBMS it reports. Raises UserError
// for an engine the register is not shipped for.
RegisterDialect registerDialectOf(const QSqlDatabase& db);

struct RegisterTable {
    QString name;         // as the SQL file writes it
    QStringList columns;  // in the order of the CREATE TABLE statement
};

struct ReadyRegister {
    RegisterDialect dialect = RegisterDialect::SQLite;
    QStringList statements;       // of the SQL file, in order, without comments
    QList<RegisterTable> tables;  // the tables the statements create
    QStringList templates;        // the fourteen template texts, lines separated by "\n"
    QList<MatchRow> matchRows;    // the matching list, in the order it must be kept
};

// The statements of an SQL script: split at ";" outside quotes, "--" comments left out.
QStringList splitSqlStatements(const QString& script);
// The table and its columns of a CREATE TABLE statement; an empty name for other statements.
RegisterTable createdTable(const QString& statement);
// Reads a templates file: the fourteen templates (the dialect's variant where there is one) and
// the matching rows. Raises UserError when a template is missing or a line cannot be read.
void parseTemplatesFile(const QString& text, RegisterDialect dialect, QStringList* templates,
                        QList<MatchRow>* rows);

// The shipped register of the dialect, read from the program's resources.
ReadyRegister shippedRegister(RegisterDialect dialect);

// Which of the register's tables the database has.
struct TablesFound {
    QStringList present;  // names as the database reports them
    QStringList missing;  // names as the SQL file writes them
};
TablesFound findRegisterTables(const QSqlDatabase& db, const ReadyRegister& reg);

// Runs the statements of the SQL file. When one fails, the tables this call created are dropped
// again and UserError names the table, the cause (a user without the right to create tables is
// told so) and the server's text; left, when given, receives the tables of this call that may
// still be in the database (a drop failed, or the connection broke under a creation).
void createRegisterTables(QSqlDatabase& db, const ReadyRegister& reg, const QString& where,
                          QStringList* left = nullptr);
// Raises UserError naming every column of the register that a table of the database lacks.
void checkRegisterColumns(const QSqlDatabase& db, const ReadyRegister& reg, const QString& where);

// Everything the window does before it touches the user's templates: connects on a connection
// of its own, reads the dialect, creates the tables (or, when all of them are there already,
// asks whether to use them), checks their columns, and returns the register to apply. False
// when the user declined to use existing tables. Raises UserError with a Russian message that
// begins with "Готовый реестр не создан" for every failure; the database keeps no table of a
// failed attempt.
bool prepareReadyRegister(const QString& connectionString, ReadyRegister* reg,
                          bool* createdTables = nullptr);
