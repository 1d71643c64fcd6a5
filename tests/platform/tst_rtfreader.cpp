/*
 * Tests the RTF loader (loadRtf, loadRtfFile, isRtf) on real files, short hand-written snippets
 * and damaged or random input. textOf returns only the extracted text, or "<not RTF>" when the
 * data is refused. styleOf, formatOf and blockOf locate the first case-sensitive match of a
 * fragment in the loaded QTextDocument and read its character or paragraph format. The rtf and
 * cp1251 helpers build inputs with a Windows-1251 header and raw 8-bit bytes. Lengths in twips are
 * expected as pixels at twips / 15, so 1440 twips is 96 px, and the random tests use fixed seeds
 * so that a failure can be reproduced.
 */
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QStringList>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

#include "RtfReader.h"
#include "TestEnvironment.h"
#include "TestMain.h"

namespace {

QString dataPath(const QString& name) {
    // QUENDRAL_RTF_TEST_DATA must be a string literal, because it is joined with "/" at compile
    // time.
    return QStringLiteral(QUENDRAL_RTF_TEST_DATA "/") + name;
}

// Returns an empty array on failure; callers check for that so a missing data file fails the test
// instead of being loaded as empty input.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

// Text of RTF data as loadRtf gives it; "<not RTF>" when it refuses the data.
QString textOf(const QByteArray& rtf, QTextDocument* doc = nullptr) {
    // The local document takes the output when the caller does not need it, so only the text is
    // returned.
    QTextDocument own;
    QString text;
    if (!loadRtf(rtf, doc ? doc : &own, &text)) return QStringLiteral("<not RTF>");
    return text;
}

// A short description of the character format of a piece of text: "bold italic underline strike
// 12pt". "<missing>" when the text is not in the document, "<mixed>" when its characters differ
// in format.
QString styleOf(const QTextDocument& doc, const QString& fragment) {
    // Only the first case-sensitive match is probed. Every character in it is compared with the
    // first one, and any difference makes the result "<mixed>".
    const QTextCursor found = doc.find(fragment, 0, QTextDocument::FindCaseSensitively);
    if (found.isNull()) return QStringLiteral("<missing>");
    QTextCursor probe(const_cast<QTextDocument*>(&doc));
    QTextCharFormat first;
    for (int pos = found.selectionStart(); pos < found.selectionEnd(); ++pos) {
        probe.setPosition(pos + 1);  // the format of the character before the cursor
        const QTextCharFormat f = probe.charFormat();
        if (pos == found.selectionStart())
            first = f;
        else if (f != first)
            return QStringLiteral("<mixed>");
    }
    QStringList parts;
    // Words come in a fixed order (bold, italic, underline, strike, super, sub) and the point size
    // always ends the string, so unformatted text reads as "12pt". Weights above Bold count as
    // bold.
    if (first.fontWeight() >= QFont::Bold) parts << QStringLiteral("bold");
    if (first.fontItalic()) parts << QStringLiteral("italic");
    if (first.fontUnderline()) parts << QStringLiteral("underline");
    if (first.fontStrikeOut()) parts << QStringLiteral("strike");
    if (first.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        parts << QStringLiteral("super");
    if (first.verticalAlignment() == QTextCharFormat::AlignSubScript)
        parts << QStringLiteral("sub");
    parts << QString::number(first.fontPointSize()) + QStringLiteral("pt");
    return parts.join(QLatin1Char(' '));
}

// Unlike styleOf this looks at the first matched character only, and returns a default format when
// the fragment is absent.
QTextCharFormat formatOf(const QTextDocument& doc, const QString& fragment) {
    const QTextCursor found = doc.find(fragment, 0, QTextDocument::FindCaseSensitively);
    if (found.isNull()) return QTextCharFormat();
    QTextCursor probe(const_cast<QTextDocument*>(&doc));
    probe.setPosition(found.selectionStart() + 1);
    return probe.charFormat();
}

// Returns the paragraph format of the block holding the first match.
QTextBlockFormat blockOf(const QTextDocument& doc, const QString& fragment) {
    return doc.find(fragment, 0, QTextDocument::FindCaseSensitively).block().blockFormat();
}

// The header declares code page 1251 and font 0 with charset 204; the body goes in before the
// final closing brace.
QByteArray rtf(const char* body) {
    return QByteArray(
               "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 "
               "Arial;}}") +
           body + "}";
}

// Gives raw Windows-1251 bytes, for tests that put 8-bit text straight into the RTF.
QByteArray cp1251(const QString& s) {
    QStringEncoder enc("windows-1251");
    return enc.encode(s);
}

}  // namespace

class TestRtfReader : public QObject {
    Q_OBJECT
private slots:
    void writerFile();
    void wordFile();
    void supportFileText();
    void loadsFromFile();

    void bytesInCodePage1251();
    void codePagesOfDocumentAndFonts();
    void unicodeEscapes();
    void unicodeFallbackSkipping();
    void skippedDestinationsShowNoText();
    void escapedAndSpecialCharacters();
    void formattingIsScopedByGroups();
    void paragraphsAndBreaks();
    void tableRowsAndCells();
    void tabStops();
    void listItemsHangTheirText();

    void notRtf_data();
    void notRtf();
    void notRtfLeavesDocumentAlone();
    void byteOrderMarkAndLeadingSpace();
    void binaryGarbageAfterHeader();
    void randomMutationsOfRealFile();
    void truncatedFile();
    void unbalancedBraces();
    void deepNesting();
    void hugeBin();
    void absurdParameters();
    void nulBytesAndControlCharacters();
    void longDocument();
};

// --- Real files --------------------------------------------------------------------------------

void TestRtfReader::writerFile() {
    const QByteArray data = readFile(dataPath(QStringLiteral("writer_ru.rtf")));
    QVERIFY(!data.isEmpty());
    QTextDocument doc;
    QString text;
    QVERIFY(loadRtf(data, &doc, &text));
    // Paragraphs are joined by \n, list items begin with U+2022 and a tab, table cells are
    // separated by tabs, and the no-break space is kept.
    const QString expected = QStringLiteral(
        "Листок нетрудоспособности: жирный, курсив, подчёркнутый и крупный текст.\n"
        "Второй абзац с\u00A0неразрывным пробелом.\n"
        "\u2022\tПервый пункт \n"
        "\u2022\tВажный пункт \n"
        "Код\tПричина\n"
        "01\tзаболевание\n"
        "Ёлка, «кавычки» — тире, № 5.");
    QCOMPARE(text, expected);
    // Seven blocks, one for each line of the expected text.
    QCOMPARE(doc.blockCount(), 7);

    QCOMPARE(styleOf(doc, QStringLiteral("Листок нетрудоспособности")), QStringLiteral("12pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("жирный")), QStringLiteral("bold 12pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("курсив")), QStringLiteral("italic 12pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("подчёркнутый")), QStringLiteral("underline 12pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("крупный")), QStringLiteral("16pt"));
    QCOMPARE(styleOf(doc, QStringLiteral(" текст.")), QStringLiteral("12pt"));
    // Only "Важный" is bold, so the whole item reads as mixed.
    QCOMPARE(styleOf(doc, QStringLiteral("Важный пункт")), QStringLiteral("<mixed>"));
    QCOMPARE(styleOf(doc, QStringLiteral("Важный")), QStringLiteral("bold 12pt"));
    QCOMPARE(formatOf(doc, QStringLiteral("жирный")).fontFamilies().toStringList(),
             QStringList{QStringLiteral("Liberation Serif")});

    // List paragraphs keep their hanging indent: \li709 \fi-283 (twips).
    const QTextBlockFormat item = blockOf(doc, QStringLiteral("Первый пункт"));
    // 709 / 15 = 47.3 rounds to 47, and -283 / 15 = -18.9 rounds to -19.
    QCOMPARE(qRound(item.leftMargin()), qRound(709 / 15.0));
    QCOMPARE(qRound(item.textIndent()), qRound(-283 / 15.0));

    // Names from the font table, style sheet and page styles must never leak into the text.
    for (const char* font : {"Liberation", "Times New Roman", "OpenSymbol", "Arial", "DejaVu",
                             "Heading", "LibreOffice", "Default Page Style"})
        QVERIFY2(!text.contains(QLatin1String(font)), font);
}

void TestRtfReader::wordFile() {
    const QByteArray data = readFile(dataPath(QStringLiteral("word_ru.rtf")));
    QVERIFY(!data.isEmpty());
    QTextDocument doc;
    QString text;
    QVERIFY(loadRtf(data, &doc, &text));
    const QString expected = QStringLiteral(
        "Служба поддержки\n"
        "Программа Quendral печатает листки нетрудоспособности.\n"
        "Пишите: support@example.org\n"
        "\u2022\tверсия программы;\n"
        "\u2022\tфайл листка\n"
        "Gdańsk, № 7, € 5 зачёркнуто");
    QCOMPARE(text, expected);

    QCOMPARE(styleOf(doc, QStringLiteral("Служба поддержки")), QStringLiteral("bold 16pt"));
    // The trailing space shows that the bold starts exactly at the next word.
    QCOMPARE(styleOf(doc, QStringLiteral("Программа ")), QStringLiteral("11pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("Quendral")), QStringLiteral("bold 11pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("листки")), QStringLiteral("italic 11pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("support@example.org")), QStringLiteral("underline 11pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("файл листка")), QStringLiteral("14pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("зачёркнуто")), QStringLiteral("strike 11pt"));
    QCOMPARE(formatOf(doc, QStringLiteral("support@example.org")).foreground().color(),
             QColor(192, 0, 0));
    QCOMPARE(formatOf(doc, QStringLiteral("Программа")).fontFamilies().toStringList(),
             QStringList{QStringLiteral("Calibri")});
    QCOMPARE(blockOf(doc, QStringLiteral("зачёркнуто")).alignment(),
             Qt::Alignment(Qt::AlignHCenter));
    // 48 px is 720 twips divided by 15.
    QCOMPARE(qRound(blockOf(doc, QStringLiteral("версия")).leftMargin()), 48);

    // Header, footer, field instructions, hidden text, document properties and the tables.
    for (const char* hidden :
         {"колонтитул", "PAGE", "HYPERLINK", "mailto", "скрытый", "Заголовок документа", "Иванов",
          "Times", "Calibri", "Symbol", "heading", "Normal", "504b03", "_GoBack", "wordml"})
        QVERIFY2(!text.contains(QString::fromUtf8(hidden)), hidden);
}

void TestRtfReader::supportFileText() {
    // The support text shipped with the program: Windows-1251 bytes throughout.
    const QByteArray data = readFile(QStringLiteral(QUENDRAL_SOURCE_DIR "/resources/Support.rtf"));
    // The check fails if the shipped file no longer declares code page 1251, so this test always
    // covers that path.
    QVERIFY(data.contains("\\ansicpg1251"));
    QTextDocument doc;
    QString text;
    QVERIFY(loadRtf(data, &doc, &text));
    const QString expected = QStringLiteral(
        "Служба поддержки программы Quendral\n"
        "Quendral — программа для заполнения, проверки и печати листков нетрудоспособности по "
        "форме, утверждённой приказом Минздравсоцразвития России № 347н от 26 апреля 2011 г. "
        "Программа ведёт реестр выданных листков и печатает их на бланке.\n"
        "Как связаться со службой поддержки\n"
        "\u2022\tТелефон: +7 (000) 000-00-00 \n"
        "\u2022\tЭлектронная почта: support@example.org \n"
        "\u2022\tЧасы работы: по будним дням с 9:00 до 18:00 \n"
        "Администратор: замените телефон, адрес и часы работы данными своей организации. Этот "
        "текст хранится в файле Support.rtf в папке программы; его можно открыть и сохранить в "
        "LibreOffice Writer, Microsoft Word или WordPad (формат RTF).\n"
        "Что сообщить при обращении\n"
        " 1.\tВерсию программы — она показана в окне «О программе...». \n"
        " 2.\tОписание проблемы — что вы делали, что ожидали увидеть и что произошло на самом "
        "деле; точный текст сообщения об ошибке. \n"
        " 3.\tФайл листка нетрудоспособности, при работе с которым возникла проблема: сохраните "
        "листок кнопкой «Сохранить» и приложите файл к письму. \n"
        "По возможности приложите снимок экрана с сообщением об ошибке.");
    QCOMPARE(text, expected);
    QCOMPARE(styleOf(doc, QStringLiteral("Служба поддержки программы Quendral")),
             QStringLiteral("bold 18pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("Как связаться со службой поддержки")),
             QStringLiteral("bold 14pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("Телефон:")), QStringLiteral("bold 12pt"));
    // The leading space shows that the bold ends at the colon.
    QCOMPARE(styleOf(doc, QStringLiteral(" +7 (000) 000-00-00")), QStringLiteral("12pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("Администратор: замените")),
             QStringLiteral("italic 12pt"));
}

void TestRtfReader::loadsFromFile() {
    QTextDocument doc;
    QString text;
    QVERIFY(loadRtfFile(dataPath(QStringLiteral("writer_ru.rtf")), &doc, &text));
    QVERIFY(text.startsWith(QStringLiteral("Листок нетрудоспособности: жирный")));
    QCOMPARE(doc.toPlainText().left(6), QStringLiteral("Листок"));

    const QString dir = testTempDir();
    // A missing file, a folder and an empty file are all refused, and a refused load clears the
    // text.
    QVERIFY(!loadRtfFile(dir + QStringLiteral("/no-such-file.rtf"), &doc, &text));
    QVERIFY(text.isEmpty());
    QVERIFY(!loadRtfFile(dir, &doc, &text));  // a folder
    QFile empty(dir + QStringLiteral("/empty.rtf"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QVERIFY(!loadRtfFile(empty.fileName(), &doc, &text));
    // A refused file leaves the document as it was.
    QVERIFY(doc.toPlainText().startsWith(QStringLiteral("Листок")));
}

// --- Encodings ---------------------------------------------------------------------------------

void TestRtfReader::bytesInCodePage1251() {
    // Hex escapes are decoded through the declared code page 1251.
    QCOMPARE(textOf(rtf("\\f0 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2, \\'ec\\'e8\\'f0! \\'a8\\'b8 \\'b9")),
             QStringLiteral("Привет, мир! Ёё №"));
    // Without \ansicpg the program's home code page is taken.
    QCOMPARE(textOf("{\\rtf1\\ansi \\'c1\\'ee\\'eb\\'fc\\'ed\\'e8\\'f7\\'ed\\'fb\\'e9}"),
             QStringLiteral("Больничный"));
    // Upper-case hex digits, and 8-bit bytes written as they are.
    QCOMPARE(textOf("{\\rtf1\\ansi\\ansicpg1251 \\'CB\\'C8\\'D1\\'D2 " + cp1251("лист") + "}"),
             QStringLiteral("ЛИСТ лист"));
    // A \' without hex digits is dropped, one digit gives a byte of its own.
    QCOMPARE(textOf("{\\rtf1 a\\'zzb\\'4}"), QStringLiteral("azzb"));
}

void TestRtfReader::codePagesOfDocumentAndFonts() {
    QCOMPARE(textOf("{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'c0}"), QStringLiteral("café À"));
    QCOMPARE(textOf("{\\rtf1\\ansi\\ansicpg1250 \\'9a\\'e8}"), QStringLiteral("šč"));
    // A font's character set wins over the document's code page; charset 0 keeps the document's.
    QCOMPARE(textOf("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 Arial;}"
                    "{\\f1\\fcharset238 Arial CE;}{\\f2\\fcharset161 Arial Greek;}"
                    "{\\f3\\fcharset2 Symbol;}}"
                    "\\f0 \\'c4\\'e0 {\\f1 \\'b9} {\\f2 \\'e1} {\\f3 \\'b7} \\'c4\\'e0}"),
             QStringLiteral("Да ą α \u2022 Да"));
    // A code page named inside a skipped group changes nothing.
    QCOMPARE(textOf("{\\rtf1\\ansi\\ansicpg1251{\\*\\foo\\ansicpg1252\\mac}\\'c4\\'e0}"),
             QStringLiteral("Да"));
    // An unknown code page keeps the one in force.
    QCOMPARE(textOf("{\\rtf1\\ansi\\ansicpg99999 \\'c4\\'e0}"), QStringLiteral("Да"));
    // A font's \cpgN.
    QCOMPARE(textOf("{\\rtf1{\\fonttbl{\\f0\\fcharset0\\cpg1253 Greek;}}\\f0 \\'e1}"),
             QStringLiteral("α"));
}

void TestRtfReader::unicodeEscapes() {
    QCOMPARE(textOf("{\\rtf1 \\u1055?\\u1088?\\u1080?\\u1074?\\u1077?\\u1090?}"),
             QStringLiteral("Привет"));
    // Word writes characters above 32767 as negative numbers.
    QCOMPARE(textOf("{\\rtf1 \\u-30009?\\u-1280?}"), QString(QChar(0x8AC7)) + QChar(0xFB00));
    // A surrogate pair, and halves without their partner.
    QCOMPARE(textOf("{\\rtf1 \\u-10179?\\u-8704? \\u-10179?x\\u-8704?}"),
             QStringLiteral("\U0001F600 \uFFFDx\uFFFD"));
    // Symbol font characters as Word stores them map to their Unicode twins.
    QCOMPARE(textOf("{\\rtf1 \\u-3913?}"), QStringLiteral("\u2022"));
    // Zero and values outside 16 bits show nothing but still have their fallback; without a
    // number \u is no character at all.
    QCOMPARE(textOf("{\\rtf1 a\\u0?b\\u70000?c\\u d}"), QStringLiteral("abcd"));
}

void TestRtfReader::unicodeFallbackSkipping() {
    // \uc1 is the default: one fallback byte after each \uN.
    QCOMPARE(textOf("{\\rtf1 \\u1044\\'c4\\u1072\\'e0}"), QStringLiteral("Да"));
    QCOMPARE(textOf("{\\rtf1 \\uc1\\u1044 D\\u1072 a!}"), QStringLiteral("Да!"));
    // \uc2: two fallback characters, hex bytes or plain.
    QCOMPARE(textOf("{\\rtf1 \\uc2\\u8470\\'b9\\'b9 7 \\u8470 No8}"), QStringLiteral("№ 7 №8"));
    // A writer that left out the fallbacks: the next \uN is a character of its own.
    QCOMPARE(textOf("{\\rtf1 \\u1055\\u1088\\u1080?}"), QStringLiteral("При"));
    // \uc0: nothing skipped.
    QCOMPARE(textOf("{\\rtf1 \\uc0\\u1044 D}"), QStringLiteral("ДD"));
    // \ucN is scoped by groups.
    QCOMPARE(textOf("{\\rtf1 {\\uc2\\u1044 ab}\\u1072 cd}"), QStringLiteral("Даd"));
    // A group boundary ends the skipping.
    QCOMPARE(textOf("{\\rtf1 {\\uc3\\u1044 a}bc}"), QStringLiteral("Дbc"));
    // A control word counts as one fallback character; \bin with its data as one.
    QCOMPARE(textOf("{\\rtf1 \\uc2\\u1044\\'c4\\emdash x\\u1072\\bin3 ab}yz}"),
             QStringLiteral("Дxаz"));
}

void TestRtfReader::skippedDestinationsShowNoText() {
    // Font, color, style, list and info tables, page parts, pictures, objects, field instructions,
    // footnotes, shapes and unknown starred groups, each with text that must not show.
    const QByteArray data =
        "{\\rtf1\\ansi\\ansicpg1251\\deff0"
        "{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}{\\f1\\fswiss Arial "
        "{\\*\\falt Helvetica};}{\\f2 {\\*\\panose 020b0604020202020204}Verdana;}}"
        "{\\colortbl;\\red255\\green0\\blue0;}"
        "{\\stylesheet{\\s0 Normal;}{\\s1\\b heading 1;}}"
        "{\\*\\listtable{\\list{\\listlevel{\\leveltext \\'01\\u-3913 ?;}}{\\listname Bullets;}}}"
        "{\\info{\\title Secret title}{\\author Author Name}{\\company Company}}"
        "{\\*\\generator Riched20 10.0.19041}"
        "{\\header Header text\\par}{\\headerl Left header}{\\footerf First footer}"
        "{\\footer Footer text}"
        "\\pard one "
        "{\\pict\\wmetafile8\\picw100\\pich100 0100090000 hexdata}"
        "{\\object\\objemb{\\*\\objclass Excel.Sheet}{\\*\\objdata 0105000002}"
        "{\\result {\\pict 89504e47}}}"
        "two {\\*\\unknowndest invisible {nested invisible}}three "
        "{\\field{\\*\\fldinst HYPERLINK \"http://example.org\"}{\\fldrslt link}} "
        "{\\field{\\fldinst PAGE}{\\fldrslt 5}} "
        "{\\footnote\\ftnalt Footnote text}"
        "{\\*\\bkmkstart mark}four{\\*\\bkmkend mark} "
        "{\\shp{\\*\\shpinst{\\sp{\\sn fillColor}{\\sv 255}}}{\\shprslt shape result}}"
        "{\\nonshppict {\\pict 0000}}"
        "{\\*\\themedata 504b0304}{\\*\\datastore 0105}{\\*\\latentstyles\\lsdstimax376 Normal;}"
        "{\\*\\rsidtbl \\rsid1}{\\mmathPr\\mmathFont34}{\\*\\xmlnstbl {\\xmlns1 http://x}}"
        "{\\*\\pgdsctbl{\\pgdsc0 Default Page Style;}}{\\userprops{\\propname x}}"
        "{\\listoverridetable{\\listoverride\\ls1}}"
        "{\\v hidden}five\\par}";
    QTextDocument doc;
    QString text;
    QVERIFY(loadRtf(data, &doc, &text));
    // Only body text and the field results "link" and "5" remain; the shape result, footnote and
    // \v text are dropped.
    QCOMPARE(text, QStringLiteral("one two three link 5 four five"));
}

void TestRtfReader::escapedAndSpecialCharacters() {
    // "{\{}" is a group holding a literal brace.
    QCOMPARE(textOf("{\\rtf1 \\{a\\} \\\\b\\\\ {\\{}}"), QStringLiteral("{a} \\b\\ {"));
    // \~ gives U+00A0, \- U+00AD and \_ U+2011.
    QCOMPARE(textOf("{\\rtf1 a\\~b\\-c\\_d}"), QStringLiteral("a\u00A0b\u00ADc\u2011d"));
    QCOMPARE(textOf("{\\rtf1 a\\tab b\\emdash c\\endash d\\bullet e\\lquote f\\rquote "
                    "g\\ldblquote h\\rdblquote}"),
             QStringLiteral("a\tb—c–d•e‘f’g“h”"));
    // Symbols without meaning here (\| \:) and unknown control words are dropped; an unknown
    // word's delimiting space too.
    QCOMPARE(textOf("{\\rtf1 a\\|b\\:c\\unknownword d\\zzz7 e}"), QStringLiteral("abcde"));
    // A backslash at the very end.
    QCOMPARE(textOf("{\\rtf1 abc\\"), QStringLiteral("abc"));
}

void TestRtfReader::formattingIsScopedByGroups() {
    QTextDocument doc;
    // \fs counts half points: \fs20 is 10 pt, \fs40 20 pt, \fs16 8 pt and \fs30 15 pt.
    const QString text = textOf(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}\\deff0\\fs20 "
        "plain {\\b bold {\\i both} bold2} after "
        "\\b B\\b0  N \\i I\\i0  N2 \\ul U\\ulnone  N3 \\ul U2\\ul0  N4 "
        "\\uldb U3\\ul0  N5 \\strike S\\strike0  "
        "{\\fs40 big {\\fs16 small} big2} normal "
        "\\b\\i\\ul\\fs30 ALL\\plain  reset "
        "{\\f1 mono} {\\super sup}{\\sub sub} end\\b1  B1\\b2  B2}",
        &doc);
    QCOMPARE(text, QStringLiteral("plain bold both bold2 after B N I N2 U N3 U2 N4 U3 N5 S big "
                                  "small big2 normal ALL reset mono supsub end B1 B2"));
    QCOMPARE(styleOf(doc, QStringLiteral("plain")), QStringLiteral("10pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("bold ")), QStringLiteral("bold 10pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("both")), QStringLiteral("bold italic 10pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("bold2")), QStringLiteral("bold 10pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("after")), QStringLiteral("10pt"));
    // The search is case sensitive, so "B" matches the capital B after "after" and not the b of
    // "bold"; the single-letter checks below rely on the same rule.
    QCOMPARE(styleOf(doc, QStringLiteral("B")), QStringLiteral("bold 10pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("N ")), QStringLiteral("10pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("I")), QStringLiteral("italic 10pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("N2")), QStringLiteral("10pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("U")), QStringLiteral("underline 10pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("N3")), QStringLiteral("10pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("U2")), QStringLiteral("underline 10pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("N4")), QStringLiteral("10pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("U3")), QStringLiteral("underline 10pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("N5")), QStringLiteral("10pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("S")), QStringLiteral("strike 10pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("big ")), QStringLiteral("20pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("small")), QStringLiteral("8pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("big2")), QStringLiteral("20pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("normal")), QStringLiteral("10pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("ALL")), QStringLiteral("bold italic underline 15pt"));
    // \plain: back to the defaults, 12 pt.
    QCOMPARE(styleOf(doc, QStringLiteral("reset")), QStringLiteral("12pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("sup")), QStringLiteral("super 12pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("sub")), QStringLiteral("sub 12pt"));
    // \b1 and \b2 are nonzero, so both mean bold.
    QCOMPARE(styleOf(doc, QStringLiteral("B1")), QStringLiteral("bold 12pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("B2")), QStringLiteral("bold 12pt"));
    QCOMPARE(formatOf(doc, QStringLiteral("mono")).fontFamilies().toStringList(),
             QStringList{QStringLiteral("Courier New")});
    QCOMPARE(formatOf(doc, QStringLiteral("plain")).fontFamilies().toStringList(),
             QStringList{QStringLiteral("Arial")});
}

void TestRtfReader::paragraphsAndBreaks() {
    QTextDocument doc;
    // The paragraph mark that ends the last paragraph opens no empty paragraph after it.
    QCOMPARE(textOf("{\\rtf1 one\\par two\\par}", &doc), QStringLiteral("one\ntwo"));
    QCOMPARE(doc.blockCount(), 2);
    QCOMPARE(textOf("{\\rtf1 one\\par two}", &doc), QStringLiteral("one\ntwo"));
    // One, two empty paragraphs, two, and one more empty paragraph from the second trailing \par:
    // five blocks.
    QCOMPARE(textOf("{\\rtf1 one\\par\\par\\par two\\par\\par}", &doc),
             QStringLiteral("one\n\n\ntwo\n"));
    QCOMPARE(doc.blockCount(), 5);
    // \line breaks the line inside the paragraph; a backslash before a line end is \par.
    QCOMPARE(textOf("{\\rtf1 a\\line b\\\nc\\\r\nd}", &doc), QStringLiteral("a\nb\nc\nd"));
    QCOMPARE(doc.blockCount(), 3);
    QCOMPARE(doc.firstBlock().text(), QStringLiteral("a\u2028b"));
    // Line ends in the file are not text.
    QCOMPARE(textOf("{\\rtf1 con\r\ntin\nued\r}", &doc), QStringLiteral("continued"));
    // \page and \sect end a paragraph that has text, and add none after one that has ended.
    QCOMPARE(textOf("{\\rtf1 a\\page b\\par\\sect c}", &doc), QStringLiteral("a\nb\nc"));
    // An empty body gives empty text and the single empty block every QTextDocument has.
    QCOMPARE(textOf("{\\rtf1 }", &doc), QString());
    QCOMPARE(doc.blockCount(), 1);

    // Paragraph properties hold until \pard and belong to the paragraph they end.
    const QString text = textOf(
        "{\\rtf1 \\qc centred\\par right?\\qr  right\\par still right\\par\\pard left\\par"
        "\\qj\\li1440\\ri720\\fi-360\\sb240\\sa120 just\\par}",
        &doc);
    // \qr comes in the middle of "right?" but applies to that whole paragraph, and lasts until
    // \pard.
    QCOMPARE(text, QStringLiteral("centred\nright? right\nstill right\nleft\njust"));
    QCOMPARE(blockOf(doc, QStringLiteral("centred")).alignment(), Qt::Alignment(Qt::AlignHCenter));
    QCOMPARE(blockOf(doc, QStringLiteral("right?")).alignment(), Qt::Alignment(Qt::AlignRight));
    QCOMPARE(blockOf(doc, QStringLiteral("still")).alignment(), Qt::Alignment(Qt::AlignRight));
    QCOMPARE(blockOf(doc, QStringLiteral("left")).alignment(), Qt::Alignment(Qt::AlignLeft));
    const QTextBlockFormat just = blockOf(doc, QStringLiteral("just"));
    QCOMPARE(just.alignment(), Qt::Alignment(Qt::AlignJustify));
    // 1440 / 15 = 96, 720 / 15 = 48, -360 / 15 = -24, 240 / 15 = 16 and 120 / 15 = 8.
    QCOMPARE(just.leftMargin(), 96.0);
    QCOMPARE(just.rightMargin(), 48.0);
    QCOMPARE(just.textIndent(), -24.0);
    QCOMPARE(just.topMargin(), 16.0);
    QCOMPARE(just.bottomMargin(), 8.0);
}

void TestRtfReader::tableRowsAndCells() {
    // \cell becomes a tab and \row a line end. The empty cell at the start of the second row keeps
    // its tab, while no tab follows "middle" before the row ends.
    QCOMPARE(textOf("{\\rtf1 before\\par\\trowd\\cellx1000\\cellx2000\\cellx3000"
                    "\\pard\\intbl A\\cell B\\cell C\\cell\\row"
                    "\\trowd\\cellx1000\\cellx2000\\cellx3000"
                    "\\pard\\intbl \\cell middle\\cell\\cell\\row"
                    "\\pard after}"),
             QStringLiteral("before\nA\tB\tC\n\tmiddle\nafter"));
}

void TestRtfReader::tabStops() {
    QTextDocument doc;
    // \tqr and \tqc set the kind of the next \tx. The stops are defined at 1440, 4320 and 2880
    // twips and listed sorted: 96, 192 and 288 px.
    QCOMPARE(textOf("{\\rtf1 \\tx1440\\tqr\\tx4320\\tqc\\tx2880 a\\tab b\\tab c\\par"
                    "\\pard d\\par}",
                    &doc),
             QStringLiteral("a\tb\tc\nd"));
    const QList<QTextOption::Tab> tabs = doc.firstBlock().blockFormat().tabPositions();
    QCOMPARE(tabs.size(), 3);
    QCOMPARE(tabs.at(0).position, 96.0);
    QCOMPARE(tabs.at(0).type, QTextOption::LeftTab);
    QCOMPARE(tabs.at(1).position, 192.0);
    QCOMPARE(tabs.at(1).type, QTextOption::CenterTab);
    QCOMPARE(tabs.at(2).position, 288.0);
    QCOMPARE(tabs.at(2).type, QTextOption::RightTab);
    QVERIFY(doc.lastBlock().blockFormat().tabPositions().isEmpty());  // \pard
    // A hanging first line gets a stop where the other lines begin, counted from its start.
    textOf("{\\rtf1 \\li720\\fi-360 1.\\tab item\\par}", &doc);
    const QList<QTextOption::Tab> hanging = doc.firstBlock().blockFormat().tabPositions();
    QCOMPARE(hanging.size(), 1);
    QCOMPARE(hanging.at(0).position, 24.0);
}

void TestRtfReader::listItemsHangTheirText() {
    // Laid out narrow, a list item wraps; its text after the bullet and tab starts where the
    // wrapped line starts, as in the word processor that wrote the file.
    QTextDocument doc;
    QVERIFY(loadRtfFile(dataPath(QStringLiteral("writer_ru.rtf")), &doc));
    // At 110 px the first list item has to wrap.
    doc.setTextWidth(110);
    QVERIFY(doc.size().height() > 0);  // lays the document out
    const QTextBlock item = doc.find(QStringLiteral("Первый")).block();
    QVERIFY(item.isValid());
    const QTextLayout* layout = item.layout();
    QVERIFY(layout->lineCount() >= 2);
    // The bullet is at 0 and the tab at 1, so the item text starts at 2.
    const int textStart = int(item.text().indexOf(QLatin1Char('\t'))) + 1;
    QCOMPARE(textStart, 2);
    const QTextLine first = layout->lineAt(0);
    const QTextLine second = layout->lineAt(1);
    // The tab must fall within the first line, so that line holds both the bullet and the start of
    // the text.
    QVERIFY(first.textStart() < textStart && textStart < first.textStart() + first.textLength());
    const qreal bulletX = first.cursorToX(0);
    const qreal textX = first.cursorToX(textStart);
    const qreal wrappedX = second.cursorToX(second.textStart());
    // The text after the tab must start within 1 px of where the wrapped line starts.
    QVERIFY2(qAbs(textX - wrappedX) < 1.0,
             qPrintable(QStringLiteral("%1 %2").arg(textX).arg(wrappedX)));
    QVERIFY(bulletX < textX - 10);
}

// --- Bad input ---------------------------------------------------------------------------------

void TestRtfReader::notRtf_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("white space") << QByteArray(" \r\n\t ");
    QTest::newRow("plain text") << QByteArray("Листок нетрудоспособности\r\n");
    QTest::newRow("cp1251 text") << cp1251(QStringLiteral("Служба поддержки"));
    // The RTF header is there, but not at the start.
    QTest::newRow("html") << QByteArray("<html><body>{\\rtf1 x}</body></html>");
    // The header is matched case-sensitively.
    QTest::newRow("upper case") << QByteArray("{\\RTF1 text}");
    QTest::newRow("cut header") << QByteArray("{\\rt");
    QTest::newRow("brace only") << QByteArray("{");
    // The lengths are given explicitly because the data holds NUL bytes.
    QTest::newRow("utf-16") << QByteArray("\xFF\xFE{\0\\\0r\0t\0f\0", 10);
    QTest::newRow("nul first") << QByteArray("\0{\\rtf1 x}", 10);
    QByteArray binary(4096, '\0');
    // Fixed seed; the first byte is set to 0x89, so the data opens with neither a brace nor a byte
    // order mark.
    QRandomGenerator random(20240305);
    for (char& c : binary) c = char(random.bounded(256));
    binary[0] = '\x89';
    QTest::newRow("binary") << binary;
}

void TestRtfReader::notRtf() {
    QFETCH(QByteArray, data);
    QVERIFY(!isRtf(data));
    QTextDocument doc;
    // Setting text beforehand proves that a refusal clears it.
    QString text = QStringLiteral("before");
    QVERIFY(!loadRtf(data, &doc, &text));
    QVERIFY(text.isEmpty());
}

void TestRtfReader::notRtfLeavesDocumentAlone() {
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("уже открытый текст"));
    // The document keeps its text when loading is refused, and with no document even valid RTF is
    // refused.
    QVERIFY(!loadRtf("just text", &doc));
    QCOMPARE(doc.toPlainText(), QStringLiteral("уже открытый текст"));
    QVERIFY(!loadRtf("{\\rtf1 x}", nullptr));
}

void TestRtfReader::byteOrderMarkAndLeadingSpace() {
    // A UTF-8 byte order mark and leading white space are passed over, and \rtf is accepted
    // without a version number.
    QVERIFY(isRtf("\xEF\xBB\xBF{\\rtf1 x}"));
    QCOMPARE(textOf("\xEF\xBB\xBF \r\n\t{\\rtf1 x}"), QStringLiteral("x"));
    QCOMPARE(textOf("{\\rtf x}"), QStringLiteral("x"));
}

void TestRtfReader::binaryGarbageAfterHeader() {
    QRandomGenerator random(77);
    for (int round = 0; round < 50; ++round) {
        QByteArray data =
            "{\\rtf1\\ansi\\ansicpg1251 " + cp1251(QStringLiteral("Начало ")) + "\\par ";
        QByteArray garbage(8192, '\0');
        for (char& c : garbage) c = char(random.bounded(256));
        data += garbage;
        QString text;
        QTextDocument doc;
        QVERIFY(loadRtf(data, &doc, &text));
        // The paragraph before the garbage survives, including its space before \par.
        QCOMPARE(text.section(QLatin1Char('\n'), 0, 0), QStringLiteral("Начало "));
        // Only characters a document can hold.
        for (const QChar c : text) {
            // Only tab, line end and characters from U+0020 up remain, and none of the object or
            // frame markers QTextDocument uses.
            QVERIFY(c.unicode() >= 0x20 || c == u'\n' || c == u'\t');
            QVERIFY(c.unicode() != 0xFFFC && c.unicode() != 0xFDD0 && c.unicode() != 0xFDD1);
        }
    }
}

void TestRtfReader::randomMutationsOfRealFile() {
    // Real files with bytes changed at random: the reader returns and keeps most of the text.
    const QByteArray original = readFile(dataPath(QStringLiteral("word_ru.rtf")));
    QVERIFY(!original.isEmpty());
    // Bytes that mean something in RTF syntax, which makes the mutations disruptive.
    const char specials[] = {'{', '}', '\\', '\'', '\0', '9', '-', ' ', '\x80', 'u', 'b'};
    QRandomGenerator random(4242);
    int withText = 0;
    for (int round = 0; round < 300; ++round) {
        QByteArray data = original;
        const int changes = 1 + random.bounded(20);
        for (int i = 0; i < changes; ++i) {
            // Positions start at 6, so "{\rtf1" stays whole and every round must be accepted.
            const int at = 6 + random.bounded(data.size() - 6);
            data[at] = specials[random.bounded(int(sizeof specials))];
        }
        QTextDocument doc;
        QString text;
        QVERIFY(loadRtf(data, &doc, &text));
        if (text.contains(QStringLiteral("нетрудоспособности"))) ++withText;
    }
    // A stray "{\*" or "\bin" may hide the rest of a file; most files keep their text.
    QVERIFY2(withText > 150, qPrintable(QString::number(withText)));
}

void TestRtfReader::truncatedFile() {
    const QByteArray data = readFile(dataPath(QStringLiteral("writer_ru.rtf")));
    QVERIFY(!data.isEmpty());
    const QString full = textOf(data);
    const QString firstParagraph = full.section(QLatin1Char('\n'), 0, 0);
    // Cuts longer than firstPar + 4 hold the whole "\par " and so end the first paragraph.
    const int firstPar = data.indexOf("\\par ");
    QVERIFY(firstPar > 0);
    // A step of 37 covers many cut points across the file without trying every size.
    for (int size = 1; size <= data.size(); size += 37) {
        QTextDocument doc;
        QString text;
        const QByteArray cut = data.left(size);
        // Five bytes are "{\rtf", the shortest header accepted.
        QCOMPARE(loadRtf(cut, &doc, &text), size >= 5);
        // Cut anywhere after the first paragraph, the file still shows it, and shows no more
        // than the whole file does.
        if (size > firstPar + 4) QCOMPARE(text.section(QLatin1Char('\n'), 0, 0), firstParagraph);
        // All text up to the last line end must be a prefix of the full text; only the last, cut
        // paragraph may differ.
        QVERIFY(full.startsWith(text.left(text.lastIndexOf(QLatin1Char('\n')) + 1)));
    }
}

void TestRtfReader::unbalancedBraces() {
    // Closing braces too many: ignored, and text after the document's end is still shown.
    QCOMPARE(textOf("{\\rtf1 a}} b}}}"), QStringLiteral("a b"));
    // Formatting ends with the document's group even so.
    QTextDocument doc;
    QCOMPARE(textOf("{\\rtf1 {\\b a}}}}c", &doc), QStringLiteral("ac"));
    // "c" lies outside every group, so it has the default format and no bold.
    QCOMPARE(styleOf(doc, QStringLiteral("c")), QStringLiteral("12pt"));
    // Closing braces missing.
    QCOMPARE(textOf("{\\rtf1 {{{\\b a{\\i b"), QStringLiteral("ab"));
    // Only a font table that never closes: no text.
    QCOMPARE(textOf("{\\rtf1 {\\fonttbl{\\f0 Arial;}"), QString());
    QCOMPARE(textOf("{\\rtf1 x{"), QStringLiteral("x"));
    // The 100000 extra closing braces are ignored, and the text after them still shows.
    QCOMPARE(textOf(QByteArray("{\\rtf1 ") + QByteArray(100000, '}') + "y"), QStringLiteral("y"));
}

void TestRtfReader::deepNesting() {
    const int depth = 10000;
    QByteArray data = "{\\rtf1\\ansi\\ansicpg1251 ";
    data += QByteArray(depth, '{') + cp1251(QStringLiteral("глубоко")) + QByteArray(depth, '}');
    data += " after}";
    // 10000 levels of groups still give their text.
    QCOMPARE(textOf(data), QStringLiteral("глубоко after"));

    // Formatting beyond the kept depth stays that of the deepest kept group, and comes back
    // when the groups close.
    QByteArray formatted = "{\\rtf1 ";
    // The \b is opened in the 101st of the 600 groups and applies to "deep", while the \i in the
    // innermost group is not applied.
    for (int i = 0; i < 600; ++i) formatted += i == 100 ? "{\\b " : "{";
    formatted += "{\\i deep}";
    formatted += QByteArray(600, '}');
    formatted += " flat}";
    QTextDocument doc;
    QCOMPARE(textOf(formatted, &doc), QStringLiteral("deep flat"));
    QCOMPARE(styleOf(doc, QStringLiteral("deep")), QStringLiteral("bold 12pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("flat")), QStringLiteral("12pt"));

    // Destinations beyond the kept depth are still skipped.
    QByteArray skipped = "{\\rtf1 ";
    // Adding 50 to kMaxRtfGroupDepth puts the destinations past the kept depth.
    skipped += QByteArray(kMaxRtfGroupDepth + 50, '{');
    skipped += "{\\*\\secret hidden{more hidden}}{\\fonttbl{\\f0 Arial;}}{\\info x}shown";
    skipped += QByteArray(kMaxRtfGroupDepth + 50, '}');
    skipped += "}";
    QCOMPARE(textOf(skipped), QStringLiteral("shown"));

    // Only opening braces, a lot of them.
    QCOMPARE(textOf(QByteArray("{\\rtf1 ") + QByteArray(1000000, '{')), QString());
}

void TestRtfReader::hugeBin() {
    // The binary data is skipped whole, braces and all.
    QCOMPARE(textOf("{\\rtf1 a\\bin5 }{}{}b}"), QStringLiteral("ab"));
    // The four bytes "\'}}" are skipped, and the next brace closes \pict.
    QCOMPARE(textOf("{\\rtf1 a{\\pict\\bin4 \\'}}}b}"), QStringLiteral("ab"));
    // Longer than the data left: everything after it is binary.
    QCOMPARE(textOf("{\\rtf1 a\\bin99999999999999999999 xyz}"), QStringLiteral("a"));
    QCOMPARE(textOf("{\\rtf1 a\\bin2147483647 xyz}"), QStringLiteral("a"));
    // Without a length, or negative: nothing skipped.
    QCOMPARE(textOf("{\\rtf1 a\\bin b\\bin-5 c\\bin0 d}"), QStringLiteral("abcd"));
}

void TestRtfReader::absurdParameters() {
    QTextDocument doc;
    const QString text = textOf(
        "{\\rtf1{\\fonttbl{\\f99999999999999999 Big;}}{\\colortbl;\\red99999\\green-5\\blue7;}"
        "\\fs99999999999999 a\\fs-20 b\\fs0 c\\f-99999999999 d\\cf99999999999 e\\cf1 f"
        "\\li-99999999999\\ri99999999999\\fi99999999999\\sb-999999999\\sa999999999 g"
        "{\\uc99999999999\\u1044 hijk}\\u99999999999999?l\\ansicpg99999999999 \\'c4"
        "\\b99999999999999 m\\b-99999999999 n\\deff-1 o\\deff99999999999 p}",
        &doc);
    QCOMPARE(text, QStringLiteral("abcdefgДlДmnop"));
    // Sizes out of range are not taken.
    QCOMPARE(styleOf(doc, QStringLiteral("abc")), QStringLiteral("12pt"));
    // Red 99999 is clamped to 255 and green -5 to 0, while blue 7 stays.
    QCOMPARE(formatOf(doc, QStringLiteral("f")).foreground().color(), QColor(255, 0, 7));
    // A huge or negative parameter to \b still means bold.
    QCOMPARE(styleOf(doc, QStringLiteral("m")), QStringLiteral("bold 12pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("n")), QStringLiteral("bold 12pt"));
    const QTextBlockFormat block = doc.firstBlock().blockFormat();
    // 31680 / 15 = 2112 px is the largest margin or indent allowed, and the left margin is never
    // negative.
    QVERIFY(block.leftMargin() >= 0 && block.leftMargin() <= 31680 / 15.0);
    QVERIFY(block.rightMargin() <= 31680 / 15.0);
    QVERIFY(block.textIndent() <= 31680 / 15.0);
    QVERIFY(block.bottomMargin() <= 31680 / 15.0);
    // A control word of endless letters and a parameter of endless digits.
    QCOMPARE(textOf(QByteArray("{\\rtf1 x\\") + QByteArray(100000, 'a') + " y\\fs" +
                    QByteArray(100000, '9') + " z}"),
             QStringLiteral("xyz"));
}

void TestRtfReader::nulBytesAndControlCharacters() {
    // Subtracting 1 from sizeof drops only the closing NUL and keeps the NULs inside the text.
    const char raw[] =
        "{\\rtf1 a\0b\0\0c\x01\x1f"
        "d\\'00e\\u0?f}";
    QCOMPARE(textOf(QByteArray(raw, sizeof raw - 1)), QStringLiteral("abcdef"));
    // A tab byte is a tab.
    QCOMPARE(textOf("{\\rtf1 a\tb}"), QStringLiteral("a\tb"));
    // Characters QTextDocument reserves for its own structure do not get in.
    QCOMPARE(textOf("{\\rtf1 a\\u65532?b\\u64976?c\\u8233?d}"),
             QStringLiteral("a\uFFFDb\uFFFDc\nd"));
}

void TestRtfReader::longDocument() {
    // Many small groups and paragraphs: read in one pass, every piece kept.
    QByteArray data = "{\\rtf1\\ansi\\ansicpg1251 ";
    const int pieces = 100000;
    // Each piece takes 16 bytes, plus a \par after every thousandth piece.
    data.reserve(pieces * 20);
    for (int i = 0; i < pieces; ++i) {
        data += "{\\b\\i\\fs20 x}\\'e6";
        // The last \par comes after the final piece, and it opens no empty paragraph, so there are
        // exactly 100 blocks.
        if (i % 1000 == 999) data += "\\par ";
    }
    data += "}";
    QTextDocument doc;
    QString text;
    QVERIFY(loadRtf(data, &doc, &text));
    QCOMPARE(text.count(QLatin1Char('x')), pieces);
    QCOMPARE(text.count(QStringLiteral("ж")), pieces);
    QCOMPARE(doc.blockCount(), pieces / 1000);
    // The group's bold, italic and size cover only "x"; the "ж" outside it stays plain.
    QCOMPARE(styleOf(doc, QStringLiteral("x")), QStringLiteral("bold italic 10pt"));
    QCOMPARE(styleOf(doc, QStringLiteral("ж")), QStringLiteral("12pt"));
}

QUENDRAL_TEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
