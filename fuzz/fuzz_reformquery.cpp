// ReformQuery with the matching rule: a template, a matching list and field values, all from
// the input.

#include <fuzzer/FuzzedDataProvider.h>

#include "Certificate.h"
#include "FuzzMain.h"
#include "MatchingList.h"

namespace {
// Takes at most max bytes, fewer when the input runs out, and reads them as UTF-8, so broken
// sequences reach the code as replacement characters.
QString text(FuzzedDataProvider& in, size_t max) {
    return QString::fromUtf8(QByteArray::fromStdString(in.ConsumeRandomLengthString(max)));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quendralFuzzSetUp(false);
    FuzzedDataProvider in(data, size);
    // The catalogue's placeholders let some matching entries name a real field instead of random
    // text.
    const QList<FieldDef>& fields = FieldCatalogue::fields();
    QStringList placeholders;
    for (const FieldDef& f : fields)
        if (!f.placeholder.isEmpty()) placeholders << f.placeholder;

    Certificate certificate;
    // The matching list is shared state, so it is emptied first and no entries from an earlier run
    // carry over.
    clearMatchingList();
    const int entries = in.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < entries; ++i) {
        TParamObject e;
        e.ParamName = in.ConsumeBool() ? placeholders.at(in.ConsumeIntegralInRange<int>(0, int(placeholders.size()) - 1))
                                       : text(in, 30);
        e.FieldName = text(in, 20);
        e.FieldTitle = text(in, 20);
        e.Value1 = text(in, 20);
        e.Value2 = text(in, 20);
        e.PrefixSuffix = text(in, 3);
        matchingList().append(e);
    }
    const int values = in.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < values; ++i) {
        // A code-list field gets an index from -1 to its item count, so the indices one step
        // outside the list are fed as well.
        const FieldDef& f = fields.at(in.ConsumeIntegralInRange<int>(0, int(fields.size()) - 1));
        if (f.kind == FieldKind::CodeList)
            certificate.setItem(f.name, in.ConsumeIntegralInRange(-1, int(f.items.size())));
        else
            certificate.setText(f.name, text(in, 40));
    }
    // Whatever input is left becomes the template; the query is discarded, as the run only looks
    // for failures while it is built.
    const QString sql = ReformQuery(
        QString::fromUtf8(QByteArray::fromStdString(in.ConsumeRemainingBytesAsString())),
        certificate);
    (void)sql;
    return 0;
}
