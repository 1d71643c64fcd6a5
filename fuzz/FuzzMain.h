#pragma once

#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

// Shared set-up of the fuzz targets: the offscreen platform, Russian formats, a private
// settings store, Qt's diagnostics silenced.
inline void quendralFuzzSetUp(bool gui) {
    static QTemporaryDir* config = nullptr;
    if (config) return;
    config = new QTemporaryDir;
    qputenv("XDG_CONFIG_HOME", config->path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
        if (type == QtFatalMsg) std::abort();
    });
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    if (gui) {
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
}
