/*
 * Converts text to and from the single-byte code page, and trims and collapses white space.
 * Decoding reads kUpperHalf directly for bytes 0x80..0xBF and computes 0xC0..0xFF as one run.
 * Encoding uses a reverse hash built once from the same data, so a character that encodes to a
 * byte decodes back to itself.
 */
#include "TextUtils.h"

#include <QHash>

namespace {

// The upper half of code page 1251 (0x80..0xFF); 0 marks the one unused position (0x98).
const char16_t kUpperHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

// The hash is built on first use. The zero entry is skipped, so no character encodes to that byte.
const QHash<char16_t, int>& upperHalfIndex() {
    static const QHash<char16_t, int> index = [] {
        QHash<char16_t, int> h;
        for (int i = 0; i < 64; ++i)
            if (kUpperHalf[i] != 0) h.insert(kUpperHalf[i], 0x80 + i);
        // 0xC0..0xFF: А..я in order.
        for (int i = 0; i < 64; ++i) h.insert(char16_t(0x0410 + i), 0xC0 + i);
        return h;
    }();
    return index;
}

}  // namespace

// Replacing pairs halves each run, so the loop repeats until no pair is left. For example, four
// spaces become two and then one.
QString CollapseSpaces(QString text) {
    const QString pair(2, QLatin1Char(' '));
    while (text.contains(pair)) text.replace(pair, QStringLiteral(" "));
    return trimControl(text);
}

QString trimControl(const QString& text) {
    int begin = 0;
    int end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32) ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32) --end;
    return text.mid(begin, end - begin);
}

int ansiCode(QChar c) {
    const char16_t u = c.unicode();
    // ASCII maps to itself ('A' gives 65). A character missing from the hash gives -1.
    if (u < 0x80) return u;
    return upperHalfIndex().value(u, -1);
}

QString toAnsiText(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A lone surrogate is not paired here, so it falls through to ansiCode and becomes "?".
        // Characters the code page has are kept as themselves, not as bytes.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // One character outside the basic plane: one unknown byte.
            result += QLatin1Char('?');
            ++i;
            continue;
        }
        result += ansiCode(c) < 0 ? QChar(QLatin1Char('?')) : c;
    }
    return result;
}

QString fromAnsiBytes(const QByteArray& bytes) {
    QString result;
    result.reserve(bytes.size());
    for (const char b : bytes) {
        const uchar c = uchar(b);
        if (c < 0x80)
            result += QChar(c);
        else if (c >= 0xC0)
            result += QChar(char16_t(0x0410 + c - 0xC0));
        else
            result += QChar(kUpperHalf[c - 0x80] ? kUpperHalf[c - 0x80] : char16_t(c));
    }
    return result;
}
