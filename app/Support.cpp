#include "Support.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include "AppInfo.h"
#include "Icons.h"
#include "RtfReader.h"

TfrmSupport::TfrmSupport(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSupport"));
    setWindowTitle(QStringLiteral("Поддержка"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    setWindowIcon(icons::support());
    noteWindowCreated(QStringLiteral("TfrmSupport"));

    reSupport = new QTextBrowser(this);
    reSupport->setObjectName(QStringLiteral("reSupport"));
    reSupport->setReadOnly(true);
    reSupport->setOpenLinks(false);

    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(reSupport, 1);
    layout->addLayout(buttons);

    resize(560, 420);
}

QString TfrmSupport::missingFileText() {
    return QStringLiteral("Не найден файл для отображения данных службы поддержки");
}

QString TfrmSupport::supportFilePath() const {
    if (!supportFilePath_.isEmpty()) return supportFilePath_;
    return programDataFile(QStringLiteral("Support.rtf"));
}

void TfrmSupport::setSupportFilePath(const QString& path) {
    supportFilePath_ = path;
}

bool TfrmSupport::reload() {
    // A fresh document each time, so that nothing of the previous one (formatting, scroll
    // position) is left.
    auto* doc = new QTextDocument(reSupport);
    const bool loaded = loadRtfFile(supportFilePath(), doc);
    if (!loaded) doc->setPlainText(missingFileText());
    // The view deletes only the document it made itself; one made here goes after the change.
    QTextDocument* previous = reSupport->document();
    const bool madeHere = previous && previous->parent() == reSupport;
    reSupport->setDocument(doc);
    if (madeHere) delete previous;
    return loaded;
}

void TfrmSupport::showEvent(QShowEvent* event) {
    // Shown by the program (not restored by the window manager): read the file anew.
    if (!event->spontaneous()) reload();
    QDialog::showEvent(event);
}
