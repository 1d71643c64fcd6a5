#pragma once

#include <QString>
#include <QStringList>

// The one small interface through which other subsystems read and write the certificate held
// by the main window. Fields are addressed by their names (FieldCatalogue), compared without
// regard to letter case; an unknown name reads as empty and is ignored when written.
class CertificateForm {
public:
    virtual ~CertificateForm() = default;

    // The value as shown: an edit's text, a date edit's text, a numeric edit's display text, a
    // combo box's text (the whole item text of a code list, empty for no item).
    virtual QString fieldText(const QString& name) const = 0;
    // Selected item of a list field (-1 none); -1 for other kinds.
    virtual int fieldItemIndex(const QString& name) const = 0;
    // Items of a list field.
    virtual QStringList fieldItems(const QString& name) const = 0;
    // Value of a number field (0 for other kinds).
    virtual double fieldNumber(const QString& name) const = 0;
    // Day number of a date field (0: no date, or a text that is no date).
    virtual int fieldDate(const QString& name) const = 0;

    // Writing applies a value as if entered: the change rules of edits and date edits run;
    // combo boxes start no rule when set by program.
    // Text of an edit or date edit; for a list, its text with no item selected.
    virtual void setFieldText(const QString& name, const QString& text) = 0;
    virtual void setFieldNumber(const QString& name, double value) = 0;
    virtual void setFieldDate(const QString& name, int day) = 0;
    virtual void setFieldItemIndex(const QString& name, int index) = 0;

    // The change rules that end every load of a certificate (from a file or the register): the
    // list type, the workplace kind and the disability cause decide which fields are enabled
    // and what the date labels say.
    virtual void applyLoadedCertificateRules() {}
    // Clears the certificate as "Новый ЛН" does.
    virtual void resetFields() {}

    // What a row picked in the register window goes to (the register target): the whole
    // certificate, or the editable list of that field name; neither when both say no.
    virtual bool registerTargetIsCertificate() const { return false; }
    virtual QString registerTargetList() const { return QString(); }

    // One of the organisation placeholders ("{ЛПУ_Название}", "{ЛПУ_Адрес}", "{ЛПУ_ОГРН}") as
    // currently shown in the settings window.
    virtual QString organisationText(const QString& placeholder) const = 0;

    // Window-level values read by the checks and the layouts: the item of the list type as its
    // change rule last stored it, and the state of the box "no requisites".
    virtual int listTypeIndex() const { return fieldItemIndex(QStringLiteral("cbxListType")); }
    virtual bool noRequisites() const { return false; }
    // The warning marks of the logical check: all off; on for the named controls.
    virtual void warningsOff() {}
    virtual void warningsOn(const QStringList& controlNames) { Q_UNUSED(controlNames); }
};

// The certificate form of the running program (the main window), or one a test installed.
CertificateForm* certificateForm();
void setCertificateForm(CertificateForm* form);

// Sets a list field from a stored value (a line of a certificate file, a field of a register
// row), so that what was stored comes back as it was: the item spelled exactly as the value is
// selected. Otherwise an editable list takes the value as its text, as it stands, while a code
// list selects the item equal to the value without regard to letter case, or else the first
// item that contains it (a code such as "01" or a shortened item of an older file); a code list
// that has no such item keeps no item. An empty value selects no item and leaves no text.
// Beyond the exact spelling, items are compared with their outer spaces removed.
// The item of the list a stored value stands for by the rule above; -1 for none.
int storedItemIndex(const QStringList& items, const QString& value, bool codeList);
void setListFieldFromStored(CertificateForm& form, const QString& name, bool codeList,
                            const QString& value);
