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

// Applies "name:value" lines to the form as if typed (the caller has reset the form): any subset
// of the fields in any order; names compare without regard to case; the first colon separates
// name and value; lines of no field are ignored. Ends with the form's load rules.
void applyCertificateText(const QByteArray& contents, CertificateForm& form);

// Reads a certificate file into the form (applyCertificateText); a file that cannot be read
// throws UserError.
void LoadQuendral(const QString& path, CertificateForm& form);

// A number from a certificate file: the system's format first, then the other decimal
// separator, so that files move between systems with a decimal comma and a decimal point.
bool parseFileNumber(const QString& text, double* value);
