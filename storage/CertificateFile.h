#pragma once

#include <QByteArray>
#include <QString>

class CertificateForm;

// The certificate text file: one "name:value" line per stored field, in the order of the field
// catalogue, Windows-1251, CR LF after every line. Numbers are written as their value in the
// system's format (1234,56), dates as shown, lists as the text of the item.

// The file contents for the certificate on the form: exactly 90 lines.
QByteArray certificateFileContents(const CertificateForm& form);

// Writes the certificate to a file. The file is replaced only when the new contents are
// completely written; a failure throws UserError and leaves the previous file as it was.
// An empty path writes "Новый файл".
void SaveQuendral(const QString& path, const CertificateForm& form);

// The text of certificate file contents: UTF-8 when the bytes begin with a UTF-8 byte order
// mark, or are valid UTF-8 holding Cyrillic letters (as modern editors save); otherwise
// Windows-1251, the code page the program writes. (Windows-1251 text is valid UTF-8 only when
// every letter is followed by a sign such as "№" or "Ё": no name or word of a certificate.)
QString decodeCertificateText(const QByteArray& contents);

// True when at least one line of the text is "name:value" for a field of the certificate.
bool hasCertificateLine(const QString& text);

// Applies "name:value" lines to the form as if typed (the caller has reset the form): any subset
// of the fields in any order; names compare without regard to case; the first colon separates
// name and value; lines of no field are ignored. Ends with the form's load rules.
void applyCertificateLines(const QString& text, CertificateForm& form);
// The same for the bytes of a file (decodeCertificateText).
void applyCertificateText(const QByteArray& contents, CertificateForm& form);

// Reads and decodes a certificate file without applying anything. A file that cannot be read,
// or holds no line of a certificate field (any other file taken by mistake), throws UserError
// naming the file.
QString readCertificateFile(const QString& path);

// Reads a certificate file into the form (readCertificateFile, then applyCertificateLines).
void LoadQuendral(const QString& path, CertificateForm& form);

// A number from a certificate file: the system's format first, then the other decimal
// separator, so that files move between systems with a decimal comma and a decimal point.
bool parseFileNumber(const QString& text, double* value);
