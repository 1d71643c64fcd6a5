// The RTF reader of the support window on arbitrary bytes.

#include <QTextDocument>

#include "FuzzMain.h"
#include "RtfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quendralFuzzSetUp(true);
    QTextDocument doc;
    QString text;
    loadRtf(QByteArray(reinterpret_cast<const char*>(data), int(size)), &doc, &text);
    return 0;
}
