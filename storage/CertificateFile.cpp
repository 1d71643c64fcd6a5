/*
 * Writes a certificate as "name:value" lines in the field catalogue's order, encoded as
 * Windows-1251, and reads such text back into a Certificate. Saving builds the bytes with
 * certificateFileContents and passes them to writeWholeFile with an error template that takes the
 * path and the reason. Loading goes readCertificateFile, decodeCertificateText,
 * hasCertificateLine, then certificateFromText, which receives the lines from forEachLine.
 * certificateFromFile skips the file checks and works on bytes already in memory.
 */
#include "CertificateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include "Certificate.h"
#include "Errors.h"
#include "FieldCatalogue.h"
#include "FileWrite.h"
#include "LocaleFormats.h"

bool parseFileNumber(const QString& text, double* value) {
    return parseStoredNumber(text, value);
}

QByteArray certificateFileContents(const Certificate& certificate) {
    QString text;
    for (const FieldDef& def : FieldCatalogue::fields()) {
        // An empty number is written as its value, 0.
        const QString value = def.kind == FieldKind::Number
                                  ? formatGeneral(certificate.number(def.name))
                                  : certificate.text(def.name);
        // Each field adds one line ending in CR LF: a number field named "Sum" holding 12.5 gives
        // "Sum:" followed by formatGeneral(12.5) and "\r\n"; other fields use the stored text as
        // it is.
        text += def.name + QLatin1Char(':') + value + QLatin1String("\r\n");
    }
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

void SaveQuendral(const QString& path, const Certificate& certificate) {
    QString target = path.trimmed();
    // A path that is empty or only blanks after trimming falls back to a fixed default file name.
    if (target.isEmpty()) target = QStringLiteral("Новый файл");
    writeWholeFile(target, certificateFileContents(certificate),
                   QStringLiteral("Не удалось сохранить файл \"%1\":\n%2"));
}

namespace {

// Calls fn with every line of the text: CR LF, LF and a lone CR all end a line.
template <typename F>
void forEachLine(const QString& text, F fn) {
    // Example "a\r\nb\rc": "a" ends at the CR, and the LF after it is skipped; "b" ends at the
    // lone CR; "c" runs to the end of the text. A trailing line break gives no empty last line,
    // but "a\n\nb" gives an empty middle line. A false return from fn stops the walk.
    int start = 0;
    const int n = text.size();
    while (start < n) {
        int end = start;
        while (end < n && text.at(end) != QLatin1Char('\n') && text.at(end) != QLatin1Char('\r'))
            ++end;
        if (!fn(QStringView(text).mid(start, end - start))) return;
        if (end < n && text.at(end) == QLatin1Char('\r') && end + 1 < n &&
            text.at(end + 1) == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
}

}  // namespace

QString decodeCertificateText(const QByteArray& contents) {
    // The three-byte UTF-8 byte order mark is dropped before decoding.
    if (contents.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        return utf8.decode(QByteArrayView(contents).sliced(3));
    }
    // Text made only of ASCII bytes skips the UTF-8 attempt, because Windows-1251 decodes those
    // bytes the same way.
    bool ascii = true;
    for (const char c : contents)
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (!ascii) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(contents);
        // Valid UTF-8 is kept only if at least one character falls in the Unicode Cyrillic block
        // U+0400–U+04FF; valid UTF-8 without Cyrillic falls back to Windows-1251.
        if (!utf8.hasError())
            for (const QChar c : text)
                if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF) return text;
    }
    QStringDecoder decoder("windows-1251");
    return decoder.decode(contents);
}

bool hasCertificateLine(const QString& text) {
    bool found = false;
    forEachLine(text, [&](QStringView line) {
        const auto colon = line.indexOf(QLatin1Char(':'));
        // colon > 0 rejects lines with no colon and lines that begin with one. Returning false
        // after the first match stops forEachLine early.
        if (colon > 0 && FieldCatalogue::find(line.left(colon).toString())) found = true;
        return !found;
    });
    return found;
}

Certificate certificateFromText(const QString& text) {
    Certificate certificate;
    forEachLine(text, [&](QStringView line) {
        const auto colon = line.indexOf(QLatin1Char(':'));
        // The value is everything after the first colon, further colons included: "Time:10:30"
        // sets "Time" to "10:30".
        if (colon > 0)
            certificate.setStored(line.left(colon).toString(), line.mid(colon + 1).toString());
        return true;
    });
    return certificate;
}

Certificate certificateFromFile(const QByteArray& contents) {
    return certificateFromText(decodeCertificateText(contents));
}

QString readCertificateFile(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    // The checks run in order: missing path, folder, open failure, read error, then content. Each
    // one raises its own message with the path in native separators.
    if (!info.exists())
        raiseError(QStringLiteral("Не удалось открыть файл \"%1\": файл не найден.").arg(shown));
    if (info.isDir())
        raiseError(
            QStringLiteral("Не удалось открыть файл \"%1\": это папка, а не файл.").arg(shown));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        raiseError(
            QStringLiteral("Не удалось открыть файл \"%1\": нет доступа к файлу.").arg(shown));
    const QByteArray contents = file.readAll();
    if (file.error() != QFileDevice::NoError)
        raiseError(
            QStringLiteral("Ошибка чтения файла \"%1\":\n%2").arg(shown, file.errorString()));
    const QString text = decodeCertificateText(contents);
    // A file that decodes but has no line naming a catalogue field is refused, so it is never
    // applied as an empty certificate.
    if (!hasCertificateLine(text))
        raiseError(QStringLiteral("Файл \"%1\" не является файлом листка нетрудоспособности: в "
                                  "нем нет ни одной строки с полем ЛН. Файл не прочитан.")
                       .arg(shown));
    return text;
}

Certificate LoadQuendral(const QString& path) {
    return certificateFromText(readCertificateFile(path));
}
