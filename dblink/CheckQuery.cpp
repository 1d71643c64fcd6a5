/*
 * Provides the window that shows a query template after it has been turned into SQL, and registers
 * the running instance in a file-level pointer that frmCheckQuery() returns. The text box and the
 * Close button are created only in buildControls. showQuery fills the box and runs the window
 * modally.
 */
#include "CheckQuery.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "AppInfo.h"
#include "Prompts.h"

namespace {
TfrmCheckQuery* g_checkQuery = nullptr;
}

TfrmCheckQuery* frmCheckQuery() {
    return g_checkQuery;
}

TfrmCheckQuery::TfrmCheckQuery(QWidget* parent) : DialogOnDemand(parent) {
    setObjectName(QStringLiteral("frmCheckQuery"));
    setWindowTitle(QStringLiteral("Результат обработки текста запроса"));
    setSizeGripEnabled(true);
    resize(712, 564);
    // The newest instance becomes the one that frmCheckQuery() returns.
    g_checkQuery = this;
    noteWindowCreated(QStringLiteral("TfrmCheckQuery"));
}

void TfrmCheckQuery::buildControls() {
    memCheckQuery = new QPlainTextEdit(this);
    memCheckQuery->setObjectName(QStringLiteral("memCheckQuery"));
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(13);
    memCheckQuery->setFont(font);
    memCheckQuery->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = memCheckQuery->palette();
    palette.setColor(QPalette::Base, QToolTip::palette().color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, QToolTip::palette().color(QPalette::ToolTipText));
    memCheckQuery->setPalette(palette);

    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* main = new QVBoxLayout(this);
    main->addWidget(memCheckQuery, 1);
    main->addLayout(buttons);
}

TfrmCheckQuery::~TfrmCheckQuery() {
    // The pointer is cleared only if it still points here, so destroying an older instance leaves
    // a newer one registered.
    if (g_checkQuery == this) g_checkQuery = nullptr;
}

void TfrmCheckQuery::showQuery(const QString& sql, QWidget* opener) {
    QString text = sql;
    // CRLF line ends become single "\n" before the text goes into the box.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    memCheckQuery->setPlainText(text);
    // The window is centred over the top-level window of the one asking, else over its parent.
    // With neither, its position is left as it was.
    if (QWidget* over = opener ? opener->window() : parentWidget())
        move(over->geometry().center() - rect().center());
    prompter().execModal(this);
}
