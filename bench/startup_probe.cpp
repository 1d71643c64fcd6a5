// Starts as the program does, shows the main window, paints it once and ends: the process that
// bench_startup times. Built twice: with QUENDRAL_BARE_WINDOW a bare Qt window of the same size
// takes the place of the program's windows (and only Qt Widgets is linked).

#include <QApplication>
#include <QEvent>
#include <QWidget>

#ifndef QUENDRAL_BARE_WINDOW
#include "MainForm.h"
#include "StartUp.h"
#endif

namespace {

// Sees the window's first paint event; the paint is put on the screen in the same turn.
struct FirstPaint : QObject {
    bool seen = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) seen = true;
        return false;
    }
};

}  // namespace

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
    // The window is painted once, when the window system first exposes it: the start-up ends
    // there (a second, forced paint would time painting, not starting).
    FirstPaint painted;
    shown->installEventFilter(&painted);
    shown->show();
    while (!painted.seen) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Shown: the start-up is over (the windows are left to the end of the process).
    return 0;
}
