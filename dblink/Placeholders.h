#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Certificate;

// The 64 placeholders a query template may hold, each standing for the value shown in one
// control: a field of the main window, or one of the organisation's requisites shown in the
// settings window.
struct PlaceholderDef {
    QString placeholder;  // "{Пациент_Фамилия}"
    QString fieldName;    // control of the main window; empty for the organisation rows
    bool organisation;    // value from the settings window
};

// The 64 placeholders in the order ReformQuery substitutes them.
const QList<PlaceholderDef>& placeholders();
// The same names in the order offered to the user (parameter list, insertion menu).
const QStringList& placeholderMenuOrder();
// The 26 placeholders whose control is a list with fixed items (value choices of LoadChoices).
const QStringList& choicePlaceholders();
// The definition of a placeholder (exact comparison), nullptr when it is none.
const PlaceholderDef* findPlaceholder(const QString& placeholder);
// The placeholder's control is a date edit (compared trimmed): only its value is written to SQL
// as a date.
bool isDatePlaceholder(const QString& placeholder);
// The placeholder's value in the certificate, exactly as shown.
QString placeholderValue(const PlaceholderDef& def, const Certificate& certificate);
