#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct ConnectionParams;

// What the Qt drivers of this platform leave undone when connecting, done beside them.
//
// MariaDB/MySQL: the driver (Qt 6.4 on the MariaDB client library) offers no option that makes
// TLS obligatory or checks the server's host name, and with a CA file it quietly goes on
// without TLS when the server offers none. So for SslMode require, verify-ca and verify-full a
// first connection is made by the client library itself with TLS enforced and, for verify-full,
// the host name checked; only when it succeeds does the driver connect (with the CA file, so
// its TLS verifies the certificate chain), and its session must then be encrypted.

// The driver's connect options for the TLS parameters (SSL_CA, SSL_CERT, SSL_KEY, SSL_CIPHER).
QStringList mariaDbTlsOptions(const ConnectionParams& params);
// For a TLS mode other than disable and prefer: the first, checked connection. Raises UserError
// with the client library's text.
void mariaDbTlsPreflight(const ConnectionParams& params, const QString& database);
// After the driver connected: empty when its session is as the mode asks, else the problem.
QString mariaDbCheckSession(const QSqlDatabase& db, const ConnectionParams& params);
