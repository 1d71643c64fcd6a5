/*
 * When the environment variable QUENDRAL_SCREEN_MAP names a file, a timer rewrites that file every
 * 100 ms with a text map of the visible windows. The map has a line per window title, then a line
 * per control with its name, class, global position, size and shown text. Controls listed are the
 * named ones, plus unnamed buttons, labels and lists under the name "-". Each visible tab of a tab
 * bar also gets its own line. The file is written only when the map differs from the last one
 * written.
 */
#include "ScreenMap.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>
#include <QTabBar>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace {

// The text a control shows, on one line (a backslash before n for a line break).
QByteArray shownText(const QWidget* w) {
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) text = edit->text();
    if (auto* box = qobject_cast<const QComboBox*>(w)) text = box->currentText();
    // A list shows its highlighted entry.
    if (auto* list = qobject_cast<const QAbstractItemView*>(w))
        text = list->currentIndex().data().toString();
    // Backslashes are doubled before line breaks become a backslash and n, so a backslash already
    // in the text cannot be read as a line break.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\\n"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text.toUtf8();
}

QByteArray describeScreen() {
    QByteArray out;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        out += "window " + window->windowTitle().toUtf8() + '\n';
        const QList<QWidget*> children = window->findChildren<QWidget*>();
        for (QWidget* w : children) {
            // findChildren also returns widgets of child windows such as dialogs; these are
            // skipped here and listed under their own window.
            if (w->window() != window || !w->isVisible()) continue;
            // Named controls, and the unnamed buttons, labels and lists of the standard dialogs and
            // drop-downs.
            QString name = w->objectName();
            if (name.isEmpty() && (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) ||
                                   qobject_cast<QAbstractItemView*>(w)))
                name = QStringLiteral("-");
            if (name.isEmpty()) continue;
            const QPoint at = w->mapToGlobal(QPoint(0, 0));
            // The tabs of a tab bar, each by its caption.
            if (auto* bar = qobject_cast<QTabBar*>(w))
                for (int i = 0; i < bar->count(); ++i) {
                    if (!bar->isTabVisible(i)) continue;
                    const QRect r = bar->tabRect(i).translated(at);
                    out += "tab QTabBarTab " + QByteArray::number(r.x()) + ' ' +
                           QByteArray::number(r.y()) + ' ' + QByteArray::number(r.width()) + ' ' +
                           QByteArray::number(r.height()) + ' ' + bar->tabText(i).toUtf8() + '\n';
                }
            out += name.toUtf8() + ' ' + w->metaObject()->className() + ' ' +
                   QByteArray::number(at.x()) + ' ' + QByteArray::number(at.y()) + ' ' +
                   QByteArray::number(w->width()) + ' ' + QByteArray::number(w->height()) + ' ' +
                   shownText(w) + '\n';
        }
    }
    return out;
}

}  // namespace

void startScreenMap() {
    const QString path = qEnvironmentVariable("QUENDRAL_SCREEN_MAP");
    if (path.isEmpty()) return;
    auto* timer = new QTimer(qApp);
    // The last written map lives between timer ticks through this shared pointer held by the
    // lambda.
    auto last = std::make_shared<QByteArray>();
    QObject::connect(timer, &QTimer::timeout, qApp, [path, last] {
        const QByteArray now = describeScreen();
        if (now == *last) return;
        // QSaveFile replaces the target only on commit, so a reader never sees a half-written map.
        // last changes only after a successful commit, so a failed write is tried again on the
        // next tick.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(now);
        if (file.commit()) *last = now;
    });
    timer->start(100);
}
