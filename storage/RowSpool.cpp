/*
 * Turns register values into the spool's kind-tagged bytes and back, and keeps full blocks of them
 * in a temporary file. writeValue puts a kind byte and then the value through a SpoolWriter.
 * readValue and skipValue take the same forms off a QDataStream, so the two must stay in step.
 * serverValue turns a MariaDB text value into the variant Qt's driver would give for its type.
 * SpoolFile appends each block at the file's end and keeps its offset, so block() can read it back
 * by its number.
 */
#include "RowSpool.h"

#include <QDate>
#include <QDateTime>
#include <QDir>

#include "FileWrite.h"

namespace spool {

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
            // An empty value is a null date; anything else is read as yyyy-MM-dd.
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
            // Each insert position counts the characters inserted before it, so yyyyMMddhhmmss
            // becomes yyyy-MM-ddThh:mm:ss for Qt::ISODate; text of any other length is parsed as
            // it came.
            return QDateTime::fromString(text, Qt::ISODate);
        }
        // Every other type, text columns among them, is decoded as UTF-8.
        default:
            return QString::fromUtf8(bytes);
    }
}

void writeValue(SpoolWriter& out, const QVariant& v) {
    const int type = v.metaType().id();
    // A null keeps its type id, so readValue gives back a null of the same type rather than an
    // invalid variant.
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
            // The UTF-16 units go out in the host's byte order, not big-endian; readValue and
            // SpoolCursor copy them back raw in the same order.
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
            // All these integer types share one form: the type id, then the value widened to 64
            // bits, converted back to the type when read.
            out.u8(kInteger);
            out.i32(type);
            out.i64(v.toLongLong());
            return;
        case QMetaType::Double:
            out.u8(kReal);
            out.real(v.toDouble());
            return;
        // Any other type, ULongLong and dates among them, takes QDataStream's own variant form,
        // whose length is known only by reading it.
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
            // A variant built from a QMetaType alone is a null of that type.
            return QVariant(QMetaType(type));
        }
        case kText: {
            qint32 size = 0;
            in >> size;
            // A negative count or a failed stream gives an invalid variant; bytes missing set
            // ReadPastEnd, so the caller sees the stream's status fail.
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
            // For example type Int with n = 42 gives back an int of 42.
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
            // The kNull form is the kind byte and a 4-byte type id; kInteger is 4 bytes of type
            // and 8 of value, hence 12.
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
        // A variant has no length ahead of it, so it is read whole and dropped.
        default: {
            QVariant v;
            in >> v;
        }
    }
}

SpoolFile::SpoolFile() : file_(QDir::tempPath() + QStringLiteral("/quendral-register-XXXXXX")) {}

bool SpoolFile::open(QString* error) {
    // The cast reaches the open overload that takes a mode, so the file is opened unbuffered as
    // well as read-write.
    if (static_cast<QFile&>(file_).open(QIODevice::ReadWrite | QIODevice::Unbuffered)) return true;
    *error = QStringLiteral("Не удалось создать временный файл для строк реестра: %1")
                 .arg(file_.errorString());
    return false;
}

bool SpoolFile::append(const QByteArray& bytes, QString* error) {
    // A nonzero result is the error code; offsets_ and end_ change only after a write that
    // succeeded, so a failed block leaves no entry.
    if (const int code = writeAllAt(file_.handle(), bytes.constData(), bytes.size(), end_)) {
        *error = QStringLiteral(
                     "Не удалось записать временный файл строк реестра "
                     "\"%1\": %2 Строки реестра прочитаны не все.")
                     .arg(QDir::toNativeSeparators(file_.fileName()), fileErrorReason(code));
        return false;
    }
    offsets_.append(end_);
    end_ += bytes.size();
    return true;
}

bool SpoolFile::block(int b, QByteArray* bytes, QString* error) {
    // b must be below blocks(). A block's size is the next block's offset, or end_ for the last:
    // offsets 0 and 4096 with end_ 9000 make block 1 4904 bytes.
    const qint64 at = offsets_.at(b);
    const qint64 size = (b + 1 < offsets_.size() ? offsets_.at(b + 1) : end_) - at;
    *bytes = file_.seek(at) ? file_.read(size) : QByteArray();
    // A failed seek or a short read both give too few bytes.
    if (bytes->size() == size) return true;
    *error = QStringLiteral("Не удалось прочитать временный файл строк реестра: %1")
                 .arg(file_.errorString());
    return false;
}

}  // namespace spool
