#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "FieldCatalogue.h"

// One sick-leave certificate as a value: every field of the catalogue with its value, the
// organisation's requisites printed and substituted with it, and the box "no requisites".
// Fields are addressed by their catalogue names, compared without regard to letter case; an
// unknown name reads as empty and is ignored when written.
//
// Each field has its value as shown (text()) and, by its kind, a typed one: the day number of a
// date (0: none), the value of a number, the item of a code list (-1: none). A field that was
// never written holds the value "Новый ЛН" leaves (the first item of the lists that start on it,
// empty otherwise) and is not set(): showing the certificate leaves such fields as the cleared
// window has them.
class Certificate {
public:
    Certificate();

    // The value as shown: a text, a date in the short format (or the text typed when it is no
    // date), a number in the general format, the whole item text of a list.
    QString text(const QString& name) const;
    // The day number of a date field (0: no date, and for other kinds).
    int date(const QString& name) const;
    // The value of a number field (0 when empty, and for other kinds).
    double number(const QString& name) const;
    // The item of a code list (-1: none); of an editable list, the item of its lookup list when
    // it was read from a window (-1 otherwise); -1 for other kinds.
    int item(const QString& name) const;
    // The field was written since the certificate was made.
    bool isSet(const QString& name) const;

    // Text of a text, digits or editable-list field; a date field takes the text as a date when
    // it is one and keeps it as typed otherwise; a number field takes it as a number (empty: 0);
    // a code list takes no text of its own and holds no item.
    void setText(const QString& name, const QString& text);
    void setDate(const QString& name, int day);
    void setNumber(const QString& name, double value);
    // The item of a code list (out of range: none), or of an editable list with its text.
    void setItem(const QString& name, int index, const QString& itemText = QString());
    // A value as it is stored in a certificate file or a register row, so that what was stored
    // comes back as it was. A number or date that is none leaves the field as it was.
    // A code list selects the item spelled exactly as the value, else the item equal to it
    // without regard to letter case, else the first item that contains it (a code such as "01",
    // a shortened item of an older file), items compared with their outer spaces removed;
    // with no such item it holds none. An editable list takes the value as its text.
    void setStored(const QString& name, const QString& value);

    // The organisation's requisites ("{ЛПУ_Название}", "{ЛПУ_Адрес}", "{ЛПУ_ОГРН}").
    QString organisation(const QString& placeholder) const;
    void setOrganisation(const QString& placeholder, const QString& text);
    // "Без реквизитов": the organisation's requisites are left off the blank.
    bool noRequisites() const { return noRequisites_; }
    void setNoRequisites(bool on) { noRequisites_ = on; }

    // The item of the list type: as a window's change rule last took it when the certificate
    // was read from a window (setListType), else the item of cbxListType.
    int listType() const {
        return listType_ >= -1 ? listType_ : item(QStringLiteral("cbxListType"));
    }
    void setListType(int index) { listType_ = index; }

    // The catalogue names of the fields set, in the order they were last written.
    QStringList setOrder() const;

    bool operator==(const Certificate& other) const;
    bool operator!=(const Certificate& other) const { return !(*this == other); }

private:
    struct Value {
        QString text;
        int day = 0;
        double number = 0;
        int item = -1;
        bool set = false;
        bool operator==(const Value& o) const {
            return text == o.text && day == o.day && number == o.number && item == o.item;
        }
    };
    Value* slot(const QString& name, const FieldDef** def);
    const Value* slot(const QString& name) const;

    void noteSet(const FieldDef* def);

    QList<Value> values_;  // in catalogue order
    QList<int> order_;     // indices of the fields set, in the order last written
    int listType_ = -2;    // -2: not read from a window
    QHash<QString, QString> organisation_;
    bool noRequisites_ = false;
};

// A number as files and rows store it: the system's format first, then the other decimal
// separator, so that files move between systems with a decimal comma and a decimal point.
bool parseStoredNumber(const QString& text, double* value);

// The item of a list that a stored value (a line of a certificate file, a field of a register
// row) stands for, so that what was stored comes back as it was: the item spelled exactly as the
// value; for a code list, else the item equal to the value without regard to letter case, else
// the first item that contains it (a code such as "01" or a shortened item of an older file).
// Beyond the exact spelling, items are compared with their outer spaces removed. -1 for none.
int storedItemIndex(const QStringList& items, const QString& value, bool codeList);
