/*
 * Implements the real prompter on Qt's dialogs, each parented on the window that is active at the
 * time. message turns the program's button bits into QMessageBox standard buttons and back, and
 * picks the Escape button and the answer for a box closed without a button. The progress window is
 * built on the heap and given to the caller, whose delete closes it.
 */
#include "Prompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>

namespace {

// Can be nullptr when no window of the program is active; the dialog then has no parent.
QWidget* activeParent() {
    return QApplication::activeWindow();
}

// Only the single bits map; mbNone or a combination gives NoButton.
QMessageBox::StandardButton toStandard(MsgButton b) {
    switch (b) {
        case mbOk:
            return QMessageBox::Ok;
        case mbCancel:
            return QMessageBox::Cancel;
        case mbYes:
            return QMessageBox::Yes;
        case mbNo:
            return QMessageBox::No;
        default:
            return QMessageBox::NoButton;
    }
}

}  // namespace

Prompter& realPrompter() {
    static QtPrompter real;
    return real;
}

MsgButton QtPrompter::message(const MessageRequest& request) {
    QMessageBox box(activeParent());
    box.setWindowTitle(request.caption);
    // Texts of the program break lines with CR LF.
    QString text = request.text;
    // CR LF is replaced first, so "a\r\nb" becomes one line break and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(text);
    switch (request.icon) {
        case MsgIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MsgIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MsgIcon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case MsgIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case MsgIcon::None:
            break;
    }
    QMessageBox::StandardButtons buttons;
    for (MsgButton b : {mbYes, mbNo, mbOk, mbCancel})
        if (request.buttons & b) buttons |= toStandard(b);
    // When no known bit is set, the box still gets OK, so that it can be closed.
    if (!buttons) buttons = QMessageBox::Ok;
    box.setStandardButtons(buttons);
    if (request.defaultButton != mbNone) box.setDefaultButton(toStandard(request.defaultButton));
    // Escape answers Cancel when offered, otherwise No.
    if (request.buttons & mbCancel)
        box.setEscapeButton(QMessageBox::Cancel);
    else if (request.buttons & mbNo)
        box.setEscapeButton(QMessageBox::No);
    const int result = box.exec();
    switch (result) {
        case QMessageBox::Ok:
            return mbOk;
        case QMessageBox::Yes:
            return mbYes;
        case QMessageBox::No:
            return mbNo;
        case QMessageBox::Cancel:
            return mbCancel;
        default:
            // A box closed without a standard button answers Cancel, then No, then OK, by what was
            // offered: Yes|No closed this way gives mbNo.
            return (request.buttons & mbCancel) ? mbCancel : (request.buttons & mbNo) ? mbNo : mbOk;
    }
}

QString QtPrompter::fileDialog(const FileDialogRequest& request) {
    QFileDialog dialog(activeParent(), request.caption, request.directory, request.filter);
    dialog.setAcceptMode(request.mode == FileDialogRequest::Save ? QFileDialog::AcceptSave
                                                                 : QFileDialog::AcceptOpen);
    // An Open dialog accepts only a file that exists; Save accepts any name.
    dialog.setFileMode(request.mode == FileDialogRequest::Save ? QFileDialog::AnyFile
                                                               : QFileDialog::ExistingFile);
    if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    // Qt's option is the negation of confirmOverwrite.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    // Cancelling gives the empty string that the Prompter contract promises.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}

QString QtPrompter::folderDialog(const QString& caption, const QString& start) {
    return QFileDialog::getExistingDirectory(activeParent(), caption, start);
}

bool QtPrompter::printerDialog(QPrinter& printer) {
    QPrintDialog dialog(&printer, activeParent());
    return dialog.exec() == QDialog::Accepted;
}

bool QtPrompter::fontDialog(FontChoice& choice) {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, choice.font, activeParent());
    if (!ok) return false;
    choice.font = font;
    // Qt's font dialog has no colour; the colour is chosen right after it.
    const QColor color = QColorDialog::getColor(choice.color, activeParent());
    if (color.isValid()) choice.color = color;
    return true;
}

int QtPrompter::execModal(QDialog* dialog) {
    return dialog->exec();
}

QObject* QtPrompter::progressWindow(const QString& caption, const QString& text,
                                    std::function<void()> onCancel) {
    // Widgets need a QApplication; under a plain QCoreApplication there is no window to show.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    auto* progress =
        new QProgressDialog(text, QStringLiteral("Отмена"), 0, 0, QApplication::activeWindow());
    progress->setWindowTitle(caption);
    progress->setWindowModality(Qt::ApplicationModal);
    // Shows at once instead of after Qt's delay; with auto-close and auto-reset off, the window
    // stays until the caller deletes it.
    progress->setMinimumDuration(0);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    // With the dialog as context, the connection ends when the window is deleted, so onCancel,
    // which the lambda owns, is not called afterwards.
    QObject::connect(progress, &QProgressDialog::canceled, progress,
                     [onCancel = std::move(onCancel)] {
                         if (onCancel) onCancel();
                     });
    progress->show();
    return progress;
}
