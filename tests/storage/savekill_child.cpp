// Saves one of two certificates over the same file again and again until it is killed.

#include <QCoreApplication>
#include <QLocale>
#include <cstdio>

#include "CertificateFile.h"
#include "MemoryForm.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    if (argc < 2) return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    MemoryForm forms[2];
    forms[0].setFieldText(QStringLiteral("edPatientSurName"), QString(30000, QChar(0x0410)));
    forms[1].setFieldText(QStringLiteral("edPatientSurName"), QString(60000, QChar(0x0411)));
    forms[1].setFieldText(QStringLiteral("edCarePatient_1_Name"), QString(60000, QChar('X')));
    SaveQuendral(path, forms[0]);
    std::puts("ready");
    std::fflush(stdout);
    for (unsigned i = 1;; ++i) SaveQuendral(path, forms[i % 2]);
}
