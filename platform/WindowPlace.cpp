/*
 * Shrinks a window to fit the available area of its screen, frame included, without going below
 * its minimum size. It then moves the window so that its frame lies inside that area.
 */
#include "WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void keepOnScreen(QWidget* window) {
    // A window not yet placed on any screen is measured against the primary screen. With no screen
    // at all the window is left as it is.
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // Before the first showing the window system has not told the frame yet: leave room for
    // a usual one.
    QSize frame = window->frameGeometry().size() - window->geometry().size();
    if (frame.isEmpty()) frame = QSize(16, 40);
    const QSize room = area.size() - frame;
    // The minimum size wins over the available room, so a window that cannot fit keeps its minimum
    // size.
    const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (size != window->size()) window->resize(size);
    QPoint place = window->pos();
    // qMax keeps the window at the left edge when it is wider than the area. For example, with an
    // area from 0 to 1919, a width of 1000, a frame width of 16 and x of 1500, the bound is 903,
    // so x becomes 903.
    place.setX(qBound(area.left(), place.x(),
                      qMax(area.left(), area.right() - size.width() - frame.width())));
    place.setY(qBound(area.top(), place.y(),
                      qMax(area.top(), area.bottom() - size.height() - frame.height())));
    if (place != window->pos()) window->move(place);
}
