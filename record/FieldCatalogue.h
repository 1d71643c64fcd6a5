#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The certificate record: the 90 stored fields of the main window, declared once, in the order
// of the certificate text file. The main window builds its controls from this table; the reset,
// the text file, the placeholder table and the list look-ups read it.

enum class FieldKind { Text, Digits, Date, Number, CodeList, EditableList };

enum class NumberStyle { None, Years, Months, Money };

// The tab pages of the main window, in page order.
enum class FieldTab { Patient = 0, Disability, WorkFree, Regimen, Expert, Employer };
constexpr int kTabCount = 6;

struct TabDef {
    QString name;     // object name of the page, e.g. "tabPatient"
    QString caption;  // tab caption, e.g. "Пациент"
};

struct FieldDef {
    QString name;  // control name; the field's name everywhere
    FieldTab tab;
    QString label;  // label shown beside it; "\n" separates the lines of a two-line label
    FieldKind kind;
    bool upperCase = false;  // letters shown and typed as capitals
    bool discardAt = false;  // a typed "@" is discarded
    int maxLength = 0;       // 0: no limit
    NumberStyle numberStyle = NumberStyle::None;
    double minValue = 0;
    double maxValue = 0;
    QStringList items;    // verbatim items of a code list (or of a built list)
    QString placeholder;  // e.g. "{Пациент_Фамилия}"; empty when the field has none
};

// The requisites of the medical organisation: printed on every certificate and substituted
// into queries, but kept in the settings, not on the main window.
struct OrganisationField {
    QString placeholder;  // "{ЛПУ_Название}"
    QString settingName;  // registry value in section MedOrgSettings, e.g. "MedOrgName"
    QString editName;     // edit of the settings window, e.g. "edMedOrgName"
    int width;            // characters kept and printed
};

namespace FieldCatalogue {

// The 90 fields in file order.
const QList<FieldDef>& fields();
// A field by name, compared without regard to letter case; nullptr when there is none.
const FieldDef* find(const QString& name);
// The field a placeholder stands for (exact comparison); nullptr when there is none.
const FieldDef* findByPlaceholder(const QString& placeholder);
// The 64 placeholders a query template may hold, in the order they are substituted and offered:
// the three organisation requisites and the placeholders of 61 fields.
const QStringList& queryPlaceholders();
// A list that a cleared certificate shows on its first item (the current year, the empty items
// of sex, list type, workplace kind, disability cause and registration); the other lists show
// none.
bool startsOnFirstItem(const FieldDef& def);
// The six tab pages in page order.
const QList<TabDef>& tabs();
const TabDef& tab(FieldTab t);
// The three organisation requisites: name, address, OGRN.
const QList<OrganisationField>& organisationFields();

}  // namespace FieldCatalogue

// The code lists, item for item as the blank and the files carry them. Every list but the
// hidden year begins with the empty item.
namespace CodeLists {
const QStringList& sex();
const QStringList& listType();
const QStringList& disabilityCause();
const QStringList& additionalCode();
const QStringList& workplaceKind();
const QStringList& yesNoWithSpace();  // "Нет " with its trailing space
const QStringList& yesNo();
const QStringList& relationship();
const QStringList& otherOutcome();
const QStringList& regimenViolation();
const QStringList& disabilityGroup();
const QStringList& calculationCondition();
// Built lists: the empty item then "1" to "99"; the empty item then "1" to "12".
const QStringList& careYears();
const QStringList& careMonths();
// The current year and the year before, as four-digit numbers.
QStringList historyYears();
}  // namespace CodeLists
