#include "ColumnMenu.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

QList<int> menuColumnBreaks(int itemCount, int itemHeightPx, int screenHeightPx) {
    QList<int> breaks;
    int columns = 1;
    for (int i = 1; i < itemCount; ++i) {
        if (itemHeightPx * i / columns >= screenHeightPx) {
            breaks.append(i);
            ++columns;
        }
    }
    return breaks;
}

ColumnMenu::ColumnMenu(QWidget* parent) : QFrame(parent, Qt::Popup) {
    setFrameShape(QFrame::StyledPanel);
    setLayout(new QHBoxLayout);
    layout()->setContentsMargins(2, 2, 2, 2);
    layout()->setSpacing(0);
}

int ColumnMenu::systemMenuItemHeight() {
    QMenu menu;
    QAction* action = menu.addAction(QStringLiteral("Xg"));
    const int h = menu.actionGeometry(action).height();
    return h > 0 ? h : menu.fontMetrics().height() + 4;
}

void ColumnMenu::setItems(const QStringList& items, int screenHeightPx) {
    qDeleteAll(buttons_);
    buttons_.clear();
    while (QLayoutItem* item = layout()->takeAt(0)) delete item;  // the column layouts
    items_ = items;
    columns_.clear();
    const QList<int> breaks =
        menuColumnBreaks(items.size(), systemMenuItemHeight(), screenHeightPx);
    QVBoxLayout* column = nullptr;
    for (int i = 0; i < items.size(); ++i) {
        if (!column || breaks.contains(i)) {
            if (column) column->addStretch();
            column = new QVBoxLayout;
            column->setSpacing(0);
            static_cast<QHBoxLayout*>(layout())->addLayout(column);
            columns_.append(QStringList());
        }
        auto* button = new QPushButton(items.at(i), this);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 12px;"));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const QString text = items.at(i);
        connect(button, &QPushButton::clicked, this, [this, text] {
            hide();
            emit itemChosen(text);
        });
        column->addWidget(button);
        buttons_.append(button);
        columns_.last().append(text);
    }
    if (column) column->addStretch();
}

QPushButton* ColumnMenu::itemButton(const QString& text) const {
    for (QPushButton* b : buttons_)
        if (b->text() == text) return b;
    return nullptr;
}

void ColumnMenu::popup(const QPoint& globalPos) {
    adjustSize();
    move(globalPos);
    show();
}
