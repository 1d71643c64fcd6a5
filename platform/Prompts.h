#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

class QDialog;
class QObject;
class QPrinter;
class QWidget;

// Every message box, question and dialog of the program goes through one Prompter. The real one
// shows Qt's dialogs; tests install a scripted one that records the requests and gives the
// answers the test chose, so that no test ever waits on a modal window.

enum class MsgIcon { None, Information, Warning, Error, Question };

enum MsgButton : int {
    mbNone = 0,
    mbOk = 0x1,
    mbCancel = 0x2,
    mbYes = 0x4,
    mbNo = 0x8,
};
using MsgButtons = int;

struct MessageRequest {
    QString caption;
    QString text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = mbOk;
    MsgButton defaultButton = mbNone;  // mbNone: the first button
};

struct FileDialogRequest {
    enum Mode { Open, Save };
    Mode mode = Open;
    QString caption;
    QString directory;      // folder the dialog opens in
    QString fileName;       // proposed file name (save dialog)
    QString filter;         // Qt filter list, entries separated by ";;"
    QString defaultSuffix;  // added when the user types a name without extension
    bool confirmOverwrite = true;
};

// The print font as the settings hold it: face, size, style bits and colour.
struct FontChoice {
    QFont font;
    QColor color;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // A message box; returns the button pressed (mbCancel or mbNo when closed otherwise).
    virtual MsgButton message(const MessageRequest& request) = 0;
    // A file dialog; returns the chosen path or an empty string when cancelled.
    virtual QString fileDialog(const FileDialogRequest& request) = 0;
    // A folder dialog; returns the chosen folder or an empty string.
    virtual QString folderDialog(const QString& caption, const QString& start) = 0;
    // The printer set-up dialog on the given printer; true when confirmed.
    virtual bool printerDialog(QPrinter& printer) = 0;
    // The font dialog; true when confirmed, the choice written back.
    virtual bool fontDialog(FontChoice& choice) = 0;
    // Shows a window of the program modally; returns its result code.
    virtual int execModal(QDialog* dialog) = 0;
    // The progress window of showProgressWindow(); nullptr where none is shown (the default).
    virtual QObject* progressWindow(const QString& caption, const QString& text,
                                    std::function<void()> onCancel);
};

// The prompter in effect (the real one unless a test installed another).
Prompter& prompter();
// The real prompter of the program: Qt's dialogs (QtPrompter.cpp) in a program with windows;
// a program without windows defines its own.
Prompter& realPrompter();
// Installs a prompter (not owned); nullptr restores the real one.
void setPrompter(Prompter* p);

// Shortcut for prompter().message(...).
MsgButton showMessage(const QString& caption, const QString& text, MsgIcon icon,
                      MsgButtons buttons = mbOk, MsgButton defaultButton = mbNone);

// A small application-modal window saying that an operation is under way, with "Отмена", which
// calls onCancel. Deleting the returned object closes the window. nullptr where the program
// shows no windows (no QApplication). Used by waits that run an event loop of their own.
// Goes through the prompter in effect.
QObject* showProgressWindow(const QString& caption, const QString& text,
                            std::function<void()> onCancel);

// While a wait runs its own event loop and holds the user's input back (see
// showProgressWindow), inputHeld() is true; what stands for the user (a scripted prompter)
// acts only once it is false again.
class InputHold {
public:
    InputHold();
    ~InputHold();
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;
};
bool inputHeld();

// The real prompter, on Qt's own dialogs.
class QtPrompter : public Prompter {
public:
    MsgButton message(const MessageRequest& request) override;
    QString fileDialog(const FileDialogRequest& request) override;
    QString folderDialog(const QString& caption, const QString& start) override;
    bool printerDialog(QPrinter& printer) override;
    bool fontDialog(FontChoice& choice) override;
    int execModal(QDialog* dialog) override;
    QObject* progressWindow(const QString& caption, const QString& text,
                            std::function<void()> onCancel) override;
};
