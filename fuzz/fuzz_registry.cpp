// The settings store file as a hand-edited or damaged file: the matching list and the query
// templates loaded from it.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "FuzzMain.h"
#include "MatchingList.h"
#include "QueryTemplates.h"
#include "Registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quendralFuzzSetUp(false);
    // The input becomes the whole store file at its usual path; the folder is made first in case
    // it does not exist yet.
    const QString path = RegistryIni::storePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        // The inner scope closes the file before the loaders read it.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    loadMatchingList();
    for (int i = 0; i < 14; ++i) {
        QStringList lines;
        loadTemplate(i, &lines);
    }
    RegistryIni reg;
    (void)reg.unreadValues();
    // Each value of these sections is read as all four types, so every conversion meets every
    // damaged value.
    for (const QString& section : {QStringLiteral("PrinterSettings"),
                                   QStringLiteral("MedOrgSettings"), QStringLiteral("DB\\Config")})
        for (const QString& name : reg.readValueNames(section)) {
            reg.readString(section, name, {});
            reg.readInteger(section, name, 0);
            reg.readFloat(section, name, 0);
            reg.readBool(section, name, false);
        }
    return 0;
}
