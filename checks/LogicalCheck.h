#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The logical check run before printing: 34 rules over the blank's fields as just filled. Every
// finding names the main-window control that holds the faulty value.

// One finding's control.
class TLogicalErrors {
public:
    explicit TLogicalErrors(QString controlName) : ControlName(std::move(controlName)) {}
    QString ControlName;
};

// The findings of one run: a list of messages, each with its own TLogicalErrors.
class TLogicalErrorList {
public:
    int count() const { return int(lines_.size()); }
    const QString& message(int i) const { return lines_.at(size_t(i)).first; }
    const TLogicalErrors* object(int i) const { return lines_.at(size_t(i)).second.get(); }
    void add(const QString& message, const QString& controlName);
    QStringList messages() const;
    QStringList controlNames() const;

private:
    std::vector<std::pair<QString, std::unique_ptr<TLogicalErrors>>> lines_;
};

class Certificate;
class TBlankFields;

// The findings of the rules over the blank as filled from the certificate, and over the
// certificate's own values (their length, for the parts of the blank the fill type fills), in
// the order of the rules; nothing is asked. A date field that holds no date stops the check
// with UserError.
TLogicalErrorList LogicalFindings(const TBlankFields& blank, const Certificate& certificate,
                                  int fillType);

// What one check found, and whether printing may go on.
struct LogicalCheckResult {
    TLogicalErrorList findings;
    bool mayPrint = true;
};

// Runs the rules. With findings it asks "Все равно печатать?" (caption "Ошибка!", Yes and No,
// No the default); printing may go on without findings or on Yes. A date field that holds no
// date stops the check with UserError.
LogicalCheckResult LogicalCheck(const TBlankFields& blank, const Certificate& certificate,
                                int fillType);

// The text of the question for a list of messages.
QString logicalErrorsText(const QStringList& messages);
