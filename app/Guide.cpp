/*
 * Shows the Markdown user guide in a dialog with a text browser and a Close button. The
 * constructor only builds the window. load finds the file through programDataFile and raises a
 * user error when it is missing. It then points the browser at the file, with the file's folder as
 * search path, so pictures linked relative to the guide are found.
 */
#include "Guide.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "AppInfo.h"
#include "Errors.h"

TfrmGuide::TfrmGuide(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmGuide"));
    setWindowTitle(QStringLiteral("Руководство пользователя"));
    text = new QTextBrowser(this);
    text->setObjectName(QStringLiteral("txtGuide"));
    // Links open in the system's browser instead of replacing the guide in this window.
    text->setOpenExternalLinks(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
    resize(760, 640);
}

QString TfrmGuide::guideFile() {
    return programDataFile(QStringLiteral("guide.md"));
}

void TfrmGuide::load() {
    const QString file = guideFile();
    if (!QFileInfo::exists(file))
        raiseError(QStringLiteral("Руководство пользователя не найдено: нет файла \"%1\". "
                                  "Переустановите программу.")
                       .arg(file));
    text->setSearchPaths({QFileInfo(file).absolutePath()});
    text->setSource(QUrl::fromLocalFile(file), QTextDocument::MarkdownResource);
}
