/*
 * Turns exceptions into the standard error box: UserError shows its own message, an out-of-memory
 * or unknown exception a fixed text, any other std::exception its what() text.
 */
#include "Errors.h"

#include "AppInfo.h"
#include "Prompts.h"

void raiseError(const QString& message) {
    throw UserError(message);
}

void showErrorBox(const QString& message) {
    showMessage(applicationTitle(), message, MsgIcon::Error, mbOk, mbOk);
}

bool runGuarded(const std::function<void()>& fn) noexcept {
    try {
        fn();
        return true;
    } catch (const UserError& e) {
        // Each box is shown inside its own try, so a failure while showing it cannot leave this
        // noexcept function.
        try {
            showErrorBox(e.message());
        } catch (...) {
        }
    } catch (const std::bad_alloc&) {
        try {
            showErrorBox(QStringLiteral("Недостаточно памяти для выполнения операции"));
        } catch (...) {
        }
    } catch (const std::exception& e) {
        try {
            showErrorBox(QString::fromLocal8Bit(e.what()));
        } catch (...) {
        }
    } catch (...) {
        try {
            showErrorBox(QStringLiteral("Неизвестная ошибка"));
        } catch (...) {
        }
    }
    return false;
}
