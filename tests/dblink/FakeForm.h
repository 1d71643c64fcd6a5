#pragma once

#include <QHash>

#include "Certificate.h"
#include "FieldCatalogue.h"

// A certificate as a window would show it, kept in a table: the values shown, by field name,
// and the organisation's requisites. Enough where only the values as shown matter.
class FakeForm {
public:
    QHash<QString, QString> texts;         // lower-case field name -> text as shown
    QHash<QString, QString> organisation;  // placeholder -> text

    void set(const QString& name, const QString& text) { texts.insert(name.toLower(), text); }

    // The certificate read as from a window: every field as it stands, a list's item found by
    // its whole text, numbers and dates none.
    Certificate certificate() const {
        Certificate c;
        for (const FieldDef& def : FieldCatalogue::fields()) {
            const QString text = texts.value(def.name.toLower());
            switch (def.kind) {
                case FieldKind::Number:
                    c.setNumber(def.name, 0);
                    break;
                case FieldKind::Date:
                case FieldKind::Text:
                case FieldKind::Digits:
                    c.setText(def.name, text);
                    break;
                case FieldKind::CodeList:
                case FieldKind::EditableList:
                    c.setItem(def.name, int(def.items.indexOf(text)), text);
                    break;
            }
        }
        for (const OrganisationField& o : FieldCatalogue::organisationFields())
            c.setOrganisation(o.placeholder, organisation.value(o.placeholder));
        c.setListType(int(FieldCatalogue::find(QStringLiteral("cbxListType"))
                              ->items.indexOf(texts.value(QStringLiteral("cbxlisttype")))));
        return c;
    }
};
