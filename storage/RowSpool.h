#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <QTemporaryFile>
#include <QVarLengthArray>
#include <QVariant>
#include <QVector>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <functional>

// The rows of a register reading kept outside memory: each value in a few bytes of its own
// form, the rows of a block one after the other, the blocks in one temporary file.
namespace spool {

// --- The spool's form of a value: a kind byte, then the value.
// kServer: a value as a MariaDB server sends it, text, with the type it is read as.
enum : quint8 { kNull, kText, kInteger, kReal, kOther, kUtf8, kServer };

// Appends values to a block of the spool in the form QDataStream (version 6.0, big-endian)
// reads back, without a device between: a search steps through every row of a result. The
// array is lengthened to its capacity while the writer lives, values are put in place through a
// pointer (grown by half when full), and the array is cut to the bytes written at the end.
class SpoolWriter {
public:
    explicit SpoolWriter(QByteArray* out) : out_(out) {
        const qsizetype size = out->size();
        if (out->capacity() > size) out->resize(out->capacity());
        base_ = out->data();
        at_ = base_ + size;
        end_ = base_ + out->size();
    }
    ~SpoolWriter() { out_->resize(written()); }
    SpoolWriter(const SpoolWriter&) = delete;
    SpoolWriter& operator=(const SpoolWriter&) = delete;
    // Bytes of the array written so far (those before the writer's too).
    qsizetype written() const { return at_ - base_; }
    Q_ALWAYS_INLINE void u8(quint8 v) { *room(1) = char(v); }
    Q_ALWAYS_INLINE void i32(qint32 v) { qToBigEndian(quint32(v), room(4)); }
    Q_ALWAYS_INLINE void i64(qint64 v) { qToBigEndian(quint64(v), room(8)); }
    void real(double v) {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        qToBigEndian(bits, room(8));
    }
    Q_ALWAYS_INLINE void raw(const char* data, qsizetype size) {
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
    Q_ALWAYS_INLINE char* room(qsizetype n) {
        if (end_ - at_ < n) grow(n);
        char* at = at_;
        at_ += n;
        return at;
    }
    Q_NEVER_INLINE void grow(qsizetype n) {
        const qsizetype used = written();
        out_->resize(used);
        out_->reserve(std::max(used + n, out_->capacity() * 3 / 2 + 4096));
        out_->resize(out_->capacity());
        base_ = out_->data();
        at_ = base_ + used;
        end_ = base_ + out_->size();
    }
    QByteArray* out_;
    char* base_ = nullptr;
    char* at_ = nullptr;
    char* end_ = nullptr;
};

void writeValue(SpoolWriter& out, const QVariant& v);
QVariant readValue(QDataStream& in);
void skipValue(QDataStream& in);
// A value of a MariaDB server, sent as text, as Qt's driver gives it for the column's type.
QVariant serverValue(int type, const QByteArray& bytes);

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

// The temporary file of the full blocks: each appended at its end, read back by its number.
// It is written unbuffered, so that a write that fails (a full disk) is seen where it
// happens, never as rows missing later.
class SpoolFile {
public:
    SpoolFile();
    // False with the reason when the file cannot be made.
    bool open(QString* error);
    int blocks() const { return int(offsets_.size()); }
    bool append(const QByteArray& bytes, QString* error);
    // The bytes of a full block.
    bool block(int b, QByteArray* bytes, QString* error);

private:
    QTemporaryFile file_;
    QVector<qint64> offsets_;  // where each block starts
    qint64 end_ = 0;
};

}  // namespace spool
