#include "RegisterModel.h"

#include <mysql.h>
#include <sqlite3.h>
#include <QCoreApplication>
#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlResult>
#include <QTemporaryFile>
#include <QThread>
#include <QVarLengthArray>
#include <QtEndian>
#include <climits>
#include <cstring>

#include "Connection.h"
#include "DatabaseWait.h"
#include "Errors.h"
#include "FileWrite.h"
#include "LocaleFormats.h"
#include "QueryTemplates.h"

namespace {

constexpr int kBlock = RegisterModel::kBlockRows;
// Rows read at once by a search, and by each step of the reading while the user only looks.
constexpr int kScanRows = kBlock * 16;

// Between the blocks of a long read the window goes on painting; the user's input waits.
void keepWindowPainted() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString errorText(const QSqlError& error, const QString& fallback) {
    const QString text = error.text().trimmed();
    return text.isEmpty() ? fallback : text;
}

// A name as the driver reported it, up to the NUL that ends it: Qt's ODBC driver takes the
// whole buffer of the ODBC driver's answer (table names, the quote character), NUL and what
// follows it included.
QString reportedName(const QString& name) {
    const int end = name.indexOf(QChar(0));
    return end < 0 ? name : name.left(end);
}

QString quoteName(const QSqlDatabase& db, const QString& name, QSqlDriver::IdentifierType type) {
    QString quoted = db.driver()->escapeIdentifier(reportedName(name), type);
    quoted.remove(QChar(0));
    return quoted;
}

// The columns of a SQLite statement declared as dates (DATE, DATETIME, TIMESTAMP): SQLite
// keeps their values as text, which the grid shows as dates.
QVector<bool> sqliteDateColumns(const QSqlQuery& query, int count) {
    QVector<bool> dates(count, false);
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0) return dates;
    sqlite3_stmt* statement = *static_cast<sqlite3_stmt* const*>(handle.constData());
    if (!statement) return dates;
    for (int c = 0; c < count; ++c) {
        const QByteArray type = QByteArray(sqlite3_column_decltype(statement, c)).toUpper();
        dates[c] = type.contains("DATE") || type.contains("TIMESTAMP");
    }
    return dates;
}

// --- The spool's form of a value: a kind byte, then the value.
// kServer: a value as a MariaDB server sends it, text, with the type it is read as.
enum : quint8 { kNull, kText, kInteger, kReal, kOther, kUtf8, kServer };

// A value of a MariaDB server, sent as text, as Qt's driver gives it for the column's type.
QVariant serverValue(int type, const QByteArray& bytes) {
    switch (type) {
        case QMetaType::QByteArray:
            return bytes;
        case QMetaType::LongLong:
            return bytes.toLongLong();
        case QMetaType::ULongLong:
            return bytes.toULongLong();
        case QMetaType::Char:
        case QMetaType::Short:
        case QMetaType::Int:
            return bytes.toInt();
        case QMetaType::UChar:
        case QMetaType::UShort:
        case QMetaType::UInt:
            return bytes.toUInt();
        case QMetaType::Double: {
            bool ok = false;
            const double d = bytes.toDouble(&ok);
            return ok ? QVariant(d) : QVariant();
        }
        case QMetaType::QDate:
            return bytes.isEmpty() ? QDate()
                                   : QDate::fromString(QString::fromLatin1(bytes), Qt::ISODate);
        case QMetaType::QDateTime: {
            QString text = QString::fromLatin1(bytes);
            if (text.isEmpty()) return QDateTime();
            // A TIMESTAMP as yyyyMMddhhmmss.
            if (text.size() == 14)
                for (const auto& [at, c] :
                     {std::pair{4, u'-'}, {7, u'-'}, {10, u'T'}, {13, u':'}, {16, u':'}})
                    text.insert(at, QChar(c));
            return QDateTime::fromString(text, Qt::ISODate);
        }
        default:
            return QString::fromUtf8(bytes);
    }
}

// Appends values to a block of the spool in the form QDataStream (version 6.0, big-endian)
// reads back, without a device between: a search steps through every row of a result.
class SpoolWriter {
public:
    explicit SpoolWriter(QByteArray* out) : out_(out), size_(out->size()) {}
    ~SpoolWriter() { out_->resize(size_); }
    void u8(quint8 v) { *room(1) = char(v); }
    void i32(qint32 v) { qToBigEndian(quint32(v), room(4)); }
    void i64(qint64 v) { qToBigEndian(quint64(v), room(8)); }
    void real(double v) {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        qToBigEndian(bits, room(8));
    }
    void raw(const char* data, qsizetype size) {
        if (size > 0) std::memcpy(room(size), data, size_t(size));
    }
    void variant(const QVariant& v) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << v;
        raw(bytes.constData(), bytes.size());
    }

private:
    // The array is lengthened to its capacity, grown by half when full, and cut to the bytes
    // written at the end.
    char* room(qsizetype n) {
        if (size_ + n > out_->size()) {
            if (size_ + n > out_->capacity())
                out_->reserve(std::max(size_ + n, out_->capacity() * 3 / 2 + 4096));
            out_->resize(out_->capacity());
        }
        char* at = out_->data() + size_;
        size_ += n;
        return at;
    }
    QByteArray* out_;
    qsizetype size_;
};

void writeValue(SpoolWriter& out, const QVariant& v) {
    const int type = v.metaType().id();
    if (v.isNull()) {
        out.u8(kNull);
        out.i32(type);
        return;
    }
    switch (type) {
        case QMetaType::QString: {
            // The characters as they are held, copied rather than converted.
            const QString text = v.toString();
            out.u8(kText);
            out.i32(qint32(text.size()));
            out.raw(reinterpret_cast<const char*>(text.constData()),
                    qsizetype(text.size() * sizeof(QChar)));
            return;
        }
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            out.u8(kInteger);
            out.i32(type);
            out.i64(v.toLongLong());
            return;
        case QMetaType::Double:
            out.u8(kReal);
            out.real(v.toDouble());
            return;
        default:
            out.u8(kOther);
            out.variant(v);
    }
}

QVariant readValue(QDataStream& in) {
    quint8 kind = kOther;
    in >> kind;
    switch (kind) {
        case kNull: {
            qint32 type = 0;
            in >> type;
            return QVariant(QMetaType(type));
        }
        case kText: {
            qint32 size = 0;
            in >> size;
            if (size < 0 || in.status() != QDataStream::Ok) return QVariant();
            QString text(size, Qt::Uninitialized);
            if (in.readRawData(reinterpret_cast<char*>(text.data()), int(size * sizeof(QChar))) !=
                int(size * sizeof(QChar))) {
                in.setStatus(QDataStream::ReadPastEnd);
                return QVariant();
            }
            return text;
        }
        case kUtf8: {
            qint32 size = 0;
            in >> size;
            if (size < 0 || in.status() != QDataStream::Ok) return QVariant();
            QByteArray utf8(size, Qt::Uninitialized);
            if (in.readRawData(utf8.data(), size) != size) {
                in.setStatus(QDataStream::ReadPastEnd);
                return QVariant();
            }
            return QString::fromUtf8(utf8);
        }
        case kServer: {
            qint32 type = 0;
            qint32 size = 0;
            in >> type >> size;
            if (size < 0 || in.status() != QDataStream::Ok) return QVariant();
            QByteArray text(size, Qt::Uninitialized);
            if (in.readRawData(text.data(), size) != size) {
                in.setStatus(QDataStream::ReadPastEnd);
                return QVariant();
            }
            return serverValue(type, text);
        }
        case kInteger: {
            qint32 type = 0;
            qint64 n = 0;
            in >> type >> n;
            QVariant v(static_cast<qlonglong>(n));
            v.convert(QMetaType(type));
            return v;
        }
        case kReal: {
            double d = 0;
            in >> d;
            return d;
        }
        default: {
            QVariant v;
            in >> v;
            return v;
        }
    }
}

void skipValue(QDataStream& in) {
    quint8 kind = kOther;
    in >> kind;
    switch (kind) {
        case kNull:
            in.skipRawData(4);
            break;
        case kText: {
            qint32 size = 0;
            in >> size;
            if (size > 0) in.skipRawData(int(size * sizeof(QChar)));
            break;
        }
        case kUtf8: {
            qint32 size = 0;
            in >> size;
            if (size > 0) in.skipRawData(size);
            break;
        }
        case kServer: {
            qint32 type = 0;
            qint32 size = 0;
            in >> type >> size;
            if (size > 0) in.skipRawData(size);
            break;
        }
        case kInteger:
            in.skipRawData(12);
            break;
        case kReal:
            in.skipRawData(8);
            break;
        default: {
            QVariant v;
            in >> v;
        }
    }
}

// What a search looks for: the first row whose value in the column, as the grid shows it,
// starts with the text, letter case ignored. shown() tests any value; a text of a column that
// is no date column is shown as it is, and is tested in place.
struct PrefixMatch {
    int column = 0;
    QString text;
    bool dateColumn = false;
    std::function<bool(const QVariant&)> shown;

    bool matchesText(QStringView value) const {
        return value.startsWith(text, Qt::CaseInsensitive);
    }
    // UTF-8 as SQLite keeps it: only the characters compared are decoded.
    bool matchesUtf8(const char* bytes, qsizetype size) const {
        const qsizetype units = text.size();
        char16_t buffer[256];
        // A character of up to 4 bytes gives at least one unit of UTF-16.
        if (units <= 64) {
            const qsizetype take = std::min(size, units * 4);
            qsizetype n = 0;
            bool plain = true;
            for (qsizetype i = 0; i < take && n < units + 2;) {
                const uchar b = uchar(bytes[i]);
                if (b < 0x80) {
                    buffer[n++] = b;
                    ++i;
                    continue;
                }
                // Anything but a well-formed two- or three-byte character is decoded by Qt.
                if ((b & 0xE0) == 0xC0 && b >= 0xC2 && i + 1 < size &&
                    (uchar(bytes[i + 1]) & 0xC0) == 0x80) {
                    buffer[n++] = char16_t(((b & 0x1F) << 6) | (uchar(bytes[i + 1]) & 0x3F));
                    i += 2;
                    continue;
                }
                if ((b & 0xF0) == 0xE0 && i + 2 < size && (uchar(bytes[i + 1]) & 0xC0) == 0x80 &&
                    (uchar(bytes[i + 2]) & 0xC0) == 0x80) {
                    const char16_t c =
                        char16_t(((b & 0x0F) << 12) | ((uchar(bytes[i + 1]) & 0x3F) << 6) |
                                 (uchar(bytes[i + 2]) & 0x3F));
                    if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF) && c != 0xFEFF) {
                        buffer[n++] = c;
                        i += 3;
                        continue;
                    }
                }
                plain = false;
                break;
            }
            if (plain) return matchesText(QStringView(buffer, n));
        }
        return matchesText(QString::fromUtf8(bytes, size));
    }
};

// The spool's bytes of a block read in place: one value after the other.
class SpoolCursor {
public:
    SpoolCursor(const char* data, qsizetype size) : p_(data), end_(data + size) {}
    bool ok() const { return ok_; }
    // Steps over one value.
    void skip() {
        const quint8 kind = u8();
        switch (kind) {
            case kNull:
                advance(4);
                break;
            case kText:
                advance(qsizetype(i32()) * qsizetype(sizeof(QChar)));
                break;
            case kUtf8:
                advance(i32());
                break;
            case kServer:
                advance(4);
                advance(i32());
                break;
            case kInteger:
                advance(12);
                break;
            case kReal:
                advance(8);
                break;
            default:
                variant();
        }
    }
    // Tests one value and steps over it.
    bool test(const PrefixMatch& m) {
        const char* start = p_;
        const quint8 kind = u8();
        if (ok_ && !m.dateColumn && (kind == kText || kind == kUtf8)) {
            const qint32 size = i32();
            if (!ok_ || size < 0) return fail();
            if (kind == kUtf8) {
                if (end_ - p_ < size) return fail();
                const bool hit = m.matchesUtf8(p_, size);
                p_ += size;
                return hit;
            }
            const qsizetype bytes = qsizetype(size) * qsizetype(sizeof(QChar));
            if (end_ - p_ < bytes) return fail();
            // The characters compared, copied out of the (unaligned) bytes.
            const qsizetype units = std::min<qsizetype>(size, m.text.size() + 1);
            QVarLengthArray<char16_t, 128> chars(units);
            std::memcpy(chars.data(), p_, size_t(units) * sizeof(char16_t));
            p_ += bytes;
            return m.matchesText(QStringView(chars.data(), units));
        }
        p_ = start;
        const QByteArray rest = QByteArray::fromRawData(p_, end_ - p_);
        QDataStream in(rest);
        in.setVersion(QDataStream::Qt_6_0);
        const QVariant value = readValue(in);
        if (in.status() != QDataStream::Ok) return fail();
        p_ += in.device()->pos();
        return m.shown(value);
    }

private:
    bool fail() {
        ok_ = false;
        p_ = end_;
        return false;
    }
    void advance(qsizetype n) {
        if (n < 0 || end_ - p_ < n) {
            fail();
            return;
        }
        p_ += n;
    }
    quint8 u8() {
        if (end_ - p_ < 1) return fail(), quint8(kOther);
        return quint8(*p_++);
    }
    qint32 i32() {
        if (end_ - p_ < 4) return fail(), 0;
        const qint32 v = qFromBigEndian<qint32>(p_);
        p_ += 4;
        return v;
    }
    void variant() {
        const QByteArray rest = QByteArray::fromRawData(p_, end_ - p_);
        QDataStream in(rest);
        in.setVersion(QDataStream::Qt_6_0);
        QVariant v;
        in >> v;
        if (in.status() != QDataStream::Ok) {
            fail();
            return;
        }
        p_ += in.device()->pos();
    }
    const char* p_;
    const char* end_;
    bool ok_ = true;
};

// The first word of a statement, after blanks, comments and opening parentheses, in capitals.
QString leadingWord(const QString& sql) {
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c.isSpace() || c == QLatin1Char('(')) {
            ++i;
        } else if ((c == QLatin1Char('-') && next == QLatin1Char('-')) || c == QLatin1Char('#')) {
            while (i < n && sql.at(i) != QLatin1Char('\n') && sql.at(i) != QLatin1Char('\r')) ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int close = sql.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else {
            break;
        }
    }
    int end = i;
    while (end < n && sql.at(end).isLetter()) ++end;
    return sql.mid(i, end - i).toUpper();
}

// The statement of a reading as it is sent. The command time-out of the connection bounds
// every write, but a reading of the register may take longer than that: a result of years of
// certificates, sorted, is read in one statement. On MariaDB the session's max_statement_time
// is lifted for that one statement (SET STATEMENT ... FOR), so nothing has to be set back
// while the driver may still be receiving its rows; a statement that is no query stays
// bounded. PostgreSQL's cursor lifts its statement_timeout in its own transaction.
QString exemptFromCommandTimeout(const QSqlDatabase& db, const QString& sql) {
    if (dbmsOf(db) != QSqlDriver::MySqlServer) return sql;
    static const QStringList queries{QStringLiteral("SELECT"), QStringLiteral("WITH"),
                                     QStringLiteral("VALUES")};
    if (!queries.contains(leadingWord(sql))) return sql;
    // MySQL has no such variable, and a session without a limit needs no exemption.
    QSqlQuery limit(db);
    if (!limit.exec(QStringLiteral("SELECT @@SESSION.max_statement_time")) || !limit.next() ||
        limit.value(0).toDouble() <= 0)
        return sql;
    // On the statement's first line, so that the server's line numbers stay the template's.
    return QStringLiteral("SET STATEMENT max_statement_time=0 FOR ") + sql;
}

MYSQL* mysqlHandle(const QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // "MYSQL*", or "st_mysql*" with MariaDB's headers.
    if (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0)
        return nullptr;
    return *static_cast<MYSQL* const*>(handle.constData());
}

// The type Qt's driver reads a column of a MariaDB result as.
QMetaType::Type mysqlColumnType(const MYSQL_FIELD& f) {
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
        case MYSQL_TYPE_BIT:
        case MYSQL_TYPE_LONGLONG:
            return isUnsigned ? QMetaType::ULongLong : QMetaType::LongLong;
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE:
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
        default:
            return QMetaType::QString;
    }
}

// A statement of a MariaDB server read row by row as the server sends them (Qt's driver would
// receive the whole result before giving its first row). It runs on a connection of its own
// with the settings of the given one: while its result is unfinished a connection can run
// nothing else, and the given one, the program's shared connection, stays free for writes; a
// reading given up is ended by closing its connection, not by receiving the rest of its rows.
// That connection has no read time-out: a server may compute a long sorted result for minutes
// before its first row, as a cursor of PostgreSQL may; the session's command time-out is lifted
// for the statement as on the shared connection.
class MariaDbStream {
public:
    MariaDbStream(const QSqlDatabase& shared, const QString& statement) {
        static int serial = 0;
        name_ = QStringLiteral("quendral_register_reading_%1").arg(++serial);
        QString sql = statement;
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(shared, name_);
            QStringList options = db.connectOptions().split(QLatin1Char(';'), Qt::SkipEmptyParts);
            options.removeIf([](const QString& o) {
                return o.trimmed().startsWith(QLatin1String("MYSQL_OPT_READ_TIMEOUT"));
            });
            db.setConnectOptions(options.join(QLatin1Char(';')));
            if (!db.open()) {
                error_ = errorText(db.lastError(), QStringLiteral("Нет связи с базой"));
                return;
            }
            mysql_ = mysqlHandle(db);
            MYSQL* main = mysqlHandle(shared);
            if (!mysql_) {
                error_ = QStringLiteral("Драйвер MariaDB не дал соединения для чтения реестра");
                return;
            }
            if (main && mysql_get_ssl_cipher(main) && !mysql_get_ssl_cipher(mysql_)) {
                error_ = QStringLiteral(
                    "Соединение для чтения реестра не защищено (TLS), а основное защищено");
                return;
            }
            connected_ = true;
            sql = exemptFromCommandTimeout(db, sql);
        }
        const QByteArray text = sql.toUtf8();
        if (mysql_real_query(mysql_, text.constData(), text.size()) != 0) {
            error_ = serverError();
            return;
        }
        result_ = mysql_use_result(mysql_);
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
        ok_ = true;
    }
    ~MariaDbStream() {
        if (result_) {
            // The rest of the rows is not received: the connection is cut first.
            if (!done_) mariadb_cancel(mysql_);
            mysql_free_result(result_);
        }
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    bool ok() const { return ok_; }
    // The connection of its own was made (a server may refuse a second session of the user).
    bool connected() const { return connected_; }
    QString error() const { return error_; }
    QSqlRecord fields() const { return fields_; }

    // Writes the next row to the spool; false at the end of the result, or on a failure
    // (then error() says why).
    bool next(SpoolWriter& out, bool* failed) {
        MYSQL_ROW row = done_ ? nullptr : mysql_fetch_row(result_);
        if (!row) {
            done_ = true;
            if (mysql_errno(mysql_) != 0) {
                error_ = serverError();
                *failed = true;
            }
            return false;
        }
        const unsigned long* lengths = mysql_fetch_lengths(result_);
        for (int c = 0; c < types_.size(); ++c) {
            const int size = int(lengths[c]);
            if (!row[c]) {
                out.u8(kNull);
                out.i32(types_.at(c));
            } else if (types_.at(c) == QMetaType::QString) {
                out.u8(kUtf8);
                out.i32(size);
                out.raw(row[c], size);
            } else {
                out.u8(kServer);
                out.i32(types_.at(c));
                out.i32(size);
                out.raw(row[c], size);
            }
        }
        return true;
    }

private:
    QString serverError() const {
        const QString text = QString::fromUtf8(mysql_error(mysql_)).trimmed();
        return text.isEmpty() ? QStringLiteral("Ошибка сервера MariaDB %1").arg(mysql_errno(mysql_))
                              : text;
    }

    QString name_;
    MYSQL* mysql_ = nullptr;
    MYSQL_RES* result_ = nullptr;
    bool ok_ = false;
    bool connected_ = false;
    bool done_ = false;
    QString error_;
    QSqlRecord fields_;
    QVector<QMetaType::Type> types_;
};

}  // namespace

// One reading of the statement: the rows of one result set, in its one order.
class RegisterReading {
public:
    virtual ~RegisterReading() = default;
    bool ok() const { return ok_; }
    // The reading cannot go on (the last failure in error()).
    bool broken() const { return broken_; }
    QString error() const { return error_; }
    QSqlRecord fields() const { return fields_; }
    QVector<bool> dateColumns() const { return dateColumns_; }
    QVector<RegisterRow> takeFirstBlock() { return std::exchange(first_, {}); }
    // Rows known to exist; complete(): that is all of them.
    virtual int known() const = 0;
    virtual bool complete() const = 0;
    // Rows [first, first + count) of the result, fewer at its end; with a column, rows of that
    // value only. False when the reading failed.
    virtual bool read(int first, int count, int column, QVector<RegisterRow>* rows) = 0;
    // Makes the row known when the result has it (row < 0: every row, which counts them).
    virtual bool reach(int row) = 0;
    // Tests the rows from *from on (up to end, -1: to the last) and sets found to the first
    // that matches (-1: none), reading the rows not read yet. *from follows the rows tested,
    // so that a search read again goes on where it stopped. False when the reading failed.
    virtual bool find(int* from, int end, const PrefixMatch& m, int* found);
    // One step of the work done while the user only looks; true while more remains.
    virtual bool settle() = 0;
    // Nothing of the reading holds the server any longer.
    virtual bool settled() const = 0;

protected:
    bool failed(const QString& text) {
        error_ = text;
        broken_ = true;
        return false;
    }
    bool ok_ = false;
    bool broken_ = false;
    QString error_;
    QSqlRecord fields_;
    QVector<bool> dateColumns_;
    QVector<RegisterRow> first_;
};

bool RegisterReading::find(int* from, int end, const PrefixMatch& m, int* found) {
    *found = -1;
    while (end < 0 || *from < end) {
        const int count = end < 0 ? kScanRows : std::min(kScanRows, end - *from);
        QVector<RegisterRow> values;
        if (!read(*from, count, m.column, &values)) return false;
        for (int i = 0; i < values.size(); ++i)
            if (m.shown(values.at(i).at(0))) {
                *from += i;
                *found = *from;
                return true;
            }
        if (values.size() < count) break;
        *from += count;
        keepWindowPainted();
    }
    return true;
}

namespace {

// A scrollable cursor on a PostgreSQL server. It is declared WITH HOLD inside a transaction of
// its own, so that the first rows come at once; committing that transaction (settle()) makes
// the server keep the rest of the result, and the cursor lives on without a transaction until
// it is closed.
class CursorReading : public RegisterReading {
public:
    CursorReading(QSqlDatabase db, const QString& sql) : db_(std::move(db)) {
        static int serial = 0;
        name_ = QStringLiteral("quendral_register_%1").arg(++serial);
        if (!db_.transaction()) {
            error_ = errorText(db_.lastError(), QStringLiteral("Транзакция не начата"));
            return;
        }
        inTransaction_ = true;
        // The rows are computed within this transaction, and its commit keeps the rest of the
        // result: none of that is bounded by the command time-out of the session.
        QSqlQuery(db_).exec(QStringLiteral("SET LOCAL statement_timeout = 0"));
        QSqlQuery declare(db_);
        if (!declare.exec(
                QStringLiteral("DECLARE %1 SCROLL CURSOR WITH HOLD FOR\n%2\n").arg(name_, sql))) {
            error_ = errorText(declare.lastError(), QString());
            return;
        }
        declared_ = true;
        ok_ = fetch(0, kBlock, -1, &first_);
    }
    ~CursorReading() override {
        if (!db_.isOpen()) return;  // the session is gone, and the cursor with it
        if (inTransaction_) {
            db_.rollback();  // the cursor goes with its transaction
        } else if (declared_) {
            QSqlQuery close(db_);
            close.exec(QStringLiteral("CLOSE %1").arg(name_));
        }
    }
    int known() const override { return known_; }
    bool complete() const override { return complete_; }
    bool read(int first, int count, int column, QVector<RegisterRow>* rows) override {
        if (broken_) return false;
        if (complete_ && first >= known_) return true;
        return fetch(first, count, column, rows);
    }
    bool reach(int row) override {
        if (broken_) return false;
        if (complete_ || (row >= 0 && row < known_)) return true;
        QSqlQuery q(db_);
        if (row >= 0) {
            if (!q.exec(QStringLiteral("MOVE ABSOLUTE %1 IN %2").arg(row + 1).arg(name_)))
                return failedQuery(q);
            if (q.numRowsAffected() == 1) {
                known_ = row + 1;
                position_ = row + 1;
                return true;
            }
        }
        // The end: the rows after the last known one are counted on the server.
        if (!q.exec(QStringLiteral("MOVE ABSOLUTE %1 IN %2").arg(known_).arg(name_)) ||
            !q.exec(QStringLiteral("MOVE FORWARD ALL IN %1").arg(name_)))
            return failedQuery(q);
        known_ += std::max(0, q.numRowsAffected());
        complete_ = true;
        position_ = -1;
        return true;
    }
    bool settle() override {
        if (!inTransaction_ || broken_) return false;
        inTransaction_ = false;
        if (!db_.commit()) {
            declared_ = false;
            return failed(errorText(db_.lastError(), QStringLiteral("Транзакция не завершена")));
        }
        return false;
    }
    bool settled() const override { return !inTransaction_; }

private:
    bool failedQuery(const QSqlQuery& q) {
        position_ = -1;
        return failed(errorText(q.lastError(), QStringLiteral("Ошибка чтения курсора")));
    }
    // position_ is the row the next FETCH FORWARD gives (-1: not known).
    bool fetch(int first, int count, int column, QVector<RegisterRow>* rows) {
        QSqlQuery q(db_);
        if (position_ != first) {
            if (!q.exec(QStringLiteral("MOVE ABSOLUTE %1 IN %2").arg(first).arg(name_)))
                return failedQuery(q);
            position_ = first;
        }
        if (!q.exec(QStringLiteral("FETCH FORWARD %1 FROM %2").arg(count).arg(name_)))
            return failedQuery(q);
        if (fields_.isEmpty()) {
            fields_ = q.record();
            fields_.clearValues();
        }
        const int columns = q.record().count();
        int n = 0;
        while (q.next()) {
            if (column >= 0) {
                rows->append(RegisterRow{q.value(column)});
            } else {
                RegisterRow row(columns);
                for (int c = 0; c < columns; ++c) row[c] = q.value(c);
                rows->append(row);
            }
            ++n;
        }
        known_ = std::max(known_, first + n);
        if (n < count) {
            complete_ = true;
            position_ = -1;
        } else {
            position_ = first + n;
        }
        return true;
    }

    QSqlDatabase db_;
    QString name_;
    bool inTransaction_ = false;
    bool declared_ = false;
    bool complete_ = false;
    int known_ = 0;
    int position_ = 0;
};

// The statement stepped forward once; each row read is spooled into a temporary file, block by
// block, so rows read once are read again from there and the program's memory stays flat. A
// SQLite statement is stepped by the program itself after its first row, its values written to
// the spool as SQLite holds them, without a value object for each; a MariaDB statement is
// received row by row (MariaDbStream), its values spooled as the server sends them.
class SpoolReading : public RegisterReading {
public:
    SpoolReading(const QSqlDatabase& db, const QString& sql)
        : query_(db), spool_(QDir::tempPath() + QStringLiteral("/quendral-register-XXXXXX")) {
        if (db.driverName() == QLatin1String("QMYSQL")) {
            mariaDb_ = std::make_unique<MariaDbStream>(db, sql);
            if (mariaDb_->ok()) {
                fields_ = mariaDb_->fields();
            } else if (mariaDb_->connected()) {
                error_ = mariaDb_->error();
                return;
            } else {
                // No second session: the result is received whole on the shared connection.
                mariaDb_.reset();
            }
        }
        if (!mariaDb_) {
            query_.setForwardOnly(true);
            if (!query_.exec(exemptFromCommandTimeout(db, sql))) {
                error_ = errorText(query_.lastError(), QString());
                return;
            }
            if (!query_.isSelect()) {
                error_ = QStringLiteral("Запрос не возвращает набор данных");
                return;
            }
            fields_ = query_.record();
            fields_.clearValues();
        }
        columns_ = fields_.count();
        if (db.driverName() == QLatin1String("QSQLITE")) {
            dateColumns_ = sqliteDateColumns(query_, columns_);
            const QVariant handle = query_.result() ? query_.result()->handle() : QVariant();
            if (qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0)
                sqlite_ = *static_cast<sqlite3_stmt* const*>(handle.constData());
            const QVariant connection = db.driver()->handle();
            if (qstrcmp(connection.typeName(), "sqlite3*") == 0)
                sqliteDb_ = *static_cast<sqlite3* const*>(connection.constData());
            if (!sqliteDb_) sqlite_ = nullptr;
        }
        // Unbuffered: rows are written straight to the file, so that a write that fails (a full
        // disk) is seen where it happens, never as rows missing later.
        if (!static_cast<QFile&>(spool_).open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
            error_ = QStringLiteral("Не удалось создать временный файл для строк реестра: %1")
                         .arg(spool_.errorString());
            return;
        }
        startBlock();
        ok_ = read(0, kBlock, -1, &first_);
    }
    int known() const override { return spooled_; }
    bool complete() const override { return done_; }
    bool read(int first, int count, int column, QVector<RegisterRow>* rows) override {
        if (!step(first + count)) return false;
        const int end = std::min(first + count, spooled_);
        for (int row = first; row < end;) {
            const int b = row / kBlock;
            QVector<RegisterRow> block;
            if (!decode(b, column, &block)) return false;
            const int stop = std::min(end, (b + 1) * kBlock);
            for (; row < stop; ++row) rows->append(block.at(row - b * kBlock));
        }
        return true;
    }
    bool reach(int row) override { return step(row < 0 ? INT_MAX : row + 1); }
    bool find(int* from, int end, const PrefixMatch& m, int* found) override {
        *found = -1;
        const int last = end < 0 ? INT_MAX : end;
        // The rows spooled already: the bytes of each block walked in place.
        for (int blocks = 1; *from < last && *from < spooled_; ++blocks) {
            const int b = *from / kBlock;
            QByteArray bytes;
            int count = 0;
            if (!blockBytes(b, &bytes, &count)) return false;
            SpoolCursor in(bytes.constData(), bytes.size());
            const int stop = std::min(b * kBlock + count, last);
            for (int row = b * kBlock; row < stop; ++row) {
                if (testRow(in, m) && row >= *from) {
                    *from = row;
                    *found = row;
                    return true;
                }
                if (!in.ok())
                    return failed(QStringLiteral("Временный файл строк реестра повреждён"));
            }
            *from = std::max(*from, stop);
            if (blocks % (kScanRows / kBlock) == 0) keepWindowPainted();
        }
        if (*from >= last || done_) return true;
        // The rows not read yet: each tested as it is spooled, none decoded.
        if (*from > spooled_ && !step(*from)) return false;
        match_ = &m;
        hit_ = -1;
        const bool ok = step(last);
        match_ = nullptr;
        if (hit_ >= 0) {
            *from = hit_;
            *found = hit_;
            return true;
        }
        *from = std::max(*from, spooled_);
        return ok;
    }
    bool settle() override {
        if (done_ || broken_) return false;
        step(spooled_ + kScanRows);
        return !done_ && !broken_;
    }
    bool settled() const override { return done_ || broken_; }

private:
    void startBlock() {
        tailBytes_.clear();
        tailBytes_.reserve(tailReserve_);
        tailRows_ = 0;
    }
    // Puts the next row of the result into the spool; false at its end or on a failure.
    bool nextRow() {
        SpoolWriter out(&tailBytes_);
        if (sqlite_ && firstTaken_) {
            const int rc = sqlite3_step(sqlite_);
            if (rc == SQLITE_DONE) return false;
            if (rc != SQLITE_ROW) {
                failed(QString::fromUtf8(sqlite3_errmsg(sqliteDb_)));
                return false;
            }
            // One call into SQLite for each value: the statement is this reading's alone, so its
            // values are read without taking the connection's lock again for each part.
            for (int c = 0; c < columns_; ++c) {
                sqlite3_value* value = sqlite3_column_value(sqlite_, c);
                switch (sqlite3_value_type(value)) {
                    case SQLITE_INTEGER:
                        out.u8(kInteger);
                        out.i32(QMetaType::LongLong);
                        out.i64(sqlite3_value_int64(value));
                        break;
                    case SQLITE_FLOAT:
                        out.u8(kReal);
                        out.real(sqlite3_value_double(value));
                        break;
                    case SQLITE_TEXT: {
                        // Kept as SQLite gives it; made a text only when it is shown.
                        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
                        const int bytes = sqlite3_value_bytes(value);
                        out.u8(kUtf8);
                        out.i32(bytes);
                        out.raw(text, bytes);
                        break;
                    }
                    case SQLITE_BLOB: {
                        const char* blob = static_cast<const char*>(sqlite3_value_blob(value));
                        out.u8(kOther);
                        out.variant(QVariant(QByteArray(blob, sqlite3_value_bytes(value))));
                        break;
                    }
                    default:
                        out.u8(kNull);
                        out.i32(fields_.field(c).metaType().id());
                }
            }
            return true;
        }
        if (mariaDb_) {
            bool failure = false;
            if (mariaDb_->next(out, &failure)) return true;
            if (failure) failed(mariaDb_->error());
            return false;
        }
        if (!query_.next()) {
            if (query_.lastError().isValid()) failed(errorText(query_.lastError(), QString()));
            return false;
        }
        firstTaken_ = true;
        for (int c = 0; c < columns_; ++c) writeValue(out, query_.value(c));
        return true;
    }
    // Spools rows until there are upTo of them or the result ends. While a long run of rows is
    // spooled the window is painted, which may read rows already spooled, never step.
    bool step(int upTo) {
        if (stepping_ || done_ || spooled_ >= upTo) return !(broken_ && spooled_ < upTo);
        stepping_ = true;
        const bool longRun = upTo - spooled_ > kScanRows;
        while (!done_ && spooled_ < upTo) {
            const qsizetype rowStart = tailBytes_.size();
            if (!nextRow()) {
                if (broken_) break;
                done_ = true;
                query_.finish();
                mariaDb_.reset();  // its connection is closed
                break;
            }
            bool hit = false;
            if (match_) {
                SpoolCursor in(tailBytes_.constData() + rowStart, tailBytes_.size() - rowStart);
                hit = testRow(in, *match_);
            }
            ++tailRows_;
            ++spooled_;
            if (hit) hit_ = spooled_ - 1;
            if (tailRows_ == kBlock && !flush()) break;
            if (hit) break;
            if (longRun && spooled_ % kScanRows == 0) keepWindowPainted();
        }
        stepping_ = false;
        return !broken_ || spooled_ >= upTo;
    }
    bool flush() {
        if (const int error =
                writeAllAt(spool_.handle(), tailBytes_.constData(), tailBytes_.size(), end_))
            return failed(
                QStringLiteral("Не удалось записать временный файл строк реестра "
                               "\"%1\": %2 Строки реестра прочитаны не все.")
                    .arg(QDir::toNativeSeparators(spool_.fileName()), fileErrorReason(error)));
        offsets_.append(end_);
        end_ += tailBytes_.size();
        tailReserve_ = tailBytes_.size() + tailBytes_.size() / 8;
        startBlock();
        return true;
    }
    // Whether one row's value in the column matches; the row stepped over.
    bool testRow(SpoolCursor& in, const PrefixMatch& m) const {
        bool hit = false;
        for (int c = 0; c < columns_; ++c) {
            if (c == m.column)
                hit = in.test(m);
            else
                in.skip();
        }
        return hit && in.ok();
    }
    // The spooled bytes of a block and its rows.
    bool blockBytes(int b, QByteArray* bytes, int* count) {
        if (b < offsets_.size()) {
            const qint64 at = offsets_.at(b);
            const qint64 size = (b + 1 < offsets_.size() ? offsets_.at(b + 1) : end_) - at;
            *bytes = spool_.seek(at) ? spool_.read(size) : QByteArray();
            *count = kBlock;
            if (bytes->size() != size)
                return failed(
                    QStringLiteral("Не удалось прочитать временный файл строк реестра: %1")
                        .arg(spool_.errorString()));
            return true;
        }
        *bytes = tailBytes_;
        *count = tailRows_;
        return true;
    }
    // The rows of a block (with a column, that value only).
    bool decode(int b, int column, QVector<RegisterRow>* rows) {
        if (column < 0 && b == decodedBlock_) {
            *rows = decoded_;
            return true;
        }
        QByteArray bytes;
        int count = kBlock;
        if (!blockBytes(b, &bytes, &count)) return false;
        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_6_0);
        QVector<RegisterRow> out;
        out.reserve(count);
        for (int r = 0; r < count; ++r) {
            RegisterRow row(column < 0 ? columns_ : 1);
            for (int c = 0; c < columns_; ++c) {
                if (column < 0)
                    row[c] = readValue(in);
                else if (c == column)
                    row[0] = readValue(in);
                else
                    skipValue(in);
            }
            out.append(row);
        }
        if (in.status() != QDataStream::Ok)
            return failed(QStringLiteral("Временный файл строк реестра повреждён"));
        if (column < 0 && b < offsets_.size()) {
            decoded_ = out;
            decodedBlock_ = b;
        }
        *rows = out;
        return true;
    }

    QSqlQuery query_;
    std::unique_ptr<MariaDbStream> mariaDb_;  // on MariaDB, in place of the query
    QTemporaryFile spool_;
    sqlite3_stmt* sqlite_ = nullptr;
    sqlite3* sqliteDb_ = nullptr;
    bool firstTaken_ = false;
    int columns_ = 0;
    int spooled_ = 0;
    bool done_ = false;
    bool stepping_ = false;
    QByteArray tailBytes_;  // the rows after the last full block
    qsizetype tailReserve_ = 0;  // the size of the last full block
    int tailRows_ = 0;
    QVector<qint64> offsets_;  // where each full block starts in the spool
    qint64 end_ = 0;
    int decodedBlock_ = -1;
    QVector<RegisterRow> decoded_;
    // While a search steps: what it looks for, and the row found (-1: none yet).
    const PrefixMatch* match_ = nullptr;
    int hit_ = -1;
};

// "yyyy-mm-dd", optionally with a time of day: the text SQLite keeps for a date.
bool parseIsoDateTime(const QString& text, QDate* date, QTime* time) {
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return false;
    *date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    *time = m.captured(4).isEmpty()
                ? QTime(0, 0)
                : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    return date->isValid() && time->isValid();
}

}  // namespace

RegisterModel::RegisterModel(QSqlDatabase db, QObject* parent)
    : QAbstractTableModel(parent), db_(std::move(db)) {
    settleTimer_.setSingleShot(true);
    connect(&settleTimer_, &QTimer::timeout, this, &RegisterModel::settle);
}

RegisterModel::~RegisterModel() {
    reading_.reset();
}

std::unique_ptr<RegisterReading> RegisterModel::makeReading(QString* error) const {
    const QString sql = statementWithoutTail(sql_);
    // PostgreSQL through its ODBC driver too: that driver would receive the whole result
    // before the first row.
    if (dbmsOf(db_) == QSqlDriver::PostgreSQL) {
        auto cursor = std::make_unique<CursorReading>(db_, sql);
        if (cursor->ok()) return cursor;
        // Not a statement a cursor can run (or a failing one): it runs as it stands.
    }
    auto spool = std::make_unique<SpoolReading>(db_, sql);
    if (!spool->ok()) {
        *error = spool->error();
        return nullptr;
    }
    return spool;
}

void RegisterModel::adopt(std::unique_ptr<RegisterReading> reading) {
    reading_ = std::move(reading);
    blocks_.clear();
    fields_ = reading_->fields();
    dateColumns_ = reading_->dateColumns();
    dateColumns_.resize(fields_.count());
    if (headers_.size() != fields_.count()) headers_.resize(fields_.count());
    QVector<RegisterRow> first = reading_->takeFirstBlock();
    if (!first.isEmpty()) remember(0, first);
    rows_ = reading_->known();
    touched();
}

bool RegisterModel::open(const QString& sql) {
    beginResetModel();
    dropReading();
    sql_ = sql;
    open_ = false;
    error_.clear();
    fields_ = QSqlRecord();
    dateColumns_.clear();
    headers_.clear();
    editable_ = false;
    table_.clear();
    primaryKey_ = QSqlIndex();
    reopenCount_ = 0;
    cancelled_ = false;
    endResetModel();
    // The statement runs off the interface thread; the grid stays empty meanwhile.
    DatabaseWaitSpan span(QStringLiteral("Чтение реестра..."));
    std::unique_ptr<RegisterReading> reading;
    awaited([&] {
        reading = makeReading(&error_);
        return true;
    });
    if (reading && !cancelled_) {
        beginResetModel();
        open_ = true;
        adopt(std::move(reading));
        endResetModel();
        checkEditable();
    }
    if (cancelled_ && error_.isEmpty()) error_ = QStringLiteral("Чтение реестра отменено.");
    emit stateChanged();
    return open_;
}

void RegisterModel::close() {
    beginResetModel();
    dropReading();
    open_ = false;
    fields_ = QSqlRecord();
    headers_.clear();
    endResetModel();
}

void RegisterModel::dropReading() {
    settleTimer_.stop();
    reading_.reset();
    blocks_.clear();
    rows_ = 0;
    state_ = State::Browse;
    editRow_ = -1;
}

void RegisterModel::checkEditable() {
    auto refuse = [this](const QString& reason) {
        editable_ = false;
        readOnlyReason_ = reason;
    };
    QString table;
    for (int i = 0; i < fields_.count(); ++i) {
        const QString t = reportedName(fields_.field(i).tableName());
        if (t.isEmpty() || (!table.isEmpty() && t != table))
            return refuse(QStringLiteral("столбцы запроса взяты не из одной таблицы"));
        table = t;
    }
    if (table.isEmpty()) return refuse(QStringLiteral("запрос не вернул столбцов"));
    QSqlRecord columns;
    QSqlIndex key;
    if (!awaited([&] {
            columns = db_.record(table);
            key = db_.primaryIndex(table);
            return true;
        }))
        return refuse(QStringLiteral("чтение реестра отменено"));
    for (int i = 0; i < fields_.count(); ++i)
        if (columns.indexOf(fields_.fieldName(i)) < 0)
            return refuse(QStringLiteral("столбец «%1» не является столбцом таблицы «%2»")
                              .arg(fields_.fieldName(i), table));
    if (key.isEmpty())
        return refuse(QStringLiteral("у таблицы «%1» нет первичного ключа").arg(table));
    for (int i = 0; i < key.count(); ++i)
        if (fields_.indexOf(key.fieldName(i)) < 0)
            return refuse(
                QStringLiteral("первичный ключ таблицы «%1» не входит в запрос").arg(table));
    editable_ = true;
    readOnlyReason_.clear();
    table_ = table;
    primaryKey_ = key;
}

QSqlRecord RegisterModel::record(int row) const {
    QSqlRecord r = fields_;
    if (row < 0 || row >= rowCount()) return r;
    for (int c = 0; c < r.count(); ++c) r.setValue(c, data(index(row, c), Qt::EditRole));
    return r;
}

bool RegisterModel::atEnd() const {
    return !reading_ || (reading_->complete() && rows_ >= reading_->known());
}

bool RegisterModel::readingSettled() const {
    return !reading_ || reading_->settled();
}

int RegisterModel::loadedRows() const {
    int n = 0;
    for (const Block& b : std::as_const(blocks_)) n += b.rows.size();
    return n;
}

int RegisterModel::modelRow(int resultRow) const {
    return state_ == State::Insert && resultRow >= editRow_ ? resultRow + 1 : resultRow;
}

int RegisterModel::resultRow(int modelRow) const {
    return state_ == State::Insert && modelRow > editRow_ ? modelRow - 1 : modelRow;
}

// --- The reading ---------------------------------------------------------------------------

void RegisterModel::remember(int block, QVector<RegisterRow> rows) const {
    const std::lock_guard<std::mutex> lock(cacheMutex_);
    Block& b = blocks_[block];
    b.rows = std::move(rows);
    b.used = ++useCount_;
    while (blocks_.size() > cacheLimit_) {
        auto oldest = blocks_.begin();
        for (auto it = blocks_.begin(); it != blocks_.end(); ++it)
            if (it->used < oldest->used) oldest = it;
        blocks_.erase(oldest);
    }
}

const RegisterRow* RegisterModel::rowAt(int row) const {
    if (row < 0 || row >= rows_) return nullptr;
    const int b = row / kBlockRows;
    if (databaseBusy()) {
        // The reading is in use off the interface thread: a row in memory is shown (copied, as
        // the reading may drop its block meanwhile), any other when the reading is done.
        const std::lock_guard<std::mutex> lock(cacheMutex_);
        const auto cached = std::as_const(blocks_).find(b);
        const int i = row - b * kBlockRows;
        if (cached == blocks_.cend() || i >= cached->rows.size()) {
            missedWhileBusy_ = true;
            return nullptr;
        }
        partial_ = {cached->rows.at(i)};
        return &partial_.at(0);
    }
    auto it = blocks_.find(b);
    if (it == blocks_.end()) {
        if (!reading_ || recoveryQueued_) return nullptr;
        QVector<RegisterRow> rows;
        if (!reading_->read(b * kBlockRows, kBlockRows, -1, &rows)) {
            // Painting is no place to open the reading again.
            queueRecovery(b * kBlockRows);
            return nullptr;
        }
        touched();
        if (rows.size() < kBlockRows && !reading_->complete()) {
            // Part of a block (read while a long read paints the window): shown, not kept.
            partial_ = std::move(rows);
            const int i = row - b * kBlockRows;
            return i < partial_.size() ? &partial_.at(i) : nullptr;
        }
        remember(b, rows);
        it = blocks_.find(b);
    }
    it->used = ++useCount_;
    const int i = row - b * kBlockRows;
    return i < it->rows.size() ? &it->rows.at(i) : nullptr;
}

void RegisterModel::touched() const {
    if (QThread::currentThread() != thread()) {
        auto* self = const_cast<RegisterModel*>(this);
        QMetaObject::invokeMethod(
            self, [self] { self->touched(); }, Qt::QueuedConnection);
        return;
    }
    if (reading_ && !reading_->settled()) settleTimer_.start(settleDelayMs_);
}

void RegisterModel::settle() {
    if (!reading_ || reading_->settled()) return;
    if (busy_ || recoveryQueued_ || databaseBusy()) {
        settleTimer_.start(settleDelayMs_);
        return;
    }
    busy_ = true;
    bool more = false;
    DatabaseWaitSpan span(QStringLiteral("Завершение чтения реестра..."));
    awaited([&] {
        more = reading_->settle();
        return true;
    });
    busy_ = false;
    if (!reading_) return;
    if (reading_->broken()) {
        // A lost session is opened again; a reading that fails again here is left for the
        // rows it has, the failure being said when the user reaches it.
        if (!settleFailed_) {
            settleFailed_ = true;
            queueRecovery(std::max(0, rows_ - 1));
        }
        return;
    }
    settleFailed_ = false;
    if (more) settleTimer_.start(0);
}

void RegisterModel::growTo(int rows) {
    if (rows <= rows_) return;
    const int at = rowCount();
    beginInsertRows(QModelIndex(), at, at + rows - rows_ - 1);
    rows_ = rows;
    endInsertRows();
}

bool RegisterModel::loadBlock(int row) {
    if (row < 0 || row >= rows_ || blocks_.contains(row / kBlockRows)) return true;
    const int b = row / kBlockRows;
    QVector<RegisterRow> rows;
    if (!reading_->read(b * kBlockRows, kBlockRows, -1, &rows)) return false;
    remember(b, rows);
    touched();
    return true;
}

bool RegisterModel::extendTo(int lastRow, bool now) {
    if (!reading_ || lastRow < rows_) return true;
    auto op = [this, lastRow] {
        if (lastRow - rows_ >= 4 * kBlockRows) return reading_->reach(lastRow);
        // Near the rows shown: the blocks in between are read, the grid shows them next.
        for (int b = rows_ / kBlockRows; b <= lastRow / kBlockRows; ++b) {
            if (blocks_.contains(b)) continue;
            QVector<RegisterRow> rows;
            if (!reading_->read(b * kBlockRows, kBlockRows, -1, &rows)) return false;
            const bool full = rows.size() == kBlockRows;
            remember(b, rows);
            if (!full) break;
        }
        return true;
    };
    const bool wasBusy = std::exchange(busy_, true);
    bool ok;
    if (now) {
        ok = withReading(rows_, op);
    } else {
        ok = !reading_->broken() && op();
        if (!ok) queueRecovery(rows_);
    }
    busy_ = wasBusy;
    if (ok && reading_) growTo(reading_->known());
    touched();
    return ok;
}

bool RegisterModel::withReading(int firstRow, const std::function<bool()>& op) {
    if (!reading_) return false;
    if (!reading_->broken() && awaited(op)) return true;
    // "Отмена": the reading stays as it is, a lost one is opened again when next used.
    if (cancelled_) return false;
    const QString first = reading_->error();
    QString why;
    if (!reopen(&why)) {
        fail(QStringLiteral("Чтение реестра прервано (строки с %1-й): %2\r\n\r\n"
                            "Открыть запрос заново не удалось: %3")
                 .arg(firstRow + 1)
                 .arg(first, why));
        return false;
    }
    if (awaited(op)) return true;
    if (cancelled_) return false;
    fail(QStringLiteral("Не удалось прочитать строки реестра с %1-й: %2")
             .arg(firstRow + 1)
             .arg(reading_ ? reading_->error() : first));
    return false;
}

bool RegisterModel::reopen(QString* why) {
    ++reopenCount_;
    const int keep = rows_;
    settleTimer_.stop();
    reading_.reset();
    // A server that went away (restarted, or ended the session) is connected to again.
    bool answers = false;
    awaited([&] {
        QSqlQuery ping(db_);
        answers = db_.isOpen() && ping.exec(trivialQuery(db_));
        return true;
    });
    if (cancelled_) {
        *why = QStringLiteral("отменено");
        return false;
    }
    if (!answers) {
        try {
            SharedConnection* shared = sharedConnection();
            if (shared &&
                db_.connectionName() == QLatin1String(SharedConnection::kConnectionName)) {
                shared->open();
            } else {
                db_.close();
                if (!db_.open())
                    raiseError(errorText(db_.lastError(), QStringLiteral("Нет связи с базой")));
            }
        } catch (const UserError& e) {
            *why = e.message();
            return false;
        }
    }
    QString error;
    std::unique_ptr<RegisterReading> fresh;
    awaited([&] {
        fresh = makeReading(&error);
        return true;
    });
    if (!fresh) {
        *why = cancelled_ ? QStringLiteral("отменено") : error;
        return false;
    }
    beginResetModel();
    adopt(std::move(fresh));
    bool reached = false;
    if (keep > rows_) awaited([&] { return reached = reading_->reach(keep - 1); });
    if (reached) rows_ = std::min(keep, reading_->known());
    endResetModel();
    return true;
}

void RegisterModel::fail(const QString& message) {
    beginResetModel();
    dropReading();
    error_ = message;
    endResetModel();
    emit stateChanged();
    emit readingFailed(message);
}

void RegisterModel::queueRecovery(int firstRow) const {
    if (recoveryQueued_) return;
    recoveryQueued_ = true;
    failedRow_ = firstRow;
    auto* self = const_cast<RegisterModel*>(this);
    QMetaObject::invokeMethod(
        self, [self] { self->recover(); }, Qt::QueuedConnection);
}

void RegisterModel::recover() {
    if (busy_ || databaseBusy()) {
        // A long read paints the window between its steps: the reading is not replaced
        // under it, the recovery waits for its end.
        QTimer::singleShot(10, this, [this] { recover(); });
        return;
    }
    recoveryQueued_ = false;
    if (!reading_) return;
    const int row = std::min(failedRow_, std::max(0, rows_ - 1));
    withReading(row, [this, row] { return loadBlock(row); });
}

bool RegisterModel::awaited(const std::function<bool()>& op, const QString& text) {
    bool ok = false;
    const DatabaseWaitResult wait = awaitDatabase(
        db_, text.isEmpty() ? QStringLiteral("Чтение реестра...") : text, [&] { ok = op(); });
    if (wait.cancelled) cancelled_ = true;
    if (std::exchange(missedWhileBusy_, false) && rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    return ok;
}

bool RegisterModel::fetchUntil(int row) {
    if (row < 0 || !reading_) return row >= 0 && row < rowCount();
    if (row >= rowCount() && !extendTo(resultRow(row), true)) return false;
    if (row >= rowCount()) return false;
    if (state_ == State::Insert && row == editRow_) return true;
    const int r = resultRow(row);
    return withReading(r, [this, r] { return loadBlock(r); });
}

int RegisterModel::fetchAll() {
    cancelled_ = false;
    if (reading_) {
        DatabaseWaitSpan span(QStringLiteral("Переход к последней записи реестра..."));
        const bool wasBusy = std::exchange(busy_, true);
        const bool ok = withReading(rows_, [this] { return reading_->reach(-1); });
        busy_ = wasBusy;
        if (ok && reading_) {
            growTo(reading_->known());
            if (rows_ > 0) {
                const int last = rows_ - 1;
                withReading(last, [this, last] { return loadBlock(last); });
            }
        }
        touched();
    }
    return rowCount() - 1;
}

int RegisterModel::scan(int column, const QString& text, int first, int end, bool* ok) {
    PrefixMatch m;
    m.column = column;
    m.text = text;
    m.dateColumn = dateColumns_.value(column);
    m.shown = [this, column, &text](const QVariant& value) {
        return cellText(column, value).startsWith(text, Qt::CaseInsensitive);
    };
    int from = first;
    int found = -1;
    if (!withReading(first, [&] { return reading_->find(&from, end, m, &found); })) {
        *ok = false;
        return -1;
    }
    return found;
}

int RegisterModel::findPrefix(int column, const QString& text, int after) {
    if (column < 0 || column >= fields_.count() || !reading_) return -1;
    const int start = after < 0 ? 0 : resultRow(after) + 1;
    cancelled_ = false;
    DatabaseWaitSpan span(QStringLiteral("Поиск в реестре..."));
    bool ok = true;
    const bool wasBusy = std::exchange(busy_, true);
    int found = scan(column, text, start, -1, &ok);
    if (ok && found < 0 && start > 0) found = scan(column, text, 0, start, &ok);
    busy_ = wasBusy;
    touched();
    if (!ok || found < 0) return -1;
    const int row = modelRow(found);
    return fetchUntil(row) ? row : -1;
}

// --- Editing ------------------------------------------------------------------------------------

bool RegisterModel::isModified() const {
    return state_ != State::Browse && changed_.contains(true);
}

void RegisterModel::beginEdit(int row) {
    if (!editable_ || row < 0 || row >= rowCount()) return;
    if (state_ != State::Browse && editRow_ == row) return;
    if (state_ != State::Browse) post();
    const RegisterRow* values = rowAt(resultRow(row));
    if (!values) return;
    state_ = State::Edit;
    editRow_ = row;
    original_ = *values;
    buffer_ = original_;
    changed_ = QVector<bool>(fields_.count(), false);
    emit stateChanged();
}

int RegisterModel::beginInsert(int row) {
    if (!editable_) return -1;
    if (state_ != State::Browse) post();
    row = std::clamp(row, 0, rowCount());
    beginInsertRows(QModelIndex(), row, row);
    state_ = State::Insert;
    editRow_ = row;
    endInsertRows();
    original_.clear();
    buffer_ = QVector<QVariant>(fields_.count());
    changed_ = QVector<bool>(fields_.count(), false);
    emit stateChanged();
    return row;
}

void RegisterModel::cancel() {
    if (state_ == State::Browse) return;
    const int row = editRow_;
    if (state_ == State::Insert) {
        beginRemoveRows(QModelIndex(), row, row);
        state_ = State::Browse;
        editRow_ = -1;
        endRemoveRows();
    } else {
        state_ = State::Browse;
        editRow_ = -1;
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    emit stateChanged();
}

void RegisterModel::post() {
    if (state_ == State::Browse) return;
    if (!isModified()) {
        if (state_ == State::Insert) {
            cancel();
        } else {
            state_ = State::Browse;
            editRow_ = -1;
            emit stateChanged();
        }
        return;
    }
    const QSqlRecord columns = db_.record(table_);
    auto column = [&](int c) {
        const int i = columns.indexOf(fields_.fieldName(c));
        return quoteName(db_, i >= 0 ? columns.fieldName(i) : fields_.fieldName(c),
                         QSqlDriver::FieldName);
    };
    const QString table = quoteName(db_, table_, QSqlDriver::TableName);
    QStringList names;
    QVector<QVariant> values;
    for (int c = 0; c < fields_.count(); ++c) {
        if (!changed_.at(c)) continue;
        names << column(c);
        values << buffer_.at(c);
    }
    QString sql;
    if (state_ == State::Insert) {
        QStringList marks;
        for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    } else {
        QStringList sets;
        for (const QString& n : names) sets << n + QStringLiteral(" = ?");
        QStringList where;
        for (int k = 0; k < primaryKey_.count(); ++k) {
            const int c = fields_.indexOf(primaryKey_.fieldName(k));
            if (original_.value(c).isNull()) {
                where << column(c) + QStringLiteral(" IS NULL");
            } else {
                where << column(c) + QStringLiteral(" = ?");
                values << original_.at(c);
            }
        }
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                  .arg(table, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
    }
    write(sql, values, editRow_);
}

void RegisterModel::deleteRow(int row) {
    if (!editable_ || row < 0 || row >= rowCount()) return;
    if (state_ == State::Insert && row == editRow_) {
        cancel();
        return;
    }
    if (state_ != State::Browse) cancel();
    const RegisterRow* found = rowAt(resultRow(row));
    if (!found) return;
    const RegisterRow values = *found;
    const QSqlRecord columns = db_.record(table_);
    QStringList where;
    QVector<QVariant> keys;
    for (int k = 0; k < primaryKey_.count(); ++k) {
        const int c = fields_.indexOf(primaryKey_.fieldName(k));
        const int i = columns.indexOf(fields_.fieldName(c));
        const QString name = quoteName(db_, i >= 0 ? columns.fieldName(i) : fields_.fieldName(c),
                                       QSqlDriver::FieldName);
        if (values.at(c).isNull()) {
            where << name + QStringLiteral(" IS NULL");
        } else {
            where << name + QStringLiteral(" = ?");
            keys << values.at(c);
        }
    }
    write(QStringLiteral("DELETE FROM %1 WHERE %2")
              .arg(quoteName(db_, table_, QSqlDriver::TableName),
                   where.join(QStringLiteral(" AND "))),
          keys, row);
}

void RegisterModel::write(const QString& sql, const QVector<QVariant>& values, int keepRow) {
    // The reading ends while the table is written (a cursor's transaction would take the
    // write in, a statement still stepping would hold the table); afterwards the rows are
    // read again.
    const int keep = rows_;
    settleTimer_.stop();
    reading_.reset();
    bool ok = false;
    QString text;
    const DatabaseWaitResult wait =
        awaitDatabase(db_, QStringLiteral("Запись в базу данных..."), [&] {
            QSqlQuery command(db_);
            ok = command.prepare(sql);
            if (ok) {
                for (const QVariant& v : values) command.addBindValue(v);
                // Firebird's driver reports a failed commit only through the error.
                ok = command.exec() && !command.lastError().isValid();
            }
            if (!ok) text = command.lastError().text().trimmed();
            command.finish();
        });
    if (!ok && wait.cancelled)
        text = wait.connectionCut
                   ? QStringLiteral(
                         "Запись отменена, но сервер не ответил, и связь с ним "
                         "прервана: неизвестно, успел ли сервер записать строку. "
                         "Обновите таблицу и проверьте строку.")
                   : QStringLiteral("Запись отменена: строка в базу не записана.") +
                         (text.isEmpty() ? QString()
                                         : QStringLiteral("\r\n\r\nСообщение сервера:\r\n") + text);
    if (!ok) {
        // The rows as they were, the row being written staying in its state.
        QString error;
        if (std::unique_ptr<RegisterReading> fresh = makeReading(&error)) {
            beginResetModel();
            adopt(std::move(fresh));
            if (keep > rows_ && reading_->reach(keep - 1))
                rows_ = std::min(keep, reading_->known());
            endResetModel();
        }
        raiseError(text.isEmpty() ? QStringLiteral("Ошибка при записи в базу данных") : text);
    }
    state_ = State::Browse;
    editRow_ = -1;
    reload(keepRow);
}

void RegisterModel::reload(int keepRow) {
    beginResetModel();
    dropReading();
    QString error;
    std::unique_ptr<RegisterReading> fresh = makeReading(&error);
    const bool read = fresh != nullptr;
    if (read) {
        open_ = true;
        error_.clear();
        adopt(std::move(fresh));
    }
    endResetModel();
    if (!read) {
        // The server may have gone away: connected to again once, else the grid, empty now,
        // says why.
        // A connection its driver closed when it was lost gives no text of its own.
        if (error.trimmed().isEmpty())
            error = isConnectionLost(db_, QSqlError())
                        ? QStringLiteral("связь с сервером базы данных потеряна.")
                        : QStringLiteral("запрос не выполнен.");
        QString why;
        if (!reopen(&why)) {
            QString message = QStringLiteral("Чтение реестра прервано: %1").arg(error);
            if (why.trimmed() != error.trimmed())
                message += QStringLiteral("\r\n\r\nОткрыть запрос заново не удалось: ") + why;
            fail(message);
            return;
        }
        error_.clear();
    }
    if (keepRow >= rows_) fetchUntil(keepRow);
    emit stateChanged();
}

void RegisterModel::refresh() {
    if (!open_) return;
    if (state_ != State::Browse) cancel();
    reload(rowCount() - 1);
}

// --- Model ----------------------------------------------------------------------------------

int RegisterModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_ + (state_ == State::Insert ? 1 : 0);
}

int RegisterModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : fields_.count();
}

QString RegisterModel::displayText(const QVariant& value) {
    if (value.isNull()) return QString();
    switch (value.metaType().id()) {
        case QMetaType::QDate:
            return formatShortDate(dayNumberFromDate(value.toDate()));
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            QString text = formatShortDate(dayNumberFromDate(dt.date()));
            if (dt.time() != QTime(0, 0)) text += QLatin1Char(' ') + dt.time().toString();
            return text;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            return formatGeneral(value.toDouble());
        default:
            return value.toString();
    }
}

QString RegisterModel::cellText(int column, const QVariant& value) const {
    if (column >= 0 && column < dateColumns_.size() && dateColumns_.at(column) &&
        value.metaType().id() == QMetaType::QString && !value.isNull()) {
        QDate date;
        QTime time;
        if (parseIsoDateTime(value.toString().trimmed(), &date, &time)) {
            QString text = formatShortDate(dayNumberFromDate(date));
            if (time != QTime(0, 0)) text += QLatin1Char(' ') + time.toString();
            return text;
        }
    }
    return displayText(value);
}

QVariant RegisterModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= fields_.count())
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
    const bool buffered = state_ != State::Browse && index.row() == editRow_;
    QVariant value;
    if (buffered) {
        value = buffer_.at(index.column());
    } else {
        const RegisterRow* row = rowAt(resultRow(index.row()));
        if (!row) return QVariant();
        value = row->at(index.column());
    }
    return role == Qt::DisplayRole ? QVariant(cellText(index.column(), value)) : value;
}

bool RegisterModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !editable_) return false;
    if (state_ == State::Browse || index.row() != editRow_) beginEdit(index.row());
    if (state_ == State::Browse || index.row() != editRow_) return false;
    const QVariant old = buffer_.at(index.column());
    if (old == value && (old.isNull() == value.isNull())) return true;
    buffer_[index.column()] = value;
    changed_[index.column()] = true;
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags RegisterModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (editable_) f |= Qt::ItemIsEditable;
    return f;
}

QVariant RegisterModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        if (role != Qt::DisplayRole) return QVariant();
        if (state_ == State::Insert && section == editRow_) return QStringLiteral("*");
        return section + 1;
    }
    if (section < 0 || section >= fields_.count() || section >= headers_.size()) return QVariant();
    const QVariant v = headers_.at(section).value(role);
    if (!v.isValid() && role == Qt::DisplayRole) return fields_.fieldName(section);
    return v;
}

bool RegisterModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                  int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= headers_.size()) return false;
    headers_[section].insert(role == Qt::EditRole ? Qt::DisplayRole : role, value);
    emit headerDataChanged(orientation, section, section);
    return true;
}

bool RegisterModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !databaseBusy() && !atEnd() && !recoveryQueued_;
}

void RegisterModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid()) extendTo(rows_ + kBlockRows - 1, false);
}
