/*
 * Turns RTF bytes into the formatted text of a QTextDocument. Reader walks the bytes once, keeping
 * a stack with one State per open brace group; each control word changes the top State or starts a
 * destination (font table, colour table, skipped content). Text bytes are buffered, decoded with
 * the code page of the current font, cleaned by sanitized() and inserted through one QTextCursor
 * with the current character format. Each paragraph end stamps the current paragraph format on the
 * block. loadRtf checks for an RTF start, clears the document, runs a Reader with undo turned off
 * and can also return the text as plain lines.
 */
#include "RtfReader.h"

#include <QColor>
#include <QFile>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// --- Control words --------------------------------------------------------------------------

enum class Kw {
    // destinations
    SkipDest,
    FontTable,
    ColorTable,
    // document
    Rtf,
    AnsiCpg,
    Ansi,
    Mac,
    Pc,
    Pca,
    Deff,
    // font and colour tables
    FCharset,
    Cpg,
    Red,
    Green,
    Blue,
    // character formatting
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Hidden,
    FontSize,
    Font,
    Color,
    Super,
    Sub,
    NoSuperSub,
    // paragraph formatting
    Pard,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    TabStop,
    TabRight,
    TabCenter,
    // text and breaks
    Par,
    Line,
    Tab,
    Cell,
    Row,
    Sect,
    Unicode,
    UnicodeSkip,
    Bin,
    Char,  // a symbol with a fixed character
};

// What a control word means: its kind, plus the character it stands for when the kind is Kw::Char
// (0 for every other kind).
struct KwInfo {
    Kw kw;
    char16_t ch = 0;  // for Kw::Char
};

// Built once, on the first call, as C++ does for a function-local static. The keys are
// string_views onto string literals, so they stay valid for the whole run. Lookup is exact and
// case-sensitive, as RTF control words are (see "mmathPr").
const std::unordered_map<std::string_view, KwInfo>& keywords() {
    static const std::unordered_map<std::string_view, KwInfo> table = [] {
        std::unordered_map<std::string_view, KwInfo> t;
        // Destinations whose content is not text of the document. Everything in {\* ...} is
        // skipped too; these are the ones writers put without the star.
        for (const char* d : {"stylesheet",
                              "info",
                              "pict",
                              "object",
                              "header",
                              "headerl",
                              "headerr",
                              "headerf",
                              "footer",
                              "footerl",
                              "footerr",
                              "footerf",
                              "footnote",
                              "annotation",
                              "atnid",
                              "atnauthor",
                              "atndate",
                              "atnicn",
                              "atnparent",
                              "atnref",
                              "atntime",
                              "atrfstart",
                              "atrfend",
                              "bkmkstart",
                              "bkmkend",
                              "author",
                              "operator",
                              "title",
                              "subject",
                              "keywords",
                              "comment",
                              "doccomm",
                              "company",
                              "manager",
                              "category",
                              "hlinkbase",
                              "creatim",
                              "revtim",
                              "printim",
                              "buptim",
                              "fldinst",
                              "datafield",
                              "listtable",
                              "listoverridetable",
                              "listpicture",
                              "pn",
                              "pntxta",
                              "pntxtb",
                              "pnseclvl",
                              "revtbl",
                              "rsidtbl",
                              "generator",
                              "xmlnstbl",
                              "themedata",
                              "colorschememapping",
                              "datastore",
                              "latentstyles",
                              "pgdsctbl",
                              "filetbl",
                              "objdata",
                              "objclass",
                              "objname",
                              "result",
                              "nonshppict",
                              "shp",
                              "shpinst",
                              "shppict",
                              "shprslt",
                              "shpgrp",
                              "shptxt",
                              "do",
                              "xe",
                              "tc",
                              "tcn",
                              "txe",
                              "template",
                              "userprops",
                              "docvar",
                              "ftnsep",
                              "ftnsepc",
                              "ftncn",
                              "aftnsep",
                              "aftnsepc",
                              "aftncn",
                              "password",
                              "passwordhash",
                              "protusertbl",
                              "mmathPr",
                              "wgrffmtfilter",
                              "fchars",
                              "lchars",
                              "blipuid",
                              "picprop",
                              "background",
                              "falt",
                              "panose",
                              "fontemb",
                              "fontfile",
                              "leveltext",
                              "levelnumbers",
                              "formfield",
                              "ffdeftext",
                              "ffname",
                              "ffentrymcr",
                              "ffexitmcr",
                              "ffformat",
                              "ffhelptext",
                              "ffl",
                              "ffstattext",
                              "htmltag",
                              "mhtmltag",
                              "svb",
                              "sv",
                              "sn",
                              "sp",
                              "oleclsid"})
            t.emplace(d, KwInfo{Kw::SkipDest});
        // These two destinations are read for their content, unlike the skipped ones above.
        t.emplace("fonttbl", KwInfo{Kw::FontTable});
        t.emplace("colortbl", KwInfo{Kw::ColorTable});

        t.emplace("rtf", KwInfo{Kw::Rtf});
        // readControl takes the whole run of letters as the name, so "\ansicpg1251" finds
        // "ansicpg" with parameter 1251 and is never read as "\ansi".
        t.emplace("ansicpg", KwInfo{Kw::AnsiCpg});
        t.emplace("ansi", KwInfo{Kw::Ansi});
        t.emplace("mac", KwInfo{Kw::Mac});
        t.emplace("pc", KwInfo{Kw::Pc});
        t.emplace("pca", KwInfo{Kw::Pca});
        t.emplace("deff", KwInfo{Kw::Deff});
        t.emplace("fcharset", KwInfo{Kw::FCharset});
        t.emplace("cpg", KwInfo{Kw::Cpg});
        t.emplace("red", KwInfo{Kw::Red});
        t.emplace("green", KwInfo{Kw::Green});
        t.emplace("blue", KwInfo{Kw::Blue});

        t.emplace("plain", KwInfo{Kw::Plain});
        // \b and \b1 turn bold on and \b0 turns it off; the same holds for the other toggles (see
        // `on` in controlWord).
        t.emplace("b", KwInfo{Kw::Bold});
        t.emplace("i", KwInfo{Kw::Italic});
        // Every underline style becomes a plain underline; dotted, double and wave styles are not
        // told apart.
        for (const char* u : {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave",
                              "ulldash", "ulth", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd",
                              "ulthldash", "ululdbwave", "ulw", "ulwave"})
            t.emplace(u, KwInfo{Kw::Underline});
        t.emplace("ulnone", KwInfo{Kw::UnderlineNone});
        t.emplace("strike", KwInfo{Kw::Strike});
        t.emplace("striked", KwInfo{Kw::Strike});
        // \v marks hidden text, which textByte and appendChar drop.
        t.emplace("v", KwInfo{Kw::Hidden});
        t.emplace("fs", KwInfo{Kw::FontSize});
        t.emplace("f", KwInfo{Kw::Font});
        t.emplace("cf", KwInfo{Kw::Color});
        t.emplace("super", KwInfo{Kw::Super});
        t.emplace("sub", KwInfo{Kw::Sub});
        t.emplace("nosupersub", KwInfo{Kw::NoSuperSub});

        t.emplace("pard", KwInfo{Kw::Pard});
        t.emplace("ql", KwInfo{Kw::AlignLeft});
        t.emplace("qc", KwInfo{Kw::AlignCenter});
        t.emplace("qr", KwInfo{Kw::AlignRight});
        t.emplace("qj", KwInfo{Kw::AlignJustify});
        // Distributed alignment is shown as justified.
        t.emplace("qd", KwInfo{Kw::AlignJustify});
        t.emplace("li", KwInfo{Kw::LeftIndent});
        t.emplace("lin", KwInfo{Kw::LeftIndent});
        t.emplace("ri", KwInfo{Kw::RightIndent});
        t.emplace("rin", KwInfo{Kw::RightIndent});
        t.emplace("fi", KwInfo{Kw::FirstIndent});
        t.emplace("sb", KwInfo{Kw::SpaceBefore});
        t.emplace("sa", KwInfo{Kw::SpaceAfter});
        t.emplace("tx", KwInfo{Kw::TabStop});
        // A bar tab (\tbN) becomes an ordinary tab stop at the same place.
        t.emplace("tb", KwInfo{Kw::TabStop});
        t.emplace("tqr", KwInfo{Kw::TabRight});
        t.emplace("tqc", KwInfo{Kw::TabCenter});
        // A decimal tab is shown as a right tab.
        t.emplace("tqdec", KwInfo{Kw::TabRight});

        t.emplace("par", KwInfo{Kw::Par});
        t.emplace("line", KwInfo{Kw::Line});
        t.emplace("tab", KwInfo{Kw::Tab});
        t.emplace("cell", KwInfo{Kw::Cell});
        // Nested table cells and rows are handled like those of the outer table.
        t.emplace("nestcell", KwInfo{Kw::Cell});
        t.emplace("row", KwInfo{Kw::Row});
        t.emplace("nestrow", KwInfo{Kw::Row});
        t.emplace("sect", KwInfo{Kw::Sect});
        // Page and column breaks act like section breaks: they end a paragraph only when it has
        // text.
        t.emplace("page", KwInfo{Kw::Sect});
        t.emplace("column", KwInfo{Kw::Sect});
        t.emplace("u", KwInfo{Kw::Unicode});
        t.emplace("uc", KwInfo{Kw::UnicodeSkip});
        t.emplace("bin", KwInfo{Kw::Bin});

        // Named special characters, inserted as the Unicode character given here.
        t.emplace("emdash", KwInfo{Kw::Char, 0x2014});
        t.emplace("endash", KwInfo{Kw::Char, 0x2013});
        t.emplace("emspace", KwInfo{Kw::Char, 0x2003});
        t.emplace("enspace", KwInfo{Kw::Char, 0x2002});
        t.emplace("qmspace", KwInfo{Kw::Char, 0x2005});
        t.emplace("bullet", KwInfo{Kw::Char, 0x2022});
        t.emplace("lquote", KwInfo{Kw::Char, 0x2018});
        t.emplace("rquote", KwInfo{Kw::Char, 0x2019});
        t.emplace("ldblquote", KwInfo{Kw::Char, 0x201C});
        t.emplace("rdblquote", KwInfo{Kw::Char, 0x201D});
        t.emplace("zwj", KwInfo{Kw::Char, 0x200D});
        t.emplace("zwnj", KwInfo{Kw::Char, 0x200C});
        t.emplace("zwbo", KwInfo{Kw::Char, 0x200B});
        t.emplace("ltrmark", KwInfo{Kw::Char, 0x200E});
        t.emplace("rtlmark", KwInfo{Kw::Char, 0x200F});
        return t;
    }();
    return table;
}

// --- Code pages -------------------------------------------------------------------------------

constexpr int kSymbolCodePage = -2;  // fonts of the symbol character set
// The code page used until \ansicpg, \mac, \pc or \pca names another one.
constexpr int kDefaultCodePage = 1251;

// Code page of a Windows character set (\fcharsetN); 0 for "the document's code page".
int codePageOfCharset(int charset) {
    // Maps a \fcharsetN number to a code page; for example \fcharset204 gives 1251. Set 2 gives
    // kSymbolCodePage, whose bytes go through symbolFontChar instead of a codec.
    switch (charset) {
        case 2:
            return kSymbolCodePage;
        case 77:
            return 10000;
        case 128:
            return 932;
        case 129:
            return 949;
        case 134:
            return 936;
        case 136:
            return 950;
        case 161:
            return 1253;
        case 162:
            return 1254;
        case 163:
            return 1258;
        case 177:
            return 1255;
        case 178:
            return 1256;
        case 186:
            return 1257;
        case 204:
            return 1251;
        case 222:
            return 874;
        case 238:
            return 1250;
        case 255:
            return 437;
        default:
            return 0;  // 0 (ANSI), 1 (default) and unknown sets: the document's code page
    }
}

// Gives the codec name QStringDecoder is asked for, such as "windows-1251" for 1251 or
// "ISO-8859-5" for 28595. An empty name means no decoder is tried. Whether a named codec exists is
// checked by the caller through isValid().
QByteArray codecName(int codePage) {
    if (codePage >= 1250 && codePage <= 1258) return "windows-" + QByteArray::number(codePage);
    if (codePage >= 28591 && codePage <= 28606)
        return "ISO-8859-" + QByteArray::number(codePage - 28590);
    switch (codePage) {
        case 437:
            return "IBM437";
        case 850:
            return "IBM850";
        case 852:
            return "IBM852";
        case 866:
            return "IBM866";
        case 874:
            return "windows-874";
        case 932:
            return "Shift_JIS";
        case 936:
            return "GBK";
        case 949:
            return "windows-949";
        case 950:
            return "Big5";
        case 10000:
            return "macintosh";
        case 10007:
            return "x-mac-cyrillic";
        case 20866:
            return "KOI8-R";
        case 21866:
            return "KOI8-U";
        case 65001:
            return "UTF-8";
        default:
            return QByteArray();
    }
}

// Bullets that symbol fonts (Symbol, Wingdings) give lists, as Unicode.
char16_t symbolFontChar(uchar byte) {
    // Any byte not listed comes back unchanged as its own code point; sanitized() relies on this,
    // treating a result that differs from the byte as "a listed bullet".
    switch (byte) {
        case 0xB7:
            return 0x2022;  // Symbol: bullet
        case 0xA7:
            return 0x25AA;  // Wingdings: small square
        case 0x6E:
            return 0x25A0;  // Wingdings: black square
        case 0x76:
            return 0x2756;  // Wingdings: diamond
        case 0xD8:
            return 0x27A2;  // Wingdings: arrowhead
        case 0xFC:
            return 0x2713;  // Wingdings: check mark
        default:
            return byte;
    }
}

// Keeps one QStringDecoder per code page for the whole document. A code page with no usable
// decoder is cached as null too, so it is looked up only once.
class Decoders {
public:
    // Lets \ansicpg and \cpg take effect only for code pages that can really be decoded; an
    // unknown number leaves the previous code page in force.
    bool isKnown(int codePage) {
        if (codePage == kSymbolCodePage) return true;
        return decoder(codePage) != nullptr;
    }

    // Falls back from the requested code page to windows-1252 and then to Latin-1, so bytes always
    // become some text.
    QString decode(const QByteArray& bytes, int codePage) {
        if (codePage == kSymbolCodePage) {
            QString s;
            s.reserve(bytes.size());
            for (char c : bytes) s.append(QChar(symbolFontChar(uchar(c))));
            return s;
        }
        QStringDecoder* d = decoder(codePage);
        if (!d) d = decoder(1252);
        if (!d) return QString::fromLatin1(bytes);
        return d->decode(bytes);
    }

private:
    QStringDecoder* decoder(int codePage) {
        auto it = cache_.find(codePage);
        if (it != cache_.end()) return it->second.get();
        std::unique_ptr<QStringDecoder> d;
        const QByteArray name = codecName(codePage);
        if (!name.isEmpty()) {
            // Stateless: one decoder object serves unrelated byte runs, and no partial state from
            // one decode call reaches the next.
            d = std::make_unique<QStringDecoder>(name.constData(), QStringDecoder::Flag::Stateless);
            if (!d->isValid()) d.reset();
        }
        QStringDecoder* result = d.get();
        // The null pointer of a failed lookup is stored as well; the next lookup finds it and
        // returns null at once.
        cache_.emplace(codePage, std::move(d));
        return result;
    }

    std::unordered_map<int, std::unique_ptr<QStringDecoder>> cache_;
};

// --- Reader state -----------------------------------------------------------------------------

enum class Dest : quint8 { Text, Skip, FontTable, ColorTable };

// Character formatting of a group. It is copied with the whole State at each '{' and dropped at
// the matching '}', so a group's changes end with the group. 24 half-points is 12 pt.
struct CharState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int halfPoints = 24;
    int font = -1;     // -1: the default font (\deffN)
    int color = 0;     // index in the colour table; 0 is the automatic colour
    int vertical = 0;  // 1 superscript, -1 subscript
};

// The 33rd and later \txN of a paragraph are ignored.
constexpr int kMaxTabStops = 32;  // per paragraph; more are not taken

// Paragraph formatting, in twips. The tab stops are fixed arrays, so copying a State at each '{'
// allocates nothing.
struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int leftTw = 0;
    int rightTw = 0;
    int firstTw = 0;
    int beforeTw = 0;
    int afterTw = 0;
    // Tab stops in twips from the left edge, with their kind (\tqr, \tqc before \txN).
    std::array<qint16, kMaxTabStops> tabTw{};
    std::array<quint8, kMaxTabStops> tabKind{};
    // Number of entries used in tabTw and tabKind.
    quint8 tabCount = 0;
    // Kind for the next \txN; set by \tqr or \tqc and reset to left after each \txN.
    quint8 nextTabKind = QTextOption::LeftTab;
};

// The formatting and destination of one open group; stack_.back() is the group being read.
struct State {
    CharState ch;
    ParaState para;
    Dest dest = Dest::Text;
    int uc = 1;  // fallback characters after \uN
};

// One entry of the font table, indexed by its \fN number in fonts_.
struct FontDef {
    QString name;
    // Also holds kSymbolCodePage for symbol fonts.
    int codePage = 0;  // 0: the document's code page
};

// 22 inches times 1440 twips an inch.
constexpr int kMaxTwips = 31680;      // 22 inches: the largest indent or spacing taken
constexpr int kMaxHalfPoints = 3276;  // 1638 pt, the largest font size word processors allow
constexpr int kMaxUnicodeSkip = 1000;
constexpr int kMaxFontFamilies = 64;  // distinct font families kept per document

// Only ASCII letters make up a control word's name.
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
// Value of one hex digit, or -1 when the character is not one.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Characters that may not stand in the document's text as they are.
QString sanitized(const QString& text) {
    // Builds a new string, dropping or replacing characters one by one; the input is left as it
    // is.
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // A surrogate is kept only as part of a high-low pair; a lone one of either kind becomes
        // U+FFFD.
        if (c.isHighSurrogate()) {
            if (i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                out.append(c);
                out.append(text.at(++i));
            } else {
                out.append(QChar::ReplacementCharacter);
            }
            continue;
        }
        if (c.isLowSurrogate()) {
            out.append(QChar::ReplacementCharacter);
            continue;
        }
        // Control characters are dropped, except tab. Line and paragraph breaks reach the document
        // only through LineSeparator and insertBlock.
        if (u < 0x20 && u != u'\t') continue;
        // Symbol fonts' characters as Word stores them (U+F000 + byte): the bullets become
        // their Unicode twins.
        if (u >= 0xF020 && u <= 0xF0FF && symbolFontChar(uchar(u - 0xF000)) != u - 0xF000) {
            out.append(QChar(symbolFontChar(uchar(u - 0xF000))));
            continue;
        }
        // U+2029 is the character QTextDocument uses between blocks; inserted as text it would
        // split a block without the reader's block format. It becomes a line break inside the
        // paragraph.
        if (u == 0x2029) {
            out.append(QChar::LineSeparator);
            continue;
        }
        // Marks QTextDocument keeps for frames and objects, and non-characters.
        if (u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC || u == 0xFFFE || u == 0xFFFF) {
            out.append(QChar::ReplacementCharacter);
            continue;
        }
        out.append(c);
    }
    return out;
}

// Reads one RTF byte array into a document; it is built for a single run() call. p_ and end_ point
// into the caller's bytes, which must stay alive while the reader exists.
class Reader {
public:
    // The reserve matches the deepest stack openGroup allows (kMaxRtfGroupDepth + 1 States), so
    // push_back never reallocates.
    Reader(const QByteArray& data, QTextDocument* doc)
        : p_(data.constData()), end_(data.constData() + data.size()), cursor_(doc) {
        stack_.reserve(kMaxRtfGroupDepth + 1);
        stack_.push_back(State());
    }

    // Dispatches on each byte: braces open and close groups, a backslash starts a control word or
    // symbol, and any other byte is text.
    void run() {
        // One edit for the whole file: the document does its bookkeeping once, at the end.
        cursor_.beginEditBlock();
        while (p_ < end_) {
            const char c = *p_;
            switch (c) {
                case '{':
                    ++p_;
                    flushText();
                    ucSkip_ = 0;
                    openGroup();
                    break;
                case '}':
                    ++p_;
                    flushText();
                    ucSkip_ = 0;
                    closeGroup();
                    break;
                case '\\':
                    ++p_;
                    readControl();
                    break;
                // Raw line breaks in RTF are not text; paragraphs come from \par.
                case '\r':
                case '\n':
                    ++p_;
                    break;
                default:
                    ++p_;
                    if (ucSkip_ > 0) {
                        --ucSkip_;
                        break;
                    }
                    textByte(c);
                    break;
            }
        }
        finish();
        cursor_.endEditBlock();
    }

private:
    // The group being read.
    State& state() { return stack_.back(); }

    // True inside a skipped destination, and inside any group past the nesting cap that opened
    // within one.
    bool skipping() const { return stack_.back().dest == Dest::Skip || overflowSkipFrom_ > 0; }

    // --- groups

    void openGroup() {
        // Past the cap no State is pushed; only the number of extra open groups is counted, and
        // they share the deepest kept State.
        if (overflow_ > 0 || int(stack_.size()) > kMaxRtfGroupDepth) {
            ++overflow_;
            return;
        }
        stack_.push_back(stack_.back());
    }

    // Past the cap, a '}' only undoes one extra group. Example: a skip started when overflow_ was
    // 3; the '}' that brings overflow_ down to 2 ends the skip.
    void closeGroup() {
        if (overflow_ > 0) {
            --overflow_;
            if (overflow_ < overflowSkipFrom_) overflowSkipFrom_ = 0;
            return;
        }
        // A stray '}' can never pop the document's base State.
        if (stack_.size() <= 1) return;  // a closing brace too many
        const Dest leaving = stack_.back().dest;
        stack_.pop_back();
        // Entries such as {\f0\fnil Arial;} sit in inner groups that inherit Dest::FontTable;
        // closing one ends an entry left without its ';'.
        if (leaving == Dest::FontTable) endFontEntry();
    }

    // Starts skipping the current group's content.
    void skipGroup() {
        // Past the cap the skip is recorded as the level of overflow_ where it began, since there
        // is no State of its own to mark.
        if (overflow_ > 0) {
            if (overflowSkipFrom_ == 0) overflowSkipFrom_ = overflow_;
            return;
        }
        state().dest = Dest::Skip;
    }

    // --- control words and symbols

    void readControl() {
        // A backslash at the very end of the data is ignored.
        if (p_ >= end_) return;
        const char c = *p_;
        // A control symbol is the backslash and one non-letter character.
        if (!isLetter(c)) {
            ++p_;
            controlSymbol(c);
            return;
        }
        const char* nameStart = p_;
        while (p_ < end_ && isLetter(*p_)) ++p_;
        const std::string_view name(nameStart, size_t(p_ - nameStart));
        bool negative = false;
        // A '-' is a sign only when a digit follows it; otherwise it stays in the text.
        if (p_ + 1 < end_ && *p_ == '-' && isDigit(p_[1])) {
            negative = true;
            ++p_;
        }
        bool hasParam = false;
        qint64 value = 0;
        while (p_ < end_ && isDigit(*p_)) {
            hasParam = true;
            if (value < 10000000000LL) value = value * 10 + (*p_ - '0');
            ++p_;
        }
        // Only a single space is the delimiter of the control word and is consumed; any other
        // character is read next.
        if (p_ < end_ && *p_ == ' ') ++p_;
        value = std::min<qint64>(value, 2147483647LL);
        const int param = int(negative ? -value : value);
        controlWord(name, hasParam, param);
    }

    void controlSymbol(char c) {
        if (c == '\'') {
            int byte = -1;
            if (p_ < end_ && hexValue(*p_) >= 0) {
                byte = hexValue(*p_++);
                if (p_ < end_ && hexValue(*p_) >= 0) byte = byte * 16 + hexValue(*p_++);
            }
            if (ucSkip_ > 0) {
                --ucSkip_;
                return;
            }
            if (byte >= 0) textByte(char(byte));
            return;
        }
        if (ucSkip_ > 0) {
            --ucSkip_;
            return;
        }
        switch (c) {
            // Escaped braces and backslash are literal text bytes.
            case '\\':
            case '{':
            case '}':
                textByte(c);
                break;
            case '~':
                appendChar(0x00A0);
                break;
            case '-':
                appendChar(0x00AD);
                break;
            case '_':
                appendChar(0x2011);
                break;
            case '\t':
                appendChar(u'\t');
                break;
            // \* marks the group it stands in as a destination to skip, whatever word follows.
            case '*':
                flushText();
                skipGroup();
                break;
            // A backslash before a raw line break acts as \par.
            case '\r':
            case '\n':
                flushText();
                endParagraph();
                break;
            default:
                break;  // \| \: and unknown symbols
        }
    }

    void controlWord(std::string_view name, bool hasParam, int param) {
        const auto& table = keywords();
        // No name in the table is longer than 32 letters, so longer names are not looked up.
        // Unknown words get the placeholder Kw::Rtf, but `known` keeps them from acting.
        const auto it = name.size() <= 32 ? table.find(name) : table.end();
        const bool known = it != table.end();
        const Kw kw = known ? it->second.kw : Kw::Rtf;

        if (known && kw == Kw::Bin) {
            flushText();
            // \binN skips N raw bytes, at most to the end of the data, and the whole binary run
            // counts as one fallback character.
            if (hasParam && param > 0) p_ += std::min<qint64>(param, end_ - p_);
            if (ucSkip_ > 0) --ucSkip_;
            return;
        }
        // A fallback never holds another \uN: a writer that left the fallback out goes on with
        // its next character.
        if (known && kw == Kw::Unicode) ucSkip_ = 0;
        if (ucSkip_ > 0) {
            --ucSkip_;
            return;
        }
        if (!known) return;
        if (kw == Kw::Unicode) {
            if (!hasParam) return;
            const int code = param < 0 ? param + 65536 : param;
            if (code > 0 && code <= 0xFFFF) appendChar(char16_t(code));
            ucSkip_ = state().uc;
            return;
        }
        if (kw == Kw::Char) {
            appendChar(it->second.ch);
            return;
        }
        // Formatting changes below must not apply to text already gathered, which carries one
        // format.
        flushText();

        switch (kw) {
            case Kw::Par:
                endParagraph();
                return;
            case Kw::Row:
                // \cell ends are counted and written as tabs in front of the next text, so the
                // last cell end before \row leaves no tab: "A\cell B\cell\row" gives "A", a tab,
                // "B".
                pendingCells_ = 0;
                endParagraph();
                return;
            case Kw::Sect:
                // A \sect, \page or \column right after \par makes no empty paragraph.
                if (blockHasContent_) endParagraph();
                return;
            case Kw::Line:
                appendChar(QChar::LineSeparator);
                return;
            case Kw::Tab:
                appendChar(u'\t');
                return;
            case Kw::Cell:
                // Cell ends inside skipped groups or tables are not counted.
                if (!skipping() && stack_.back().dest == Dest::Text) ++pendingCells_;
                return;
            case Kw::SkipDest:
                skipGroup();
                return;
            default:
                break;
        }

        // Beyond the nesting cap formatting stays that of the deepest kept group.
        if (overflow_ > 0) {
            if (kw == Kw::FontTable || kw == Kw::ColorTable) skipGroup();
            return;
        }

        // Words of the document's header count only where they are read as such.
        const bool header =
            kw == Kw::AnsiCpg || kw == Kw::Mac || kw == Kw::Pc || kw == Kw::Pca || kw == Kw::Deff;
        // A \deff or code page word inside a skipped destination does not change the document.
        if (header && skipping()) return;

        State& s = state();
        CharState& ch = s.ch;
        ParaState& para = s.para;
        // True for a bare word and any nonzero parameter; \b0 turns bold off.
        const bool on = !hasParam || param != 0;
        switch (kw) {
            case Kw::FontTable:
                // A font or colour table inside a skipped group stays skipped.
                if (s.dest != Dest::Skip) s.dest = Dest::FontTable;
                break;
            case Kw::ColorTable:
                if (s.dest != Dest::Skip) {
                    s.dest = Dest::ColorTable;
                    // Components start at zero for the first entry.
                    red_ = green_ = blue_ = 0;
                    colorSet_ = false;
                }
                break;
            case Kw::AnsiCpg:
                if (hasParam && decoders_.isKnown(param)) documentCodePage_ = param;
                break;
            case Kw::Ansi:
            case Kw::Rtf:
                break;
            case Kw::Mac:
                documentCodePage_ = 10000;
                break;
            case Kw::Pc:
                documentCodePage_ = 437;
                break;
            case Kw::Pca:
                documentCodePage_ = 850;
                break;
            case Kw::Deff:
                if (hasParam) defaultFont_ = param;
                break;
            case Kw::Font:
                if (!hasParam) break;
                // In the font table \fN opens a new entry, closing the previous one; elsewhere it
                // selects the font. fonts_[param] creates the entry with an empty name.
                if (s.dest == Dest::FontTable) {
                    endFontEntry();
                    fontEntry_ = param;
                    fontEntryOpen_ = true;
                    fonts_[param];  // noted even when it has no name
                } else {
                    ch.font = param;
                }
                break;
            case Kw::FCharset:
                // fontCpgSet_ is reset with each entry, so \cpgN wins over \fcharsetN in either
                // order within one entry.
                if (s.dest == Dest::FontTable && fontEntryOpen_ && hasParam) {
                    FontDef& f = fonts_[fontEntry_];
                    const int cp = codePageOfCharset(param);
                    // An explicit \cpgN wins over the character set.
                    if (!fontCpgSet_) f.codePage = cp;
                }
                break;
            case Kw::Cpg:
                if (s.dest == Dest::FontTable && fontEntryOpen_ && hasParam &&
                    decoders_.isKnown(param)) {
                    fonts_[fontEntry_].codePage = param;
                    fontCpgSet_ = true;
                }
                break;
            case Kw::Red:
                // Components are clamped to the 0 to 255 range of QColor.
                red_ = std::clamp(param, 0, 255);
                colorSet_ = true;
                break;
            case Kw::Green:
                green_ = std::clamp(param, 0, 255);
                colorSet_ = true;
                break;
            case Kw::Blue:
                blue_ = std::clamp(param, 0, 255);
                colorSet_ = true;
                break;
            case Kw::Plain:
                // Resets every character property, including the font, to its default.
                ch = CharState();
                break;
            case Kw::Bold:
                ch.bold = on;
                break;
            case Kw::Italic:
                ch.italic = on;
                break;
            case Kw::Underline:
                ch.underline = on;
                break;
            case Kw::UnderlineNone:
                ch.underline = false;
                break;
            case Kw::Strike:
                ch.strike = on;
                break;
            case Kw::Hidden:
                ch.hidden = on;
                break;
            case Kw::FontSize:
                // \fs alone restores 12 pt; a size of zero, negative or above kMaxHalfPoints is
                // ignored and the previous size stays.
                if (!hasParam)
                    ch.halfPoints = 24;
                else if (param > 0 && param <= kMaxHalfPoints)
                    ch.halfPoints = param;
                break;
            case Kw::Color:
                // \cf0 is the automatic colour; charFormat sets no colour for it.
                if (hasParam && param >= 0) ch.color = param;
                break;
            case Kw::Super:
                ch.vertical = 1;
                break;
            case Kw::Sub:
                ch.vertical = -1;
                break;
            case Kw::NoSuperSub:
                ch.vertical = 0;
                break;
            case Kw::Pard:
                // Resets alignment, indents, spacing and tab stops; character formatting is not
                // touched.
                para = ParaState();
                break;
            case Kw::AlignLeft:
                para.align = Qt::AlignLeft;
                break;
            case Kw::AlignCenter:
                para.align = Qt::AlignHCenter;
                break;
            case Kw::AlignRight:
                para.align = Qt::AlignRight;
                break;
            case Kw::AlignJustify:
                para.align = Qt::AlignJustify;
                break;
            case Kw::LeftIndent:
                // Indents may be negative here; blockFormat clamps left and right to zero but
                // keeps a negative first-line indent.
                para.leftTw = std::clamp(param, -kMaxTwips, kMaxTwips);
                break;
            case Kw::RightIndent:
                para.rightTw = std::clamp(param, -kMaxTwips, kMaxTwips);
                break;
            case Kw::FirstIndent:
                para.firstTw = std::clamp(param, -kMaxTwips, kMaxTwips);
                break;
            case Kw::SpaceBefore:
                // Paragraph spacing is never negative.
                para.beforeTw = std::clamp(param, 0, kMaxTwips);
                break;
            case Kw::SpaceAfter:
                para.afterTw = std::clamp(param, 0, kMaxTwips);
                break;
            case Kw::TabRight:
                para.nextTabKind = QTextOption::RightTab;
                break;
            case Kw::TabCenter:
                para.nextTabKind = QTextOption::CenterTab;
                break;
            case Kw::TabStop:
                // The stop is kept only when positive and while room remains; it fits in qint16
                // because kMaxTwips is below 32767. The kind resets even when the stop is
                // rejected.
                if (hasParam && param > 0 && para.tabCount < kMaxTabStops) {
                    para.tabTw[para.tabCount] = qint16(std::min(param, kMaxTwips));
                    para.tabKind[para.tabCount] = para.nextTabKind;
                    ++para.tabCount;
                }
                para.nextTabKind = QTextOption::LeftTab;
                break;
            case Kw::UnicodeSkip:
                if (hasParam) s.uc = std::clamp(param, 0, kMaxUnicodeSkip);
                break;
            default:
                break;
        }
    }

    // --- text

    void textByte(char c) {
        // Text bytes are buffered and decoded later in runs, so code pages with multi-byte
        // characters see whole sequences.
        if (skipping()) return;
        switch (stack_.back().dest) {
            case Dest::Text:
                // Hidden text is dropped.
                if (!stack_.back().ch.hidden) pendingBytes_.append(c);
                break;
            case Dest::FontTable:
                // ';' ends a font entry; name bytes are kept only while an entry is open.
                if (c == ';')
                    endFontEntry();
                else if (fontEntryOpen_)
                    fontNameBytes_.append(c);
                break;
            case Dest::ColorTable:
                // Each ';' adds one colour. An entry with no components, as in "\colortbl;", adds
                // an invalid QColor, the automatic colour, so \cfN indexes stay aligned.
                if (c == ';') {
                    colors_.append(colorSet_ ? QColor(red_, green_, blue_) : QColor());
                    red_ = green_ = blue_ = 0;
                    colorSet_ = false;
                }
                break;
            case Dest::Skip:
                break;
        }
    }

    // Pending bytes are decoded first so the character lands after them, in order.
    void appendChar(char16_t u) {
        if (skipping() || stack_.back().dest != Dest::Text || stack_.back().ch.hidden) return;
        decodePending();
        text_.append(QChar(u));
    }
    void appendChar(QChar c) { appendChar(c.unicode()); }

    // Font -1 means the \deff font; a font with no code page of its own, or no entry, uses the
    // document's code page.
    int codePageOf(int font) const {
        const auto it = fonts_.constFind(font < 0 ? defaultFont_ : font);
        if (it != fonts_.constEnd() && it->codePage != 0) return it->codePage;
        return documentCodePage_;
    }

    // Uses the code page of the font in force now, which is why every font change comes after a
    // flushText.
    void decodePending() {
        if (pendingBytes_.isEmpty()) return;
        text_ += decoders_.decode(pendingBytes_, codePageOf(stack_.back().ch.font));
        pendingBytes_.clear();
    }

    // Puts the gathered text into the document as one run with the current character format. Text
    // that sanitized() empties entirely inserts nothing and leaves pending cells for the next
    // text.
    void flushText() {
        decodePending();
        if (text_.isEmpty()) return;
        QString text = sanitized(text_);
        text_.clear();
        if (text.isEmpty()) return;
        if (pendingCells_ > 0) {
            text.prepend(QString(pendingCells_, QLatin1Char('\t')));
            pendingCells_ = 0;
        }
        cursor_.insertText(text, charFormat());
        blockHasContent_ = true;
    }

    // RTF paragraph properties apply at the paragraph mark, so the finished block gets the format
    // in force now. The new block starts with the same format, which its own end overwrites.
    void endParagraph() {
        if (skipping() || stack_.back().dest != Dest::Text) return;
        cursor_.setBlockFormat(blockFormat());
        cursor_.insertBlock(blockFormat(), charFormat());
        blockHasContent_ = false;
        pendingCells_ = 0;
        ++paragraphs_;
    }

    // The first name of an entry is kept. It is decoded in the font's own code page, so a
    // \fcharset before the name governs it.
    void endFontEntry() {
        if (!fontEntryOpen_) return;
        FontDef& f = fonts_[fontEntry_];
        if (f.name.isEmpty())
            f.name = decoders_.decode(fontNameBytes_, f.codePage ? f.codePage : documentCodePage_)
                         .trimmed();
        fontNameBytes_.clear();
        fontEntryOpen_ = false;
        fontCpgSet_ = false;
    }

    // Symbol fonts get no family, so the Unicode bullets from symbolFontChar show in the ordinary
    // font. Colour indexes outside the table, or pointing at an automatic entry, give no
    // foreground.
    QTextCharFormat charFormat() const {
        const CharState& ch = stack_.back().ch;
        QTextCharFormat f;
        f.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(ch.italic);
        f.setFontUnderline(ch.underline);
        f.setFontStrikeOut(ch.strike);
        f.setFontPointSize(ch.halfPoints / 2.0);
        const auto font = fonts_.constFind(ch.font < 0 ? defaultFont_ : ch.font);
        if (font != fonts_.constEnd() && !font->name.isEmpty() &&
            font->codePage != kSymbolCodePage && familyAllowed(font->name))
            f.setFontFamilies(QStringList{font->name});
        if (ch.color > 0 && ch.color < colors_.size() && colors_.at(ch.color).isValid())
            f.setForeground(colors_.at(ch.color));
        if (ch.vertical > 0) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        if (ch.vertical < 0) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        return f;
    }

    // QTextDocument finds formats by a hash that does not tell font family lists apart, so
    // thousands of families would make every insertion slow. Real documents use a few.
    bool familyAllowed(const QString& name) const {
        // The first kMaxFontFamilies distinct names are given to the text; later ones keep the
        // default family. families_ is mutable because charFormat, which is const, fills it.
        if (families_.contains(name)) return true;
        if (families_.size() >= kMaxFontFamilies) return false;
        families_.insert(name);
        return true;
    }

    // 1440 twips an inch over 96 pixels an inch gives 15 twips a pixel. Left and right margins
    // below zero become zero.
    QTextBlockFormat blockFormat() const {
        const ParaState& para = stack_.back().para;
        constexpr double kTwipsPerPx = 15.0;  // 1440 twips an inch, 96 pixels an inch
        QTextBlockFormat f;
        f.setAlignment(para.align);
        f.setLeftMargin(std::max(0, para.leftTw) / kTwipsPerPx);
        f.setRightMargin(std::max(0, para.rightTw) / kTwipsPerPx);
        f.setTextIndent(para.firstTw / kTwipsPerPx);
        f.setTopMargin(para.beforeTw / kTwipsPerPx);
        f.setBottomMargin(para.afterTw / kTwipsPerPx);
        // RTF measures tab stops from the left margin, QTextDocument from where the line begins;
        // they are placed for the first line, where a list item's bullet or number stands.
        // A hanging first line has a tab stop where the other lines begin, so that the tab
        // after the bullet reaches the text, as in word processors.
        const int firstLineTw = std::max(0, para.leftTw + para.firstTw);
        QList<QTextOption::Tab> tabs;
        bool atIndent = false;
        for (int i = 0; i < para.tabCount; ++i) {
            // Stops at or before the first line's start have no place in QTextDocument's measure
            // and are dropped.
            if (para.tabTw[i] <= firstLineTw) continue;
            tabs.append(QTextOption::Tab((para.tabTw[i] - firstLineTw) / kTwipsPerPx,
                                         QTextOption::TabType(para.tabKind[i])));
            atIndent = atIndent || para.tabTw[i] == para.leftTw;
        }
        if (para.firstTw < 0 && para.leftTw > 0 && !atIndent)
            tabs.append(QTextOption::Tab(std::min(-para.firstTw, para.leftTw) / kTwipsPerPx,
                                         QTextOption::LeftTab));
        // The added indent tab may come after larger stops, so the list is sorted.
        std::sort(tabs.begin(), tabs.end(),
                  [](const QTextOption::Tab& a, const QTextOption::Tab& b) {
                      return a.position < b.position;
                  });
        if (!tabs.isEmpty()) f.setTabPositions(tabs);
        return f;
    }

    // Called once after the last byte.
    void finish() {
        flushText();
        // The paragraph mark that ends the last paragraph opens no paragraph of its own.
        if (!blockHasContent_ && paragraphs_ > 0)
            cursor_.deletePreviousChar();
        else
            cursor_.setBlockFormat(blockFormat());
    }

    const char* p_;
    const char* end_;
    // Writes into the document given to the constructor.
    QTextCursor cursor_;
    Decoders decoders_;

    std::vector<State> stack_;
    int overflow_ = 0;          // groups open beyond the nesting cap
    int overflowSkipFrom_ = 0;  // while overflow_ is at least this (> 0), content is skipped
    int ucSkip_ = 0;            // fallback characters still to skip after \uN

    // Changed only by \ansicpg with a known page, \mac, \pc or \pca.
    int documentCodePage_ = kDefaultCodePage;
    // -1 until \deffN; charFormat and codePageOf then find no font entry for it.
    int defaultFont_ = -1;
    QHash<int, FontDef> fonts_;
    // Number of the font table entry being read.
    int fontEntry_ = 0;
    bool fontEntryOpen_ = false;
    // Set by \cpgN within the current entry; reset by endFontEntry.
    bool fontCpgSet_ = false;
    QByteArray fontNameBytes_;
    mutable QSet<QString> families_;  // font families given to the text so far
    // Colour table in order; \cfN indexes it directly.
    QList<QColor> colors_;
    // Components of the colour table entry being read.
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorSet_ = false;

    QByteArray pendingBytes_;  // text bytes not yet decoded
    QString text_;             // decoded text not yet in the document, all in the current format
    int pendingCells_ = 0;     // cell ends of this row not yet written as tabs
    // Whether text went into the current block since the last paragraph end.
    bool blockHasContent_ = false;
    // Paragraph ends written; finish() deletes a trailing empty block only when there was at least
    // one.
    int paragraphs_ = 0;
};

// Skips a UTF-8 byte order mark and leading blanks and line breaks. Returns the offset of "{\rtf",
// or -1 when the data does not start with it.
qsizetype rtfStart(const QByteArray& data) {
    qsizetype i = 0;
    if (data.startsWith("\xEF\xBB\xBF")) i = 3;
    while (i < data.size() &&
           (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return data.mid(i, 5) == "{\\rtf" ? i : -1;
}

}  // namespace

// True for data that loadRtf would accept.
bool isRtf(const QByteArray& data) {
    return rtfStart(data) >= 0;
}

// Returns false, leaving the document as it is, when the data is not RTF or doc is null. On
// success the old content is replaced.
bool loadRtf(const QByteArray& data, QTextDocument* doc, QString* plainText) {
    if (plainText) plainText->clear();
    const qsizetype start = rtfStart(data);
    if (start < 0 || !doc) return false;

    // The load is not recorded as an undoable edit; the caller's undo setting comes back
    // afterwards.
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    doc->clear();
    {
        // fromRawData does not copy; the reader sits in its own block so it is gone before the
        // document is touched again.
        Reader reader(QByteArray::fromRawData(data.constData() + start, data.size() - start), doc);
        reader.run();
    }
    doc->setUndoRedoEnabled(undo);

    if (plainText) {
        QString text;
        // Blocks are joined with '\n' and line breaks inside a block become '\n' too, so the plain
        // text has one line per visual line.
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            if (b != doc->begin()) text += QLatin1Char('\n');
            text += b.text();
        }
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        *plainText = text;
    }
    return true;
}

// Returns false when the file cannot be opened or is larger than kMaxRtfFileSize. The size is
// checked twice: before reading and on the bytes read, reading one byte past the limit, so a file
// whose reported size is smaller than its content is still refused.
bool loadRtfFile(const QString& path, QTextDocument* doc, QString* plainText) {
    if (plainText) plainText->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const qint64 size = file.size();
    if (size > kMaxRtfFileSize) return false;
    const QByteArray data = file.read(kMaxRtfFileSize + 1);
    if (data.size() > kMaxRtfFileSize) return false;
    return loadRtf(data, doc, plainText);
}
