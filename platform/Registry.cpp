#include "Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <limits>

#include "Errors.h"
#include "TextUtils.h"

namespace {

struct Value {
    QString name;
    QString raw;            // the text after "=", as stored; the whole line of a kept line
    bool verbatim = false;  // a comment, blank or unreadable line, written back as it was
};

bool isValue(const Value& v, const QString& name) {
    return !v.verbatim && v.name.compare(name, Qt::CaseInsensitive) == 0;
}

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

    // Re-reads the file when it changed on disk since it was last read or written by us.
    void refresh() {
        const QString path = RegistryIni::storePath();
        QByteArray data;
        QFile file(path);
        const bool exists = file.open(QIODevice::ReadOnly);
        if (exists) data = file.readAll();
        if (path == path_ && exists == exists_ && data == bytes_) return;
        path_ = path;
        adopt(exists, data);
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
        // The store holds passwords: only its owner may read it, or reach its folder.
        const QString folder = QFileInfo(path_).absolutePath();
        QDir().mkpath(folder);
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QSaveFile file(path_);
        if (!file.open(QIODevice::WriteOnly)) failWrite(file.errorString());
        if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            failWrite(file.errorString());
        // The administrator's comments, blank lines and lines we cannot read stay where they
        // were; a section ending in a value gets one blank line after it.
        QByteArray out;
        for (const QString& line : preamble_) out += line.toUtf8() + '\n';
        for (const Section& s : sections_) {
            out += '[' + s.name.toUtf8() + "]\n";
            for (const Value& v : s.values)
                out += v.verbatim ? v.raw.toUtf8() + '\n'
                                  : v.name.toUtf8() + '=' + v.raw.toUtf8() + '\n';
            // (A section ending in a comment or blank line ends as it was: such a comment
            // belongs to the next section's header.)
            if (s.values.isEmpty() || !s.values.last().verbatim) out += '\n';
        }
        if (file.write(out) != out.size()) failWrite(file.errorString());
        if (!file.commit()) failWrite(file.errorString());
        exists_ = true;
        bytes_ = out;
    }

private:
    [[noreturn]] void failWrite(const QString& reason) {
        // The file on disk is unchanged; forget the change so memory and disk agree.
        load();
        raiseError(QStringLiteral("Не удалось сохранить настройки в файл \"%1\": %2")
                       .arg(QDir::toNativeSeparators(path_), reason));
    }

    void load() {
        QFile file(path_);
        const bool exists = file.open(QIODevice::ReadOnly);
        adopt(exists, exists ? file.readAll() : QByteArray());
    }

    void adopt(bool exists, const QByteArray& data) {
        sections_.clear();
        preamble_.clear();
        parse(decodeStore(data));
        exists_ = exists;
        bytes_ = data;
    }

    // A file as written by hand: UTF-8 (with or without a byte order mark), or, when it is no
    // valid UTF-8, the Windows code page 1251 of files saved by Windows editors. It is written
    // back in UTF-8.
    static QString decodeStore(QByteArray data) {
        if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(data);
        if (!utf8.hasError()) return text;
        return fromAnsiBytes(data);
    }

    void parse(const QString& text) {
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
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            QString line = lines.at(i);
            if (i == lines.size() - 1 && line.isEmpty()) break;  // after the last line break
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
    QString path_;
    QList<Section> sections_;
    bool exists_ = false;
    QByteArray bytes_;  // the file as last read or written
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
    s->values.erase(std::remove_if(s->values.begin(), s->values.end(),
                                   [&](const Value& v) { return isValue(v, name); }),
                    s->values.end());
    if (s->values.size() != before) store.save();
}
