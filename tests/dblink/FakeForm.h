#pragma once

#include <QHash>

#include "CertificateForm.h"
#include "FieldCatalogue.h"

// A certificate form kept in a table: the values shown, by field name, and the organisation's
// requisites. Enough where only the values as shown matter.
class FakeForm : public CertificateForm {
public:
    FakeForm() { setCertificateForm(this); }
    ~FakeForm() override { setCertificateForm(nullptr); }

    QHash<QString, QString> texts;         // lower-case field name -> text as shown
    QHash<QString, QString> organisation;  // placeholder -> text

    void set(const QString& name, const QString& text) { texts.insert(name.toLower(), text); }

    QString fieldText(const QString& name) const override { return texts.value(name.toLower()); }
    int fieldItemIndex(const QString& name) const override {
        const FieldDef* f = FieldCatalogue::find(name);
        return f ? int(f->items.indexOf(fieldText(name))) : -1;
    }
    QStringList fieldItems(const QString& name) const override {
        const FieldDef* f = FieldCatalogue::find(name);
        return f ? f->items : QStringList();
    }
    double fieldNumber(const QString&) const override { return 0; }
    int fieldDate(const QString&) const override { return 0; }
    void setFieldText(const QString& name, const QString& text) override { set(name, text); }
    void setFieldNumber(const QString&, double) override {}
    void setFieldDate(const QString&, int) override {}
    void setFieldItemIndex(const QString& name, int index) override {
        const QStringList items = fieldItems(name);
        set(name, index >= 0 && index < items.size() ? items.at(index) : QString());
    }
    QString organisationText(const QString& placeholder) const override {
        return organisation.value(placeholder);
    }
};
