#include "Registry.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QStandardPaths>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <limits>

#include "Errors.h"
#include "FileWrite.h"
#include "TextUtils.h"

namespace {

struct Value {
    QString name;
    QString raw;            // the text after "=", as stored; the whole line of a kept line
    bool verbatim = false;  // a comment, blank or unreadable line, written back as it was
    // A line too long to read (see kLineLimit): not held in memory, copied from the file on
    // disk when the store is written; `name` is the value name it begins with, if any.
    bool held = false;
    qint64 offset = 0;  // of the line in the file on disk
    qint64 length = 0;  // without its line break
};

bool isValue(const Value& v, const QString& name) {
    return !v.verbatim && v.name.compare(name, Qt::CaseInsensitive) == 0;
}

bool isHeldValue(const Value& v, const QString& name) {
    return v.held && !v.name.isEmpty() && v.name.compare(name, Qt::CaseInsensitive) == 0;
}

// What the store reads into memory. A line longer than kLineLimit bytes (no setting, template or
// list entry comes near it) is not read: its value reads as missing and the line stays in the
// file as it is. Past kMemoryLimit bytes of lines read, every further line is left so. A damaged
// store of hundreds of megabytes then costs a pass over the file, not its size in memory.
constexpr qint64 kLineLimit = 1 << 20;
constexpr qint64 kMemoryLimit = 8 << 20;
// Files up to this size are kept whole in memory to see a change on disk; a larger file is
// known by its size, time and i-node.
constexpr qint64 kCompareLimit = 8 << 20;

struct FileIdentity {
    bool exists = false;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity& o) const {
        return exists == o.exists && size == o.size && modifiedNs == o.modifiedNs &&
               inode == o.inode;
    }
    bool operator!=(const FileIdentity& o) const { return !(*this == o); }
};

FileIdentity identityOf(const QString& path) {
    FileIdentity id;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return id;
    id.exists = true;
    id.size = st.st_size;
    id.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.inode = st.st_ino;
    return id;
}

// One line of the file as read: its bytes, or where it lies when too long to be read.
struct RawLine {
    QByteArray bytes;  // for a held line: its first bytes, enough for the value name
    bool held = false;
    qint64 offset = 0;
    qint64 length = 0;
};

struct Section {
    QString name;
    QList<Value> values;
};

// The in-memory copy of the store file shared by every view of the process.
class Store {
public:
    static Store& instance() {
        static Store store;
        return store;
    }

    QMutex mutex;

    // Re-reads the file when it changed on disk since it was last read or written by us. While
    // writes are grouped the memory holds the truth, and the file is not read.
    void refresh() {
        const QString path = RegistryIni::storePath();
        if (batch_ > 0 && path == path_) return;
        const FileIdentity id = identityOf(path);
        if (path == path_ && id == identity_ && (id.size > kCompareLimit || !id.exists)) return;
        if (path == path_ && id.exists && id.size <= kCompareLimit && identity_.exists &&
            identity_.size <= kCompareLimit) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && file.readAll() == bytes_) {
                identity_ = id;
                return;
            }
        }
        path_ = path;
        load();
    }

    // Writes are grouped (RegistryBatch): the file is written once, when the last group ends.
    void beginBatch() {
        if (batch_ == 0) {
            refresh();
            dirty_ = false;
        }
        ++batch_;
    }
    void endBatch(bool commit) {
        if (--batch_ > 0) return;
        if (!commit) {
            if (dirty_) load();  // back to what is on disk
            dirty_ = false;
            return;
        }
        if (dirty_) save();
    }

    QStringList heldValues() const {
        QStringList names;
        auto add = [&](const QString& section, const Value& v) {
            names << QStringLiteral("%1%2 (строка %3 байт)")
                         .arg(section.isEmpty() ? QString() : section + QLatin1Char('\\'),
                              v.name.isEmpty() ? QStringLiteral("?") : v.name)
                         .arg(v.length);
        };
        for (const Value& v : preambleHeld_) add(QString(), v);
        for (const Section& s : sections_)
            for (const Value& v : s.values)
                if (v.held) add(s.name, v);
        return names;
    }

    Section* find(const QString& name) {
        for (Section& s : sections_)
            if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
        return nullptr;
    }

    Section& findOrCreate(const QString& name) {
        if (Section* s = find(name)) return *s;
        sections_.append(Section{name, {}});
        return sections_.last();
    }

    QList<Section>& sections() { return sections_; }

    void save() {
        if (batch_ > 0) {
            dirty_ = true;
            return;
        }
        dirty_ = false;
        // The store holds passwords: only its owner may read it, or reach its folder.
        const QString folder = QFileInfo(path_).absolutePath();
        QDir().mkpath(folder);
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        try {
            QFile old(path_);
            if (hasHeld() && (identityOf(path_) != identity_ || !old.open(QIODevice::ReadOnly)))
                raiseError(
                    QStringLiteral("Не удалось сохранить настройки в файл \"%1\": файл изменен "
                                   "другой программой во время работы.")
                        .arg(QDir::toNativeSeparators(path_)));
            WholeFileWriter file(
                path_, QStringLiteral("Не удалось сохранить настройки в файл \"%1\": %2"), 0600);
            // The administrator's comments, blank lines and lines we cannot read stay where
            // they were; a section ending in a value gets one blank line after it.
            QByteArray out;
            QByteArray whole;  // the new file, when small enough to be kept
            bool keepWhole = true;
            auto flush = [&] {
                file.write(out);
                if (keepWhole) whole += out;
                out.clear();
            };
            auto copyHeld = [&](Value& v) {
                flush();
                const qint64 at = file.position();
                auto unreadable = [&] {
                    raiseError(QStringLiteral("Ошибка чтения файла настроек \"%1\".")
                                   .arg(QDir::toNativeSeparators(path_)));
                };
                if (!old.seek(v.offset)) unreadable();
                for (qint64 left = v.length; left > 0;) {
                    const QByteArray chunk = old.read(std::min<qint64>(left, 1 << 20));
                    if (chunk.isEmpty()) unreadable();
                    file.write(chunk);
                    left -= chunk.size();
                }
                file.write("\n", 1);
                keepWhole = false;  // too big to be kept
                whole.clear();
                v.offset = at;
            };
            for (const QString& line : preamble_) out += line.toUtf8() + '\n';
            for (Value& v : preambleHeld_) copyHeld(v);
            for (Section& s : sections_) {
                out += '[' + s.name.toUtf8() + "]\n";
                for (Value& v : s.values) {
                    if (v.held)
                        copyHeld(v);
                    else
                        out += v.verbatim ? v.raw.toUtf8() + '\n'
                                          : v.name.toUtf8() + '=' + v.raw.toUtf8() + '\n';
                }
                // (A section ending in a comment or blank line ends as it was: such a comment
                // belongs to the next section's header.)
                if (s.values.isEmpty() || !s.values.last().verbatim) out += '\n';
            }
            flush();
            file.commit();
            bytes_ = keepWhole && whole.size() <= kCompareLimit ? whole : QByteArray();
            identity_ = identityOf(path_);
        } catch (const UserError& e) {
            // The file on disk is unchanged; forget the change so memory and disk agree.
            load();
            throw;
        }
    }

private:
    bool hasHeld() const {
        if (!preambleHeld_.isEmpty()) return true;
        for (const Section& s : sections_)
            for (const Value& v : s.values)
                if (v.held) return true;
        return false;
    }

    void load() {
        sections_.clear();
        preamble_.clear();
        preambleHeld_.clear();
        bytes_.clear();
        identity_ = identityOf(path_);
        QFile file(path_);
        if (!identity_.exists || !file.open(QIODevice::ReadOnly)) {
            identity_.exists = false;
            return;
        }
        QList<RawLine> lines = readLines(file);
        if (identity_.size <= kCompareLimit) {
            file.seek(0);
            bytes_ = file.readAll();
        }
        // UTF-8 unless a line read is no valid UTF-8; lines not read play no part.
        bool utf8 = true;
        for (int i = 0; i < lines.size() && utf8; ++i) {
            if (lines.at(i).held) continue;
            QByteArray b = lines.at(i).bytes;
            if (i == 0 && b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
            QStringDecoder check(QStringDecoder::Utf8);
            const QString decoded = check.decode(b);
            if (check.hasError()) utf8 = false;
        }
        parse(lines, utf8);
    }

    // The lines of the file, none longer in memory than kLineLimit, and no more than
    // kMemoryLimit in all.
    static QList<RawLine> readLines(QFile& file) {
        QList<RawLine> lines;
        qint64 kept = 0;
        qint64 offset = 0;
        RawLine current;
        auto end = [&] {
            if (!current.held) {
                current.length = current.bytes.size();
                kept += current.length;
            }
            lines.append(current);
            current = RawLine();
        };
        for (;;) {
            const QByteArray chunk = file.read(1 << 20);
            if (chunk.isEmpty()) break;
            qint64 from = 0;
            while (from < chunk.size()) {
                const qint64 nl = chunk.indexOf('\n', from);
                const qint64 upTo = nl < 0 ? chunk.size() : nl;
                if (current.bytes.isEmpty() && !current.held) current.offset = offset + from;
                if (current.held) {
                    current.length += upTo - from;
                } else {
                    current.bytes.append(chunk.constData() + from, upTo - from);
                    const bool header = current.bytes.trimmed().startsWith('[');
                    if (current.bytes.size() > kLineLimit ||
                        (kept + current.bytes.size() > kMemoryLimit && !header)) {
                        current.held = true;
                        current.length = current.bytes.size();
                        current.bytes.truncate(256);
                    }
                }
                if (nl < 0) break;
                end();
                from = nl + 1;
            }
            offset += chunk.size();
        }
        if (current.held || !current.bytes.isEmpty()) end();
        return lines;
    }

    // A file as written by hand: UTF-8 (with or without a byte order mark), or, when it is no
    // valid UTF-8, the Windows code page 1251 of files saved by Windows editors. It is written
    // back in UTF-8.
    static QString decodeLine(QByteArray bytes, bool utf8, bool first) {
        if (first && bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
        if (!utf8) return fromAnsiBytes(bytes);
        QStringDecoder decoder(QStringDecoder::Utf8);
        return decoder.decode(bytes);
    }

    void parse(const QList<RawLine>& lines, bool utf8) {
        // Lines go to the section they stand in (before the first section: the preamble);
        // values only while the section's header could be read.
        int container = -1;
        bool valuesAllowed = false;
        auto keep = [&](const QString& line) {
            if (container < 0)
                preamble_.append(line);
            else
                sections_[container].values.append(Value{QString(), line, true});
        };
        for (int i = 0; i < lines.size(); ++i) {
            const RawLine& rawLine = lines.at(i);
            if (rawLine.held) {
                Value v;
                v.verbatim = true;
                v.held = true;
                v.offset = rawLine.offset;
                v.length = rawLine.length;
                const QString start = decodeLine(rawLine.bytes, utf8, i == 0);
                const int eq = start.indexOf(QLatin1Char('='));
                if (valuesAllowed && eq > 0) v.name = start.left(eq).trimmed();
                if (container < 0)
                    preambleHeld_.append(v);
                else
                    sections_[container].values.append(v);
                continue;
            }
            QString line = decodeLine(rawLine.bytes, utf8, i == 0);
            if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
            const QString trimmed = line.trimmed();
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) ||
                trimmed.startsWith(QLatin1Char('#'))) {
                keep(line);
                continue;
            }
            if (trimmed.startsWith(QLatin1Char('['))) {
                const int close = trimmed.lastIndexOf(QLatin1Char(']'));
                const QString name = close > 0 ? trimmed.mid(1, close - 1).trimmed() : QString();
                if (name.isEmpty()) {
                    keep(line);
                    valuesAllowed = false;
                    continue;
                }
                findOrCreate(name);
                container = indexOf(name);
                valuesAllowed = true;
                continue;
            }
            const int eq = line.indexOf(QLatin1Char('='));
            const QString name = eq > 0 ? line.left(eq).trimmed() : QString();
            if (!valuesAllowed || name.isEmpty()) {
                keep(line);
                continue;
            }
            const QString raw = line.mid(eq + 1).trimmed();
            Section& current = sections_[container];
            bool replaced = false;
            for (Value& v : current.values) {
                if (isValue(v, name)) {
                    v.raw = raw;
                    replaced = true;
                    break;
                }
            }
            if (!replaced) current.values.append(Value{name, raw});
        }
    }

    int indexOf(const QString& name) const {
        for (int i = 0; i < sections_.size(); ++i)
            if (sections_.at(i).name.compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }

    QStringList preamble_;
    QList<Value> preambleHeld_;  // held lines before the first section (written after it)
    QString path_;
    QList<Section> sections_;
    FileIdentity identity_;  // of the file as last read or written
    QByteArray bytes_;       // the file as last read or written, when small enough
    int batch_ = 0;
    bool dirty_ = false;
};

QString cleanName(QString name) {
    name.replace(QLatin1Char('\r'), QLatin1Char(' '));
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return name.trimmed();
}

QString cleanSection(const QString& section) {
    QString s = cleanName(section);
    s.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (s.startsWith(QLatin1Char('\\'))) s.remove(0, 1);
    while (s.endsWith(QLatin1Char('\\'))) s.chop(1);
    return s;
}

QString escapeString(const QString& value) {
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : value) {
        switch (c.unicode()) {
            case '"':
                out += QLatin1String("\\\"");
                break;
            case '\\':
                out += QLatin1String("\\\\");
                break;
            case '\r':
                out += QLatin1String("\\r");
                break;
            case '\n':
                out += QLatin1String("\\n");
                break;
            case '\t':
                out += QLatin1String("\\t");
                break;
            default:
                if (c.unicode() < 0x20)
                    out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
                else
                    out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString unescapeString(const QString& raw) {
    // raw starts with a double quote; a missing closing quote takes the rest of the line.
    QString out;
    out.reserve(raw.size());
    for (int i = 1; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == QLatin1Char('"')) break;
        if (c != QLatin1Char('\\') || i + 1 >= raw.size()) {
            out += c;
            continue;
        }
        const QChar e = raw.at(++i);
        switch (e.unicode()) {
            case 'r':
                out += QLatin1Char('\r');
                break;
            case 'n':
                out += QLatin1Char('\n');
                break;
            case 't':
                out += QLatin1Char('\t');
                break;
            case 'x': {
                bool ok = false;
                const int code = raw.mid(i + 1, 2).toInt(&ok, 16);
                if (ok && i + 2 < raw.size()) {
                    out += QChar(code);
                    i += 2;
                } else {
                    out += e;
                }
                break;
            }
            default:
                out += e;
        }
    }
    return out;
}

// The stored text of a value without its kind marker or quotes.
QString plainText(const QString& raw) {
    if (raw.startsWith(QLatin1Char('"'))) return unescapeString(raw);
    if (raw.startsWith(QLatin1String("int:"))) return raw.mid(4).trimmed();
    if (raw.startsWith(QLatin1String("double:"))) return raw.mid(7).trimmed();
    return raw;
}

bool parseInteger(const QString& text, int* out) {
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok, 10);
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    *out = int(v);
    return true;
}

bool parseDouble(QString text, double* out) {
    text = text.trimmed();
    if (!text.contains(QLatin1Char('.'))) text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

const Value* findValue(Store& store, const QString& section, const QString& name) {
    Section* s = store.find(cleanSection(section));
    if (!s) return nullptr;
    for (const Value& v : s->values)
        if (isValue(v, name)) return &v;
    return nullptr;
}

void putValue(Store& store, const QString& section, const QString& name, const QString& raw) {
    Section& s = store.findOrCreate(cleanSection(section));
    const QString clean = cleanName(name);
    int last = -1;  // a new value goes after the section's last value, before its trailing
                    // comments and blank lines (which often head the next section)
    for (int i = 0; i < s.values.size(); ++i) {
        Value& v = s.values[i];
        if (isValue(v, clean)) {
            v.raw = raw;
            store.save();
            return;
        }
        if (isHeldValue(v, clean)) {
            // A line too long to read is replaced as well: the value is written anew.
            v = Value{clean, raw};
            store.save();
            return;
        }
        if (!v.verbatim) last = i;
    }
    if (last < 0) {
        // No value yet: after the comments right under the header.
        last = -1;
        while (last + 1 < s.values.size() && s.values.at(last + 1).verbatim &&
               !s.values.at(last + 1).raw.trimmed().isEmpty())
            ++last;
    }
    s.values.insert(last + 1, Value{clean, raw});
    store.save();
}

}  // namespace

RegistryIni::RegistryIni() {
    Store& store = Store::instance();
    QMutexLocker lock(&store.mutex);
    store.refresh();
}

RegistryIni::~RegistryIni() = default;

QString RegistryIni::storePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quendral/Quendral.ini");
}

QString RegistryIni::readString(const QString& section, const QString& name,
                                const QString& def) const {
    Store& store = Store::instance();
    QMutexLocker lock(&store.mutex);
    const Value* v = findValue(store, section, name);
    return v ? plainText(v->raw) : def;
}

int RegistryIni::readInteger(const QString& section, const QString& name, int def) const {
    Store& store = Store::instance();
    QMutexLocker lock(&store.mutex);
    const Value* v = findValue(store, section, name);
    if (!v) return def;
    int result = def;
    if (parseInteger(plainText(v->raw), &result)) return result;
    double d = 0;
    if (v->raw.startsWith(QLatin1String("double:")) && parseDouble(plainText(v->raw), &d) &&
        d == std::floor(d) && std::fabs(d) <= double(std::numeric_limits<int>::max()))
        return int(d);
    return def;
}

bool RegistryIni::readBool(const QString& section, const QString& name, bool def) const {
    Store& store = Store::instance();
    QMutexLocker lock(&store.mutex);
    const Value* v = findValue(store, section, name);
    if (!v) return def;
    const QString text = plainText(v->raw).trimmed();
    int i = 0;
    if (parseInteger(text, &i)) return i != 0;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    return def;
}

double RegistryIni::readFloat(const QString& section, const QString& name, double def) const {
    Store& store = Store::instance();
    QMutexLocker lock(&store.mutex);
    const Value* v = findValue(store, section, name);
    if (!v) return def;
    double d = def;
    return parseDouble(plainText(v->raw), &d) ? d : def;
}

void RegistryIni::writeString(const QString& section, const QString& name, const QString& value) {
    Store& store = Store::instance();
    QMutexLocker lock(&store.mutex);
    putValue(store, section, name, escapeString(value));
}

void RegistryIni::writeInteger(const QString& section, const QString& name, int value) {
    Store& store = Store::instance();
    QMutexLocker lock(&store.mutex);
    putValue(store, section, name, QStringLiteral("int:") + QString::number(value));
}

void RegistryIni::writeBool(const QString& section, const QString& name, bool value) {
    writeInteger(section, name, value ? 1 : 0);
}

void RegistryIni::writeFloat(const QString& section, const QString& name, double value) {
    Store& store = Store::instance();
    QMutexLocker lock(&store.mutex);
    // The shortest text that reads back as the same double; the sign of a zero is kept too.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (value == 0 && std::signbit(value)) text = QStringLiteral("-0");
    putValue(store, section, name, QStringLiteral("double:") + text);
}

bool RegistryIni::valueExists(const QString& section, const QString& name) const {
    Store& store = Store::instance();
    QMutexLocker lock(&store.mutex);
    return findValue(store, section, name) != nullptr;
}

bool RegistryIni::sectionExists(const QString& section) const {
    Store& store = Store::instance();
    QMutexLocker lock(&store.mutex);
    const QString name = cleanSection(section);
    const QString prefix = name + QLatin1Char('\\');
    for (const Section& s : store.sections())
        if (s.name.compare(name, Qt::CaseInsensitive) == 0 ||
            s.name.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    return false;
}

QStringList RegistryIni::readSubKeys(const QString& section) const {
    Store& store = Store::instance();
    QMutexLocker lock(&store.mutex);
    const QString prefix = cleanSection(section) + QLatin1Char('\\');
    QStringList result;
    for (const Section& s : store.sections()) {
        if (!s.name.startsWith(prefix, Qt::CaseInsensitive)) continue;
        const QString rest = s.name.mid(prefix.size());
        const QString child = rest.section(QLatin1Char('\\'), 0, 0);
        if (child.isEmpty()) continue;
        bool seen = false;
        for (const QString& r : result)
            if (r.compare(child, Qt::CaseInsensitive) == 0) seen = true;
        if (!seen) result.append(child);
    }
    return result;
}

QStringList RegistryIni::readValueNames(const QString& section) const {
    Store& store = Store::instance();
    QMutexLocker lock(&store.mutex);
    QStringList result;
    if (Section* s = store.find(cleanSection(section)))
        for (const Value& v : s->values)
            if (!v.verbatim) result.append(v.name);
    return result;
}

void RegistryIni::eraseSection(const QString& section) {
    Store& store = Store::instance();
    QMutexLocker lock(&store.mutex);
    const QString name = cleanSection(section);
    const QString prefix = name + QLatin1Char('\\');
    QList<Section>& sections = store.sections();
    const auto before = sections.size();
    sections.erase(std::remove_if(sections.begin(), sections.end(),
                                  [&](const Section& s) {
                                      return s.name.compare(name, Qt::CaseInsensitive) == 0 ||
                                             s.name.startsWith(prefix, Qt::CaseInsensitive);
                                  }),
                   sections.end());
    if (sections.size() != before) store.save();
}

void RegistryIni::deleteValue(const QString& section, const QString& name) {
    Store& store = Store::instance();
    QMutexLocker lock(&store.mutex);
    Section* s = store.find(cleanSection(section));
    if (!s) return;
    const auto before = s->values.size();
    s->values.erase(
        std::remove_if(s->values.begin(), s->values.end(),
                       [&](const Value& v) { return isValue(v, name) || isHeldValue(v, name); }),
        s->values.end());
    if (s->values.size() != before) store.save();
}

QStringList RegistryIni::unreadValues() const {
    Store& store = Store::instance();
    QMutexLocker lock(&store.mutex);
    return store.heldValues();
}

RegistryBatch::RegistryBatch() {
    Store& store = Store::instance();
    QMutexLocker lock(&store.mutex);
    store.beginBatch();
}

RegistryBatch::~RegistryBatch() {
    if (open_) {
        Store& store = Store::instance();
        QMutexLocker lock(&store.mutex);
        store.endBatch(false);
    }
}

void RegistryBatch::commit() {
    if (!open_) return;
    open_ = false;
    Store& store = Store::instance();
    QMutexLocker lock(&store.mutex);
    store.endBatch(true);
}
