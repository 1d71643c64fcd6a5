/*
 * Shows a modal prompt for the settings password, checks the entry, and reads and writes that
 * password in the settings store. The dialog keeps enteredPassword_ in step with the entry through
 * textChanged and clears it each time the program shows the dialog. It closes when Enter or Escape
 * is released, because its event filter takes those keys from the entry. ConfirmPassword runs the
 * newest live dialog, or a temporary one when none exists, and compares the text exactly with the
 * expected password.
 */
#include "PasswordCheck.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <memory>

#include "AppInfo.h"
#include "Errors.h"
#include "Prompts.h"
#include "Registry.h"

namespace {

// The newest constructed prompt. The constructor sets it and only that same prompt's destructor
// clears it.
TfrmPasswordCheck* g_instance = nullptr;

const QString kSection = QStringLiteral("MedOrgSettings");
const QString kLockValue = QStringLiteral("SettingsLock");

// Both the main Return key and the keypad Enter key count as Enter.
bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

TfrmPasswordCheck::TfrmPasswordCheck(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPasswordCheck"));
    setWindowTitle(QStringLiteral("Подтверждение пароля..."));
    noteWindowCreated(QStringLiteral("TfrmPasswordCheck"));

    lbPrompt = new QLabel(QStringLiteral("Введите пароль"), this);
    lbPrompt->setObjectName(QStringLiteral("lbPrompt"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    lbPrompt->setBuddy(edPassword);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter and Escape are the entry's own keys (on release), not the buttons'.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbPrompt);
    layout->addWidget(edPassword);
    layout->addLayout(buttons);
    setFixedSize(260, 110);

    // Key events of the entry pass through eventFilter before the entry itself sees them.
    edPassword->installEventFilter(this);
    // Keeps enteredPassword_ equal to the entry's text after every edit, so the text can still be
    // read once the dialog has closed.
    connect(edPassword, &QLineEdit::textChanged, this, guarded([this] { edPasswordChange(); }));
    connect(btnOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // A later prompt replaces an earlier one as the instance.
    g_instance = this;
}

TfrmPasswordCheck::~TfrmPasswordCheck() {
    // If an older prompt is destroyed after a newer one was made, the newer one stays the
    // instance.
    if (g_instance == this) g_instance = nullptr;
}

TfrmPasswordCheck* TfrmPasswordCheck::instance() {
    return g_instance;
}

void TfrmPasswordCheck::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shown by the program, not merely restored by the window system.
    if (!event->spontaneous()) runGuarded([this] { FormShow(); });
}

void TfrmPasswordCheck::FormShow() {
    // Both are cleared so that an entry from an earlier showing is never compared again.
    edPassword->clear();
    enteredPassword_.clear();
    edPassword->setFocus();
}

void TfrmPasswordCheck::edPasswordChange() {
    enteredPassword_ = edPassword->text();
}

void TfrmPasswordCheck::edPasswordKeyUp(int key) {
    if (isEnter(key)) done(QDialog::Accepted);
    if (key == Qt::Key_Escape) done(QDialog::Rejected);
}

bool TfrmPasswordCheck::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edPassword &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(key->key()) || key->key() == Qt::Key_Escape) {
            // The press does nothing; the release closes the prompt.
            if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat())
                runGuarded([this, key] { edPasswordKeyUp(key->key()); });
            // The press is consumed as well, so neither the entry nor the dialog's own key
            // handling acts on it, and the dialog closes once, on release.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool ConfirmPassword(const QString& expected) {
    TfrmPasswordCheck* prompt = TfrmPasswordCheck::instance();
    // Owns a prompt made only for this call. While it lives its constructor has made it the
    // instance, and it is destroyed on return, which clears the instance again.
    std::unique_ptr<TfrmPasswordCheck> own;
    if (!prompt) {
        own = std::make_unique<TfrmPasswordCheck>();
        prompt = own.get();
    }
    if (prompter().execModal(prompt) != QDialog::Accepted) return false;
    // The comparison is exact: "Abc" against "abc" fails and shows the error.
    if (prompt->enteredPassword() == expected) return true;
    showMessage(QStringLiteral("Ошибка"), QStringLiteral("Указан неправильный пароль!"),
                MsgIcon::Error, mbOk, mbOk);
    return false;
}

QString readSettingsLock() {
    RegistryIni ini;
    // An absent value reads as empty, which the header treats as no password set.
    return ini.readString(kSection, kLockValue, QString());
}

void writeSettingsLock(const QString& password) {
    RegistryIni ini;
    ini.writeString(kSection, kLockValue, password);
}
