#pragma once

#include <QByteArray>
#include <QString>

class Certificate;

// The certificate text file: one "name:value" line per stored field, in the order of the field
// catalogue, Windows-1251, CR LF after every line. Numbers are written as their value in the
// system's format (1234,56), dates as shown, lists as the text of the item.

// The file contents of the certificate: exactly 90 lines.
QByteArray certificateFileContents(const Certificate& certificate);

// Writes the certificate to a file. The file is replaced only when the new contents are
// completely written; a failure throws UserError and leaves the previous file as it was.
// An empty path writes "Новый файл".
void SaveQuendral(const QString& path, const Certificate& certificate);

// The text of certificate file contents: UTF-8 when the bytes begin with a UTF-8 byte order
// mark, or are valid UTF-8 holding Cyrillic letters (as modern editors save); otherwise
// Windows-1251, the code page the program writes. (Windows-1251 text is valid UTF-8 only when
// every letter is followed by a sign such as "№" or "Ё": no name or word of a certificate.)
QString decodeCertificateText(const QByteArray& contents);

// True when at least one line of the text is "name:value" for a field of the certificate.
bool hasCertificateLine(const QString& text);

// The certificate "name:value" lines hold: any subset of the fields in any order, each set as
// stored (Certificate::setStored); names compare without regard to case; the first colon
// separates name and value; lines of no field are ignored.
Certificate certificateFromText(const QString& text);
// The same for the bytes of a file (decodeCertificateText).
Certificate certificateFromFile(const QByteArray& contents);

// Reads and decodes a certificate file without applying anything. A file that cannot be read,
// or holds no line of a certificate field (any other file taken by mistake), throws UserError
// naming the file.
QString readCertificateFile(const QString& path);

// Reads a certificate file (readCertificateFile, then certificateFromText).
Certificate LoadQuendral(const QString& path);

// A number from a certificate file (parseStoredNumber).
bool parseFileNumber(const QString& text, double* value);
