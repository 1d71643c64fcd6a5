#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <functional>

// An operation that cannot go on throws UserError with a Russian message; the guard around
// every event handler shows it in the standard error box and the program goes on.
class UserError : public std::exception {
public:
    explicit UserError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

[[noreturn]] void raiseError(const QString& message);

// Shows the standard error box: the application title as caption, the error icon, OK.
void showErrorBox(const QString& message);

// Runs fn; any exception it throws is shown in the standard error box instead of escaping.
// Returns true when fn ran to its end.
bool runGuarded(const std::function<void()>& fn) noexcept;

// Wraps a handler so that it runs under runGuarded; for use in signal connections:
//   connect(btn, &QPushButton::clicked, this, guarded([this] { btnPrintClick(); }));
template <typename F>
auto guarded(F fn) {
    return [fn]() { runGuarded(fn); };
}
