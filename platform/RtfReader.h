#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// Reader of the RTF that word processors save (LibreOffice Writer, MS Word, WordPad) into a
// QTextDocument, for showing it read-only.
//
// What is kept: paragraphs, line breaks, tabs; bold, italic, underline, strike-through, font face,
// size and colour, superscript and subscript; paragraph alignment, indents and spacing. Text in
// \'hh bytes is decoded in the code page of its font (\fcharsetN other than 0 and 1) or else in
// the document's code page (\ansicpgN, Windows-1251 when the file names none); \uN characters
// with \ucN fallback skipping. Table rows become paragraphs with the cells separated by tabs; list
// bullets and numbers are kept as the text the writer stored for readers without list support.
// Hidden text, pictures, objects, fields' instructions, headers, footers, footnotes, comments, the
// font, colour and style tables, document properties and every {\* ...} group are not shown.
//
// Malformed input never crashes, hangs or makes memory grow beyond the size of the data: reading is
// linear, groups nested deeper than kMaxRtfGroupDepth keep the formatting of that level, \binN
// never skips past the end, absurd numeric parameters are clamped or ignored, unbalanced braces
// are tolerated. Whatever text can be read is shown.

// Group nesting kept with its own formatting; deeper groups share that of the deepest one.
constexpr int kMaxRtfGroupDepth = 256;
// Larger files are not read by loadRtfFile.
constexpr qint64 kMaxRtfFileSize = 64 * 1024 * 1024;

// True when the data starts with "{\rtf" after an optional UTF-8 byte order mark and white space.
bool isRtf(const QByteArray& data);

// Replaces the contents of doc with the RTF in data. Returns false, leaving doc as it was, when
// the data is not RTF at all. plainText, when given, receives the document's text with paragraphs
// and line breaks as "\n" (an empty string when the data is not RTF).
bool loadRtf(const QByteArray& data, QTextDocument* doc, QString* plainText = nullptr);

// Reads an RTF file into doc. Returns false, leaving doc as it was, when the file cannot be read,
// is larger than kMaxRtfFileSize or is not RTF.
bool loadRtfFile(const QString& path, QTextDocument* doc, QString* plainText = nullptr);
