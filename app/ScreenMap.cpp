#include "ScreenMap.h"

#include <QApplication>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace {

QByteArray describeScreen() {
    QByteArray out;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        out += "window " + window->windowTitle().toUtf8() + '\n';
        const QList<QWidget*> children = window->findChildren<QWidget*>();
        for (QWidget* w : children) {
            if (w->objectName().isEmpty() || !w->isVisibleTo(window) || !w->isVisible() ||
                w->objectName().startsWith(QLatin1String("qt_")))
                continue;
            const QPoint at = w->mapToGlobal(QPoint(0, 0));
            out += w->objectName().toUtf8() + ' ' + w->metaObject()->className() + ' ' +
                   QByteArray::number(at.x()) + ' ' + QByteArray::number(at.y()) + ' ' +
                   QByteArray::number(w->width()) + ' ' + QByteArray::number(w->height()) + '\n';
        }
    }
    return out;
}

}  // namespace

void startScreenMap() {
    const QString path = qEnvironmentVariable("QUENDRAL_SCREEN_MAP");
    if (path.isEmpty()) return;
    auto* timer = new QTimer(qApp);
    auto last = std::make_shared<QByteArray>();
    QObject::connect(timer, &QTimer::timeout, qApp, [path, last] {
        const QByteArray now = describeScreen();
        if (now == *last) return;
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(now);
        if (file.commit()) *last = now;
    });
    timer->start(100);
}
