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

// The findings of the most recent run (nullptr before the first) and whether it found any.
extern std::unique_ptr<TLogicalErrorList> LogicalErrorList;
extern bool LogicalErrorsFound;

class Certificate;
class TBlankFields;

// The findings of the rules over the blank as filled from the certificate, and over the
// certificate's own values (their length), in the order of the rules; nothing is asked. A date
// field that holds no date stops the check with UserError.
TLogicalErrorList LogicalFindings(const TBlankFields& blank, const Certificate& certificate);

// Runs the rules and keeps their findings. With findings it asks "Все равно печатать?" (caption
// "Ошибка!", Yes and No, No the default). True when printing may go on. A date field that holds
// no date stops the check with UserError.
bool LogicalCheck(const TBlankFields& blank, const Certificate& certificate);

// The text of the question for a list of messages.
QString logicalErrorsText(const QStringList& messages);
