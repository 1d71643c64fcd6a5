// Starts as the program does, shows the main window, paints it once and ends: the process that
// bench_startup times. Built twice: with QUENDRAL_BARE_WINDOW a bare Qt window of the same size
// takes the place of the program's windows (and only Qt Widgets is linked).

#include <QApplication>
#include <QWidget>
#include <QWindow>

#ifndef QUENDRAL_BARE_WINDOW
#include "MainForm.h"
#include "StartUp.h"
#endif

int main(int argc, char** argv) {
    QApplication app(argc, argv);
#ifdef QUENDRAL_BARE_WINDOW
    QWidget window;
    window.resize(733, 550);
    QWidget* shown = &window;
#else
    // As the program's main starts.
    QApplication::setApplicationName(QStringLiteral("Quendral"));
    setApplicationIcon();
    installRussianTranslation();
    createApplicationWindows();
    QWidget* shown = appWindows().main;
#endif
    shown->show();
    while (!shown->windowHandle() || !shown->windowHandle()->isExposed())
        QApplication::processEvents();
    shown->repaint();
    QApplication::processEvents();
    // Shown: the start-up is over (the windows are left to the end of the process).
    return 0;
}
