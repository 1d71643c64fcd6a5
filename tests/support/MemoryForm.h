/*
 * Keeps each field's text, code-list index and number in one hash entry. The entry is keyed by the
 * catalogue's name for the field, so every field getter and setter first resolves the given name
 * through FieldCatalogue::find and ignores names it does not know. Code-list fields take their
 * text from the catalogue's items by index, while other fields return the stored text. Dates are
 * stored as formatted text and parsed back on read. Organisation placeholders use the same hash
 * directly, without the catalogue.
 */
#pragma once

#include <QHash>

#include "CertificateForm.h"
#include "FieldCatalogue.h"
#include "LocaleFormats.h"

// A certificate form held in memory, field by field as the catalogue declares them, for fuzz
// targets and tests that must run fast and without windows.
class MemoryForm : public CertificateForm {
public:
    struct Value {
        QString text;
        // An index of -1 means no item is chosen.
        int index = -1;
        double number = 0;
    };
    // The key is the catalogue's name, not the caller's spelling.
    QHash<QString, Value> values;

    const FieldDef* def(const QString& name) const { return FieldCatalogue::find(name); }

    QString fieldText(const QString& name) const override {
        const FieldDef* d = def(name);
        if (!d) return QString();
        const Value v = values.value(d->name);
        // Index 0 reads as empty text, the same as -1.
        if (d->kind == FieldKind::CodeList) return v.index > 0 ? d->items.value(v.index) : QString();
        return v.text;
    }
    int fieldItemIndex(const QString& name) const override {
        const FieldDef* d = def(name);
        return d ? values.value(d->name).index : -1;
    }
    QStringList fieldItems(const QString& name) const override {
        const FieldDef* d = def(name);
        return d ? d->items : QStringList();
    }
    double fieldNumber(const QString& name) const override {
        const FieldDef* d = def(name);
        return d ? values.value(d->name).number : 0;
    }
    int fieldDate(const QString& name) const override {
        int day = 0;
        // Text that does not parse as a short date reads as day 0.
        return parseShortDate(fieldText(name), &day) ? day : 0;
    }
    void setFieldText(const QString& name, const QString& text) override {
        if (const FieldDef* d = def(name)) {
            Value& v = values[d->name];
            v.text = d->upperCase ? text.toUpper() : text;
            // Setting text clears any chosen item.
            v.index = -1;
        }
    }
    void setFieldNumber(const QString& name, double value) override {
        if (const FieldDef* d = def(name)) values[d->name].number = value;
    }
    void setFieldDate(const QString& name, int day) override {
        if (const FieldDef* d = def(name)) values[d->name].text = formatShortDate(day);
    }
    void setFieldItemIndex(const QString& name, int index) override {
        if (const FieldDef* d = def(name)) {
            Value& v = values[d->name];
            // An out-of-range index clears both the index and the text.
            v.index = index >= 0 && index < d->items.size() ? index : -1;
            v.text = v.index >= 0 ? d->items.at(v.index) : QString();
        }
    }
    QString organisationText(const QString& placeholder) const override {
        // Placeholders are looked up as given, not through the catalogue.
        return values.value(placeholder).text;
    }
};
