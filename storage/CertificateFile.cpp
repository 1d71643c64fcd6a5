#include "CertificateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include "CertificateForm.h"
#include "Errors.h"
#include "FieldCatalogue.h"
#include "LocaleFormats.h"

namespace {

QString fieldValue(const CertificateForm& form, const FieldDef& def) {
    if (def.kind == FieldKind::Number) return formatGeneral(form.fieldNumber(def.name));
    return form.fieldText(def.name);
}

void applyLine(CertificateForm& form, const QString& line) {
    const int colon = line.indexOf(QLatin1Char(':'));
    if (colon <= 0) return;
    const FieldDef* def = FieldCatalogue::find(line.left(colon));
    if (!def) return;
    const QString value = line.mid(colon + 1);
    switch (def->kind) {
        case FieldKind::Number: {
            double v = 0;
            if (parseFileNumber(value, &v)) form.setFieldNumber(def->name, v);
            break;
        }
        case FieldKind::Text:
        case FieldKind::Digits:
            form.setFieldText(def->name, value);
            break;
        case FieldKind::Date: {
            // A value that is no date leaves the field without a date.
            int day = 0;
            form.setFieldDate(def->name, parseShortDate(value, &day) ? day : 0);
            break;
        }
        case FieldKind::CodeList:
        case FieldKind::EditableList:
            setListFieldFromStored(form, def->name, def->kind == FieldKind::CodeList, value);
            break;
    }
}

}  // namespace

bool parseFileNumber(const QString& text, double* value) {
    if (parseNumber(text, value)) return true;
    const QChar system = LocaleFormats::decimalSeparator();
    const QChar other = system == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    if (!text.contains(other)) return false;
    QString swapped = text;
    swapped.replace(other, system);
    return parseNumber(swapped, value);
}

QByteArray certificateFileContents(const CertificateForm& form) {
    QString text;
    for (const FieldDef& def : FieldCatalogue::fields())
        text += def.name + QLatin1Char(':') + fieldValue(form, def) + QLatin1String("\r\n");
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

void SaveQuendral(const QString& path, const CertificateForm& form) {
    QString target = path.trimmed();
    if (target.isEmpty()) target = QStringLiteral("Новый файл");
    const QByteArray contents = certificateFileContents(form);
    QSaveFile file(target);
    auto fail = [&](const QString& reason) {
        file.cancelWriting();
        raiseError(QStringLiteral("Не удалось сохранить файл \"%1\":\n%2")
                       .arg(QDir::toNativeSeparators(target), reason));
    };
    if (!file.open(QIODevice::WriteOnly)) fail(file.errorString());
    if (file.write(contents) != contents.size()) fail(file.errorString());
    if (!file.commit()) fail(file.errorString());
}

void applyCertificateText(const QByteArray& contents, CertificateForm& form) {
    QStringDecoder decoder("windows-1251");
    const QString text = decoder.decode(contents);
    // CR LF, LF and a lone CR all end a line.
    int start = 0;
    const int n = text.size();
    while (start < n) {
        int end = start;
        while (end < n && text.at(end) != QLatin1Char('\n') && text.at(end) != QLatin1Char('\r'))
            ++end;
        applyLine(form, text.mid(start, end - start));
        if (end < n && text.at(end) == QLatin1Char('\r') && end + 1 < n &&
            text.at(end + 1) == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    form.applyLoadedCertificateRules();
}

void LoadQuendral(const QString& path, CertificateForm& form) {
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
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
        raiseError(QStringLiteral("Ошибка чтения файла \"%1\":\n%2")
                       .arg(QDir::toNativeSeparators(path), file.errorString()));
    applyCertificateText(contents, form);
}
