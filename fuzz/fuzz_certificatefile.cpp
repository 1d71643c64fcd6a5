// The certificate file reader on arbitrary bytes: any subset of lines in any order, any
// encoding damage, files that are no certificate; then the writer on what was read.

#include <QStringDecoder>

#include "Certificate.h"
#include "CertificateFile.h"
#include "FuzzMain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quendralFuzzSetUp(false);
    const QByteArray contents(reinterpret_cast<const char*>(data), int(size));
    (void)hasCertificateLine(decodeCertificateText(contents));
    const QByteArray written = certificateFileContents(certificateFromFile(contents));
    // What the writer wrote reads back to the same file. (Unless its Windows-1251 bytes are
    // themselves UTF-8 with Cyrillic letters, as mojibake of a UTF-8 file read as Windows-1251
    // can be: such a file is read as UTF-8.)
    QStringDecoder cp1251("windows-1251");
    if (decodeCertificateText(written) != QString(cp1251.decode(written))) return 0;
    if (certificateFileContents(certificateFromFile(written)) != written) std::abort();
    return 0;
}
