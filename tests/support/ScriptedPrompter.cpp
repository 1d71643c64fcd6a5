/*
 * Implements the scripted prompter. The constructor passes it to setPrompter, and the destructor
 * passes null. Each request is recorded first, then answered from the front of its queue, or by a
 * fixed fallback when that queue is empty. Modal windows really run their event loop, and the
 * queued handler is started from a timer.
 */
#include "ScriptedPrompter.h"

#include <QDialog>
#include <QTimer>

ScriptedPrompter::ScriptedPrompter() {
    setPrompter(this);
}

ScriptedPrompter::~ScriptedPrompter() {
    setPrompter(nullptr);
}

QStringList ScriptedPrompter::messageTexts() const {
    QStringList texts;
    for (const MessageRequest& m : messages) texts.append(m.text);
    return texts;
}

MsgButton ScriptedPrompter::message(const MessageRequest& request) {
    messages.append(request);
    if (!messageAnswers.isEmpty()) return messageAnswers.takeFirst();
    if (request.defaultButton != mbNone) return request.defaultButton;
    // Without a default button, the first of Ok, Yes, No and Cancel found in the mask is used, so
    // Yes|No gives Yes. A mask with none of these gives Ok.
    for (MsgButton b : {mbOk, mbYes, mbNo, mbCancel})
        if (request.buttons & b) return b;
    return mbOk;
}

QString ScriptedPrompter::fileDialog(const FileDialogRequest& request) {
    fileDialogs.append(request);
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString ScriptedPrompter::folderDialog(const QString& caption, const QString&) {
    folderDialogs.append(caption);
    return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
}

bool ScriptedPrompter::printerDialog(QPrinter& printer) {
    ++printerDialogs;
    // With no function set, the dialog counts as confirmed.
    return printerAnswer ? printerAnswer(printer) : true;
}

bool ScriptedPrompter::fontDialog(FontChoice& choice) {
    ++fontDialogs;
    // An empty queue cancels the dialog and leaves choice unchanged.
    if (fontAnswers.isEmpty()) return false;
    choice = fontAnswers.takeFirst();
    return true;
}

int ScriptedPrompter::execModal(QDialog* dialog) {
    modalWindows.append(dialog->objectName());
    // The window is recorded but never executed when no handler is queued.
    if (modalHandlers.isEmpty()) return QDialog::Rejected;
    auto handler = modalHandlers.takeFirst();
    // The handler stands for the user: it acts once the window is shown and no wait holds the
    // user's input back (a window that reads the database as it is shown).
    auto* turn = new QTimer(dialog);
    QObject::connect(turn, &QTimer::timeout, dialog, [dialog, handler, turn] {
        if (inputHeld()) {
            // While input is held back, the check repeats every 10 ms.
            turn->setInterval(10);
            return;
        }
        turn->stop();
        turn->deleteLater();
        handler(dialog);
        // A handler that forgot to close the window must not leave the test waiting.
        if (dialog->isVisible()) dialog->reject();
    });
    // An interval of 0 fires only once exec() has started its event loop.
    turn->start(0);
    return dialog->exec();
}

QObject* ScriptedPrompter::progressWindow(const QString& caption, const QString& text,
                                          std::function<void()> onCancel) {
    progressWindows.append(caption + QStringLiteral(": ") + text);
    auto* window = new QObject;
    // Each window consumes one answer whether it is true or false. The cancel call is tied to the
    // returned object, so destroying it before the event loop runs drops the cancel.
    if (!progressCancelAnswers.isEmpty() && progressCancelAnswers.takeFirst())
        QTimer::singleShot(0, window, [onCancel = std::move(onCancel)] {
            if (onCancel) onCancel();
        });
    return window;
}
