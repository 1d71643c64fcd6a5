#pragma once

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <memory>

class QSqlQueryModel;

// Running templates on the shared connection, and putting a database row back into the form.

// The message of every database operation tried without a connection.
QString notConnectedMessage();  // "Не подключена база данных! Проверьте настройки"
// Raises the not-connected error when the shared connection is missing or closed.
void requireConnection();
// True when the shared connection is open and the server still answers a trivial query; a
// connection whose server went away is open as far as the driver knows until it is used.
bool sharedConnectionResponds(QString* error = nullptr);

// Runs the template, prepared by ReformQuery, as a command that returns no rows. Raises the
// not-connected error before anything is made, and the database's own text when it fails.
void ExecAdoQuery(const QString& templateText);

// A query object on the shared connection, scrollable, ready for a result set; raises the
// not-connected error when there is no connection.
std::unique_ptr<QSqlQuery> newAdoQuery();
// Runs the template, prepared by ReformQuery, as a query whose rows are read afterwards; the
// query stands before its first row. Raises like ExecAdoQuery, and when the text gives no
// result set.
std::unique_ptr<QSqlQuery> openAdoQuery(const QString& templateText);
// Names of the result fields of the template's query, in result order (the field-name lookup).
QStringList queryFieldNames(const QString& templateText);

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
// Puts the row value of a placeholder into the main-window field, by the field's kind.
void setControlFromRow(const QString& placeholder, const QString& fieldName, const QSqlRecord& row);
// Puts the row into the 61 main-window fields that have placeholders (the organisation's
// requisites are never read from a row). The caller resets the form first.
void transferRowToForm(const QSqlRecord& row);
// The same for the current row of a query; a query without a current row gives empty values.
void transferRowToForm(const QSqlQuery& query);
