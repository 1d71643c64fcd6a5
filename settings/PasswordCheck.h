#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Prompt that asks for the settings password. Showing it clears the entry and puts the focus
// there; Enter closes it with OK, Escape with Cancel.
class TfrmPasswordCheck : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPasswordCheck(QWidget* parent = nullptr);
    ~TfrmPasswordCheck() override;

    // The prompt of the program (the one created last), nullptr when there is none.
    static TfrmPasswordCheck* instance();

    // The password as entered, character for character.
    const QString& enteredPassword() const { return enteredPassword_; }

    QLabel* lbPrompt = nullptr;
    QLineEdit* edPassword = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void edPasswordChange();
    void edPasswordKeyUp(int key);

    QString enteredPassword_;
};

// Shows the password prompt modally; true when the user confirmed it with exactly the expected
// text (letter case counts). A wrong entry is reported as "Указан неправильный пароль!"; a
// cancelled prompt says nothing.
bool ConfirmPassword(const QString& expected);

// The stored settings password (SettingsLock of MedOrgSettings); empty: none.
QString readSettingsLock();
void writeSettingsLock(const QString& password);
