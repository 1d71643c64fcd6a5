// Saves one of two versions again and again until it is killed: a certificate over the same
// file ("certificate PATH"), or the settings window's values over the settings store of
// XDG_CONFIG_HOME ("settings").

#include <QApplication>
#include <QLocale>
#include <cstdio>

#include "Certificate.h"
#include "CertificateFile.h"
#include "PrintSettings.h"

// The settings window's values of version v: every value differs between the two.
SettingsWindowValues settingsVersion(int v) {
    SettingsWindowValues s;
    s.PrintArea_LeftMargin = 1 + v;
    s.PrintArea_TopMargin = 3 + v;
    s.TestBoxHeight = 280 + v;
    s.TestBoxWidth = 200 + v;
    s.CellWidth = 4 + v;
    s.CellHeight = 5 + v;
    s.PrintGrid = v;
    s.NoMarksPrint = v;
    s.MedOrgName = v ? QStringLiteral("ГБУЗ БОЛЬНИЦА") : QStringLiteral("ГБУЗ ПОЛИКЛИНИКА");
    s.CardPrefix = v ? QStringLiteral("Б") : QStringLiteral("А");
    s.SaveType = v;
    s.FillType = 2 - v;
    return s;
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    if (argc >= 2 && qstrcmp(argv[1], "settings") == 0) {
        SaveSettings(settingsVersion(0));
        std::puts("ready");
        std::fflush(stdout);
        for (unsigned i = 1;; ++i) SaveSettings(settingsVersion(int(i % 2)));
    }
    if (argc < 3) return 2;
    const QString path = QString::fromLocal8Bit(argv[2]);
    Certificate forms[2];
    forms[0].setText(QStringLiteral("edPatientSurName"), QString(30000, QChar(0x0410)));
    forms[1].setText(QStringLiteral("edPatientSurName"), QString(60000, QChar(0x0411)));
    forms[1].setText(QStringLiteral("edCarePatient_1_Name"), QString(60000, QChar('X')));
    SaveQuendral(path, forms[0]);
    std::puts("ready");
    std::fflush(stdout);
    for (unsigned i = 1;; ++i) SaveQuendral(path, forms[i % 2]);
}
