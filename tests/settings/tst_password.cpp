/*
 * Qt Test cases for the lock that guards the settings window, driven through the main window's
 * btnConfig button. Each test queues dialog handlers on a ScriptedPrompter in the order the modal
 * windows are expected to open. Afterwards it checks the recorded window names and message
 * requests. The lock lives under MedOrgSettings/SettingsLock in RegistryIni, and init clears that
 * store before every test, so each case starts unlocked. The helpers answerPrompt and inSettings
 * build the handlers for the password prompt and for the settings window.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "Config.h"
#include "FieldWidgets.h"
#include "MainForm.h"
#include "PasswordCheck.h"
#include "ProgramWindows.h"
#include "Registry.h"
#include "ScriptedPrompter.h"
#include "StartUp.h"
#include "TestMain.h"
#include "Typing.h"

namespace {

TfrmMain* mainWindow() {
    return appWindows().main;
}

QString storedLock() {
    return RegistryIni().readString(QStringLiteral("MedOrgSettings"),
                                    QStringLiteral("SettingsLock"), QStringLiteral("<none>"));
}

// A prompt handler: types the text into the prompt's entry and ends with a key (released).
std::function<void(QDialog*)> answerPrompt(const QString& text, Qt::Key key = Qt::Key_Return) {
    return [text, key](QDialog* d) {
        // A failing QCOMPARE or QVERIFY here leaves only the lambda, but QTest still records the
        // failure against the running test.
        QCOMPARE(d->objectName(), QStringLiteral("frmPasswordCheck"));
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("edPassword"));
        QVERIFY(edit);
        QCOMPARE(edit->text(), QString());  // cleared at every showing
        typeText(edit, text);
        QTest::keyClick(edit, key);
    };
}

// Passing {} gives an empty std::function, so the handler only activates the window and cancels
// it. Activation is done first so that key clicks sent by the handler reach the settings window.
std::function<void(QDialog*)> inSettings(const std::function<void(TfrmConfig*)>& handler) {
    return [handler](QDialog* d) {
        auto* c = qobject_cast<TfrmConfig*>(d);
        QVERIFY(c);
        QApplication::setActiveWindow(c);
        if (handler) handler(c);
        // The handler may already have closed the window. Otherwise Cancel closes it, so no lock
        // change is stored through the settings window's own buttons.
        if (c->isVisible()) c->btnCancel->click();
    };
}

}  // namespace

class TestPassword : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(showProgramAtFirstStart()); }
    void cleanupTestCase() { destroyApplicationWindows(); }
    // Without this reset, a lock stored by an earlier test would make noLockOpensTheSettingsAtOnce
    // see an extra prompt.
    void init() { clearSettingsStore(); }

    void promptWindow() {
        TfrmPasswordCheck* p = appWindows().passwordCheck;
        QCOMPARE(TfrmPasswordCheck::instance(), p);
        QCOMPARE(p->windowTitle(), QStringLiteral("Подтверждение пароля..."));
        QCOMPARE(p->lbPrompt->text(), QStringLiteral("Введите пароль"));
        QCOMPARE(p->edPassword->echoMode(), QLineEdit::Password);
        p->edPassword->setText(QStringLiteral("abc"));
        // One asterisk is shown per typed character, so three letters give "***".
        QCOMPARE(p->edPassword->displayText(), QStringLiteral("***"));
        QCOMPARE(p->edPassword->text(), QStringLiteral("abc"));  // no change of letter case
        QCOMPARE(p->btnOK->text(), QStringLiteral("OK"));
        QCOMPARE(p->btnCancel->text(), QStringLiteral("Отмена"));
    }

    // With the store cleared there is no lock, so the only modal window is frmConfig and no
    // message is raised.
    void noLockOpensTheSettingsAtOnce() {
        ScriptedPrompter prompts;
        mainWindow()->btnConfig->click();
        QCOMPARE(prompts.modalWindows, QStringList{"frmConfig"});
        QVERIFY(prompts.messages.isEmpty());
    }

    // Stored "Пароль7" against typed "пароль7" differs only in case, so the check fails, one error
    // message is raised and frmConfig never opens.
    void lockIsAskedAndComparedLetterForLetter() {
        RegistryIni().writeString("MedOrgSettings", "SettingsLock", "Пароль7");
        ScriptedPrompter prompts;
        // Lower case typed: no change of letter case in the prompt, so it is wrong.
        prompts.modalHandlers << answerPrompt(QStringLiteral("пароль7"));
        mainWindow()->btnConfig->click();
        QCOMPARE(prompts.modalWindows, QStringList{"frmPasswordCheck"});
        QCOMPARE(prompts.messages.size(), 1);
        const MessageRequest& m = prompts.messages.first();
        QCOMPARE(m.caption, QStringLiteral("Ошибка"));
        QCOMPARE(m.text, QStringLiteral("Указан неправильный пароль!"));
        QCOMPARE(m.icon, MsgIcon::Error);
        QCOMPARE(m.buttons, mbOk);

        // modalWindows keeps growing across clicks, so the second opening adds a prompt and
        // frmConfig to the first prompt. A correct entry adds no message, so the count stays at 1.
        prompts.modalHandlers << answerPrompt(QStringLiteral("Пароль7")) << inSettings({});
        mainWindow()->btnConfig->click();
        QCOMPARE(prompts.modalWindows,
                 (QStringList{"frmPasswordCheck", "frmPasswordCheck", "frmConfig"}));
        QCOMPARE(prompts.messages.size(), 1);
    }

    // Escape and Cancel both dismiss the prompt without a message and without opening the
    // settings, even when the entered text matches the lock.
    void cancelAndEscapeAreSilent() {
        RegistryIni().writeString("MedOrgSettings", "SettingsLock", "X");
        ScriptedPrompter prompts;
        prompts.modalHandlers << answerPrompt(QStringLiteral("X"), Qt::Key_Escape);
        mainWindow()->btnConfig->click();
        prompts.modalHandlers << [](QDialog* d) {
            d->findChild<QLineEdit*>()->setText(QStringLiteral("X"));
            d->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        };
        mainWindow()->btnConfig->click();
        QCOMPARE(prompts.modalWindows, (QStringList{"frmPasswordCheck", "frmPasswordCheck"}));
        QVERIFY(prompts.messages.isEmpty());
        // The OK button confirms as Enter does.
        prompts.modalHandlers << [](QDialog* d) {
            d->findChild<QLineEdit*>()->setText(QStringLiteral("X"));
            d->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        } << inSettings({});
        mainWindow()->btnConfig->click();
        QCOMPARE(prompts.modalWindows.last(), QStringLiteral("frmConfig"));
    }

    // The lock written between the two clicks applies to the second click, so the value is read
    // when btnConfig is clicked and not kept from startup.
    void lockIsReadAtEveryOpening() {
        ScriptedPrompter prompts;
        prompts.modalHandlers << inSettings({});
        mainWindow()->btnConfig->click();
        RegistryIni().writeString("MedOrgSettings", "SettingsLock", "NEW");
        prompts.modalHandlers << answerPrompt(QStringLiteral("NEW")) << inSettings({});
        mainWindow()->btnConfig->click();
        QCOMPARE(prompts.modalWindows, (QStringList{"frmConfig", "frmPasswordCheck", "frmConfig"}));
    }

    void settingAPassword() {
        ScriptedPrompter prompts;
        QString pending, shown;
        // The confirmation handler is queued after this one but runs inside it. btnSetPassword
        // opens the prompt while the settings window is still modal, and the next queued handler
        // answers it.
        prompts.modalHandlers << inSettings([&](TfrmConfig* c) {
            QCOMPARE(c->edPassword->text(), QStringLiteral("************"));
            c->edPassword->setFocus();
            c->edPassword->selectAll();
            typeText(c->edPassword, QStringLiteral("tajna"));  // a typed letter: a capital
            // Values are captured here because the dialog is gone once the click on btnConfig
            // returns.
            pending = c->pendingPassword();
            shown = c->edPassword->displayText();
            c->btnSetPassword->click();
            // After a confirmed change, the field shows the twelve-asterisk mask again instead of
            // the new text.
            QCOMPARE(c->edPassword->text(), QStringLiteral("************"));
        });
        prompts.modalHandlers << answerPrompt(QStringLiteral("TAJNA"));
        mainWindow()->btnConfig->click();
        QCOMPARE(pending, QStringLiteral("TAJNA"));
        QCOMPARE(shown, QStringLiteral("*****"));
        QCOMPARE(storedLock(), QStringLiteral("TAJNA"));
        QCOMPARE(prompts.messages.size(), 1);
        const MessageRequest& m = prompts.messages.first();
        QCOMPARE(m.caption, QStringLiteral("Подтверждение смены пароля"));
        QCOMPARE(m.text, QStringLiteral("Пароль успешно установлен!"));
        QCOMPARE(m.icon, MsgIcon::Information);
        QCOMPARE(m.buttons, mbOk);
    }

    // "NEX" does not match the pending "NEW", so the stored lock stays "OLD", an error message is
    // raised and the field keeps the typed text.
    void wrongConfirmationStoresNothing() {
        RegistryIni().writeString("MedOrgSettings", "SettingsLock", "OLD");
        ScriptedPrompter prompts;
        prompts.modalHandlers << answerPrompt(QStringLiteral("OLD"));
        prompts.modalHandlers << inSettings([](TfrmConfig* c) {
            c->edPassword->clear();
            typeText(c->edPassword, QStringLiteral("NEW"));
            c->btnSetPassword->click();
            QCOMPARE(c->edPassword->text(), QStringLiteral("NEW"));
        });
        prompts.modalHandlers << answerPrompt(QStringLiteral("NEX"));
        mainWindow()->btnConfig->click();
        QCOMPARE(storedLock(), QStringLiteral("OLD"));
        QCOMPARE(prompts.messageTexts(), QStringList{"Указан неправильный пароль!"});
        // A cancelled confirmation says nothing and stores nothing.
        prompts.modalHandlers << answerPrompt(QStringLiteral("OLD"));
        prompts.modalHandlers << inSettings([](TfrmConfig* c) { c->btnSetPassword->click(); });
        // Escape on the confirmation adds no message, so the count stays at the single error from
        // the first part.
        prompts.modalHandlers << answerPrompt(QStringLiteral("************"), Qt::Key_Escape);
        mainWindow()->btnConfig->click();
        QCOMPARE(storedLock(), QStringLiteral("OLD"));
        QCOMPARE(prompts.messages.size(), 1);
    }

    // Clicking btnSetPassword on the untouched field and confirming with twelve asterisks stores
    // those twelve asterisks literally as the lock.
    void twelveAsterisksStoredWhenConfirmedAsTheyAre() {
        ScriptedPrompter prompts;
        prompts.modalHandlers << inSettings([](TfrmConfig* c) { c->btnSetPassword->click(); });
        prompts.modalHandlers << answerPrompt(QStringLiteral("************"));
        mainWindow()->btnConfig->click();
        QCOMPARE(storedLock(), QStringLiteral("************"));
    }

    void backspaceAndDeleteEmptyTheWholeField() {
        ScriptedPrompter prompts;
        prompts.modalHandlers << inSettings([](TfrmConfig* c) {
            c->edPassword->setFocus();
            c->edPassword->clear();
            typeText(c->edPassword, QStringLiteral("ABCD"));
            // One Backspace on "ABCD" empties the whole field, not just the last letter, and the
            // pending password with it.
            QTest::keyClick(c->edPassword, Qt::Key_Backspace);
            QCOMPARE(c->edPassword->text(), QString());
            QCOMPARE(c->pendingPassword(), QString());
            typeText(c->edPassword, QStringLiteral("EFGH"));
            c->edPassword->setCursorPosition(1);
            // Delete with the cursor after "E" also clears all of "EFGH".
            QTest::keyClick(c->edPassword, Qt::Key_Delete);
            QCOMPARE(c->edPassword->text(), QString());
            // The asterisks of the filled window go the same way.
            c->FillControls();
            QTest::keyClick(c->edPassword, Qt::Key_Backspace);
            QCOMPARE(c->pendingPassword(), QString());
        });
        mainWindow()->btnConfig->click();
        QCOMPARE(prompts.modalWindows, QStringList{"frmConfig"});
    }

    // Backspace empties the asterisk mask, and an empty confirmation then stores an empty lock.
    // The next opening shows no prompt, so an empty lock counts as no lock.
    void removingThePasswordWithAnEmptyEntry() {
        RegistryIni().writeString("MedOrgSettings", "SettingsLock", "OLD");
        ScriptedPrompter prompts;
        prompts.modalHandlers << answerPrompt(QStringLiteral("OLD"));
        prompts.modalHandlers << inSettings([](TfrmConfig* c) {
            QTest::keyClick(c->edPassword, Qt::Key_Backspace);
            c->btnSetPassword->click();
        });
        prompts.modalHandlers << answerPrompt(QString());
        mainWindow()->btnConfig->click();
        QCOMPARE(storedLock(), QString());
        // Clearing the record makes the comparison below cover only the second opening.
        prompts.modalWindows.clear();
        prompts.modalHandlers << inSettings({});
        mainWindow()->btnConfig->click();
        QCOMPARE(prompts.modalWindows, QStringList{"frmConfig"});
    }

    void newPasswordKeptAfterCancel() {
        ScriptedPrompter prompts;
        prompts.modalHandlers << inSettings([](TfrmConfig* c) {
            c->edPassword->clear();
            typeText(c->edPassword, QStringLiteral("KEEP"));
            c->btnSetPassword->click();
            // The lock was already stored when the confirmation succeeded, so cancelling the
            // settings window afterwards does not undo it.
            c->btnCancel->click();
        });
        prompts.modalHandlers << answerPrompt(QStringLiteral("KEEP"));
        mainWindow()->btnConfig->click();
        QCOMPARE(storedLock(), QStringLiteral("KEEP"));
        // In effect for the next opening.
        prompts.modalWindows.clear();
        prompts.modalHandlers << answerPrompt(QStringLiteral("KEEP")) << inSettings({});
        mainWindow()->btnConfig->click();
        QCOMPARE(prompts.modalWindows, (QStringList{"frmPasswordCheck", "frmConfig"}));
    }
};

QUENDRAL_TEST_MAIN(TestPassword)
#include "tst_password.moc"
