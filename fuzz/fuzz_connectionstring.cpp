// The connection-string parser: arbitrary text, and what it builds reads back the same.

#include "Connection.h"
#include "Errors.h"
#include "FuzzMain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quendralFuzzSetUp(false);
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    try {
        const ConnectionParams p = parseConnectionString(input);
        const ConnectionParams q = parseConnectionString(buildConnectionString(p));
        if (!(p == q)) std::abort();
    } catch (const UserError&) {
        // A malformed string is reported to the user; nothing else may escape.
    }
    return 0;
}
