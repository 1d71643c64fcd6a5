/*
 * Holds the form that other code reaches through certificateForm(), and restores list fields from
 * stored values. setListFieldFromStored clears the item, then selects the item that
 * storedItemIndex finds or writes the value as the field's text.
 */
#include "CertificateForm.h"

namespace {
// A plain pointer with no ownership; it is null until setCertificateForm is called.
CertificateForm* g_form = nullptr;
}

CertificateForm* certificateForm() {
    return g_form;
}

void setCertificateForm(CertificateForm* form) {
    g_form = form;
}

int storedItemIndex(const QStringList& items, const QString& value, bool codeList) {
    auto find = [&](auto matches) {
        for (int i = 0; i < items.size(); ++i)
            if (matches(items.at(i).trimmed())) return i;
        return -1;
    };
    int found = int(items.indexOf(value));
    if (found < 0) found = find([&](const QString& item) { return item == value; });
    if (found < 0 && codeList) {
        found = find(
            [&](const QString& item) { return item.compare(value, Qt::CaseInsensitive) == 0; });
        if (found < 0) found = find([&](const QString& item) { return item.contains(value); });
    }
    return found;
}

void setListFieldFromStored(CertificateForm& form, const QString& name, bool codeList,
                            const QString& value) {
    // The item is cleared first, so a value that finds no item is written as text and no earlier
    // selection survives.
    form.setFieldItemIndex(name, -1);
    if (value.isEmpty()) {
        // An empty value is written as empty text without searching the items.
        form.setFieldText(name, value);
        return;
    }
    const int found = storedItemIndex(form.fieldItems(name), value, codeList);
    if (found >= 0)
        form.setFieldItemIndex(name, found);
    else
        form.setFieldText(name, value);
}
