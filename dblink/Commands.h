#pragma once

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <memory>

#include "Certificate.h"
#include "MatchingList.h"

class QSqlError;
class QSqlQueryModel;

// Running templates on the shared connection, and putting a database row back into the form.

// The message of every database operation tried without a connection.
QString notConnectedMessage();  // "Не подключена база данных! Проверьте настройки"
// Raises the not-connected error when the shared connection is missing or was never opened
// (or closed by the program). A connection the server took away (stopped, restarted, the
// session ended) is opened again once, as at start; when that fails, raises "Нет связи с
// базой данных, " with notDone (what the action has not done: "ЛН не сохранён"), the server
// and database named, and why.
void requireConnection(const QString& notDone = QString());
// The same for a write of template k, which names what it has not done.
void requireConnectionFor(int templateIndex);
// True when the shared connection is open and the server still answers a trivial query; a
// connection whose server went away is open as far as the driver knows until it is used.
bool sharedConnectionResponds(QString* error = nullptr);

// Runs the template, prepared by ReformQuery from the certificate (a text without placeholders
// needs none), as a command that returns no rows. Raises the not-connected error before
// anything is made, and the database's own text when it fails.
void ExecAdoQuery(const QString& templateText, const Certificate& certificate = Certificate());

// Runs template k of the template table as a write that returns no rows and tells the user
// when it changed not the rows it should: a certificate's insert, update and delete must
// change exactly one row (a write that would change more is rolled back where the engine has
// transactions), a lookup list's insert and delete at least one. Raises the not-connected
// error first, then the incomplete-configuration error of an empty template, and a database
// error as describeServerError() words it.
void ExecTemplateWrite(int templateIndex, const Certificate& certificate);
// Raises, naming the template and where it is edited, when template k is empty.
void requireTemplate(int templateIndex);
// A database error of template k as a Russian sentence naming the template and, where the
// server's text lets it be found, the form field whose value the server refused; the server's
// own text beneath.
QString describeServerError(int templateIndex, const QString& sql,
                            const QList<PlaceholderSpan>& spans, const QString& serverText);
// The server refused a write because a unique key already holds its value: SQLSTATE 23505
// (PostgreSQL, ODBC), 23000 with a duplicate key (ODBC), MariaDB/MySQL 1062, SQLite's UNIQUE
// or PRIMARY KEY constraint, Firebird 335544665 / 335544349 (SQLCODE -803).
bool isUniqueViolation(const QSqlError& error);
// A certificate insert refused for a unique key: the certificate's number is in the register
// already, and "Обновить" is the way to replace the stored row; the server's own text beneath.
QString describeDuplicateCertificate(const QString& listNumber, const QString& serverText);
// A failing write of template k as the user is to read it: a connection lost once the write
// was sent says that whether the server did it is not known (the program never writes again by
// itself); any other failure as describeServerError() words it.
QString describeWriteError(int templateIndex, const QString& sql,
                           const QList<PlaceholderSpan>& spans, const QSqlDatabase& db,
                           const QSqlError& error, const QString& listNumber = QString());
// "{Пациент_Фамилия} («Фамилия»)": a placeholder with the label of its field.
QString placeholderCaption(const QString& placeholder);

// After a certificate was read from the register into the main window (rules applied), which
// now shows `shown`: keeps the row
// for "{Загружено_...}" and for the update check, and returns the fields of the row holding a
// value that no matching entry names and no "{Загружено_...}" of the update or delete template
// uses, that is the values that did not reach the form. The key fields of the row's table,
// which no form field holds, are not named.
QStringList noteLoadedRow(const QSqlRecord& row, const Certificate& shown,
                          const QStringList& keyFields = {});
// The placeholders of the template whose field was neither read from the loaded row (no
// matching entry names a field of the row) nor changed since: an update would write the form's
// empty value over the stored one. Empty when no row is loaded.
QStringList untouchedPlaceholders(const QString& templateText, const Certificate& shown);

// A query object on the shared connection, scrollable, ready for a result set; raises the
// not-connected error when there is no connection.
std::unique_ptr<QSqlQuery> newAdoQuery();
// Runs the template, prepared by ReformQuery, as a query whose rows are read afterwards; the
// query stands before its first row. Raises like ExecAdoQuery, and when the text gives no
// result set.
std::unique_ptr<QSqlQuery> openAdoQuery(const QString& templateText,
                                        const Certificate& certificate = Certificate());
// Names of the result fields of the template's query, in result order (the field-name lookup).
QStringList queryFieldNames(const QString& templateText,
                            const Certificate& certificate = Certificate());

// The title a result field is shown under: the FieldTitle of the last matching entry whose
// FieldName equals the field's name (letter case ignored), "*" for a blank title (such columns
// are hidden), the field's own name when no entry names it.
QString fieldDisplayTitle(const QString& fieldName);
// Sets the horizontal header of every column of the model to its display title.
void applyFieldTitles(QSqlQueryModel* model);

// The value of one placeholder taken from a row (the record of a result set's current row):
// the row's field named by a matching entry for the placeholder, as text, replaced by the
// entry's Value1 when it equals its Value2. Empty when nothing matches.
QString rowValueText(const QString& placeholder, const QSqlRecord& row);
// Puts the row value of a placeholder into the certificate's field, by the field's kind.
void setFieldFromRow(Certificate& certificate, const QString& placeholder, const QString& fieldName,
                     const QSqlRecord& row);
// The certificate a row holds: its 61 fields that have placeholders (the organisation's
// requisites are never read from a row); the other fields are not set.
Certificate certificateFromRow(const QSqlRecord& row);
// The same for the current row of a query; a query without a current row gives empty values.
Certificate certificateFromRow(const QSqlQuery& query);
