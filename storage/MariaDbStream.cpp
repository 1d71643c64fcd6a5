/*
 * Reads one statement's result from a MariaDB server row by row and writes each row into a spool.
 * The constructor clones the shared connection under a unique name and removes its read time-out.
 * It checks that the new session is encrypted whenever the shared one is, sends the statement, and
 * builds both the field record and the per-column type list. next() is then called repeatedly; it
 * uses that type list to choose how each value is tagged, until it returns false. The destructor
 * cancels an unfinished result, frees it, and closes and removes the named connection on the
 * application's thread.
 */
#include "MariaDbStream.h"

#include <mysql.h>
#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QThread>

#include "RegisterReading.h"

using namespace spool;
using reading::errorText;
using reading::exemptFromCommandTimeout;

namespace {

// Takes the client library's own handle out of Qt's driver. It gives nullptr when there is no
// driver or the handle is of another type, so both callers check the result.
MYSQL* mysqlHandle(const QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // "MYSQL*", or "st_mysql*" with MariaDB's headers.
    if (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0)
        return nullptr;
    // The variant holds the MYSQL pointer itself, so constData() points at that pointer and is
    // dereferenced once more.
    return *static_cast<MYSQL* const*>(handle.constData());
}

// The type Qt's driver reads a column of a MariaDB result as.
QMetaType::Type mysqlColumnType(const MYSQL_FIELD& f) {
    // The unsigned flag only changes the integer kinds; for example TINYINT UNSIGNED becomes UChar
    // and plain TINYINT becomes Char.
    const bool isUnsigned = f.flags & UNSIGNED_FLAG;
    switch (f.type) {
        case MYSQL_TYPE_TINY:
            return isUnsigned ? QMetaType::UChar : QMetaType::Char;
        case MYSQL_TYPE_SHORT:
            return isUnsigned ? QMetaType::UShort : QMetaType::Short;
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_INT24:
            return isUnsigned ? QMetaType::UInt : QMetaType::Int;
        case MYSQL_TYPE_YEAR:
            return QMetaType::Int;
        // BIT is read as a 64-bit integer, the same as BIGINT.
        case MYSQL_TYPE_BIT:
        case MYSQL_TYPE_LONGLONG:
            return isUnsigned ? QMetaType::ULongLong : QMetaType::LongLong;
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE:
        // Exact DECIMAL columns are given the same Qt type as FLOAT and DOUBLE.
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
            return QMetaType::Double;
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_NEWDATE:
            return QMetaType::QDate;
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIMESTAMP:
            return QMetaType::QDateTime;
        case MYSQL_TYPE_STRING:
        case MYSQL_TYPE_VAR_STRING:
        case MYSQL_TYPE_VARCHAR:
        case MYSQL_TYPE_BLOB:
        case MYSQL_TYPE_TINY_BLOB:
        case MYSQL_TYPE_MEDIUM_BLOB:
        case MYSQL_TYPE_LONG_BLOB:
        case MYSQL_TYPE_GEOMETRY:
        case MYSQL_TYPE_JSON:
            // Text of a binary collation too, as the driver reads it.
            return (f.flags & BINARY_FLAG) ? QMetaType::QByteArray : QMetaType::QString;
        // Every type not listed above is treated as text, so next() writes its value as UTF-8.
        default:
            return QMetaType::QString;
    }
}

}  // namespace

MariaDbStream::MariaDbStream(const QSqlDatabase& shared, const QString& statement) {
    // The counter gives each stream its own connection name in QSqlDatabase's registry, which the
    // destructor later closes and removes by name.
    static int serial = 0;
    name_ = QStringLiteral("quendral_register_reading_%1").arg(++serial);
    QString sql = statement;
    {
        // The clone takes the driver, host, user and options of the shared connection. The block
        // limits this local handle, so only the registry entry stays alive after the block.
        QSqlDatabase db = QSqlDatabase::cloneDatabase(shared, name_);
        // For example "MYSQL_OPT_CONNECT_TIMEOUT=5;MYSQL_OPT_READ_TIMEOUT=30" becomes
        // "MYSQL_OPT_CONNECT_TIMEOUT=5". Other options pass through unchanged, and empty pieces
        // left by a trailing ';' are dropped.
        QStringList options = db.connectOptions().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        options.removeIf([](const QString& o) {
            return o.trimmed().startsWith(QLatin1String("MYSQL_OPT_READ_TIMEOUT"));
        });
        db.setConnectOptions(options.join(QLatin1Char(';')));
        const bool opened = db.open();
        // Each call on a reading runs on a thread of its own, which ends with the call: the
        // connection is handed to the interface thread, which outlives the reading, and is
        // closed there (the rows are received by the reading's calls through the client
        // library, whatever thread they run on).
        QCoreApplication* app = QCoreApplication::instance();
        // The driver is handed over only when it lives on the current thread and that thread is
        // not the application's, so a stream built on the interface thread keeps its driver where
        // it is.
        if (app && db.driver()->thread() != app->thread() &&
            db.driver()->thread() == QThread::currentThread())
            db.driver()->moveToThread(app->thread());
        if (!opened) {
            error_ = errorText(db.lastError(), QStringLiteral("Нет связи с базой"));
            return;
        }
        mysql_ = mysqlHandle(db);
        MYSQL* main = mysqlHandle(shared);
        if (!mysql_) {
            error_ = QStringLiteral("Драйвер MariaDB не дал соединения для чтения реестра");
            return;
        }
        // A non-null cipher means the session runs over TLS. The stream refuses to read over a
        // plain session when the shared one is encrypted.
        if (main && mysql_get_ssl_cipher(main) && !mysql_get_ssl_cipher(mysql_)) {
            error_ = QStringLiteral(
                "Соединение для чтения реестра не защищено (TLS), а основное защищено");
            return;
        }
        // connected_ is set before the statement is sent, so a statement that fails still reports
        // that the second session itself was made.
        connected_ = true;
        sql = exemptFromCommandTimeout(db, sql);
    }
    const QByteArray text = sql.toUtf8();
    // The statement is sent as UTF-8 with its byte length, not its character count, which differ
    // for non-ASCII text.
    if (mysql_real_query(mysql_, text.constData(), text.size()) != 0) {
        error_ = serverError();
        return;
    }
    // mysql_use_result leaves the rows with the server to be fetched one at a time. Until they are
    // all read or the session is cancelled, this connection can run nothing else.
    result_ = mysql_use_result(mysql_);
    // A null result with no fields means the statement returns no rows at all, such as an UPDATE;
    // otherwise the server reported an error.
    if (!result_) {
        error_ = mysql_field_count(mysql_) == 0
                     ? QStringLiteral("Запрос не возвращает набор данных")
                     : serverError();
        return;
    }
    const unsigned int columns = mysql_num_fields(result_);
    const MYSQL_FIELD* fields = mysql_fetch_fields(result_);
    for (unsigned int c = 0; c < columns; ++c) {
        const MYSQL_FIELD& f = fields[c];
        const QMetaType::Type type = mysqlColumnType(f);
        types_ << type;
        QSqlField field(QString::fromUtf8(f.name), QMetaType(type), QString::fromUtf8(f.table));
        field.setRequired(f.flags & NOT_NULL_FLAG);
        field.setLength(int(f.length));
        field.setPrecision(int(f.decimals));
        field.setSqlType(int(f.type));
        field.setAutoValue(f.flags & AUTO_INCREMENT_FLAG);
        fields_.append(field);
    }
    // ok_ is set only here, after every earlier check has passed.
    ok_ = true;
}
MariaDbStream::~MariaDbStream() {
    if (result_) {
        // The rest of the rows is not received: the connection is cut first.
        if (!done_) mariadb_cancel(mysql_);
        mysql_free_result(result_);
    }
    // Closed on the thread that owns the connection (see the constructor).
    const QString name = name_;
    const auto close = [name] {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        close();
    else
        QMetaObject::invokeMethod(app, close, Qt::QueuedConnection);
}

bool MariaDbStream::next(SpoolWriter& out, int mark, qsizetype* markAt, bool* failed) {
    // Once done_ is set, the result is not fetched from again, and later calls return false at
    // once.
    MYSQL_ROW row = done_ ? nullptr : mysql_fetch_row(result_);
    if (!row) {
        done_ = true;
        // mysql_fetch_row returns null both at the end and on a failure; the error number tells
        // the two apart.
        if (mysql_errno(mysql_) != 0) {
            error_ = serverError();
            *failed = true;
        }
        return false;
    }
    // Lengths are taken from the library, not found by looking for a terminator, because binary
    // values may contain NUL bytes.
    const unsigned long* lengths = mysql_fetch_lengths(result_);
    for (int c = 0; c < types_.size(); ++c) {
        const int size = int(lengths[c]);
        // markAt gets the spool offset just before column `mark` is written; a mark outside the
        // columns never matches.
        if (c == mark) *markAt = out.written();
        // A NULL value is stored as its tag and column type only, with no length or body.
        if (!row[c]) {
            out.u8(kNull);
            out.i32(types_.at(c));
        } else if (types_.at(c) == QMetaType::QString) {
            out.u8(kUtf8);
            out.i32(size);
            out.raw(row[c], size);
        } else {
            // Any other value is stored with its column type, so the reader can convert the
            // server's text form of it.
            out.u8(kServer);
            out.i32(types_.at(c));
            out.i32(size);
            out.raw(row[c], size);
        }
    }
    return true;
}

QString MariaDbStream::serverError() const {
    // When the library gives no text, the message falls back to the error number.
    const QString text = QString::fromUtf8(mysql_error(mysql_)).trimmed();
    return text.isEmpty() ? QStringLiteral("Ошибка сервера MariaDB %1").arg(mysql_errno(mysql_))
                          : text;
}
