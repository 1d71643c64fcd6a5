#pragma once

#include <QList>
#include <QPrinter>
#include <QStringList>
#include <functional>

#include "Prompts.h"

// Test double of the prompt interface: records every request with its exact texts and answers
// from queues the test fills. Nothing is ever shown and nothing waits.
class ScriptedPrompter : public Prompter {
public:
    ScriptedPrompter();            // installs itself
    ~ScriptedPrompter() override;  // restores the real prompter

    // Recorded requests.
    QList<MessageRequest> messages;
    QList<FileDialogRequest> fileDialogs;
    QStringList folderDialogs;
    int printerDialogs = 0;
    int fontDialogs = 0;
    QStringList modalWindows;  // object names of windows shown modally

    // Answers, taken in order. An empty queue answers a message with its default button (or the
    // first of its buttons), a file or folder dialog with cancel, a printer dialog with
    // printerAnswer, a font dialog with cancel, a modal window with reject.
    QList<MsgButton> messageAnswers;
    QStringList fileAnswers;
    QStringList folderAnswers;
    // Printer dialog: returns whether the dialog was confirmed; may set up the printer (for
    // example a PDF output file). Default: confirm without changes.
    std::function<bool(QPrinter&)> printerAnswer;
    QList<FontChoice> fontAnswers;
    // Modal windows: each handler runs while the window is open (its event loop running) and
    // must close it (accept, reject or done); its result is the result of the call.
    QList<std::function<void(QDialog*)>> modalHandlers;
    // Progress windows: "caption: text" of each one shown, in order. Each answer, taken in order
    // when the window is shown, says whether the person presses "Отмена" in it (as soon as the
    // event loop runs); an empty queue never presses it.
    QStringList progressWindows;
    QList<bool> progressCancelAnswers;

    // Texts of all recorded messages, in order.
    QStringList messageTexts() const;

    MsgButton message(const MessageRequest& request) override;
    QString fileDialog(const FileDialogRequest& request) override;
    QString folderDialog(const QString& caption, const QString& start) override;
    bool printerDialog(QPrinter& printer) override;
    bool fontDialog(FontChoice& choice) override;
    int execModal(QDialog* dialog) override;
    QObject* progressWindow(const QString& caption, const QString& text,
                            std::function<void()> onCancel) override;
};
