/*
 * Checks and sets up TLS for MariaDB/MySQL connections described by ConnectionParams.
 * mariaDbTlsOptions turns the SSL settings into option strings for the driver. mariaDbTlsPreflight
 * opens a short-lived connection through the client library with TLS enforced and raises an error
 * when it fails or comes up unencrypted. mariaDbCheckSession inspects an open Qt connection's
 * native handle and returns an error text when TLS was wanted but the session has no cipher. All
 * three read the mode through mariaDbMode, so an empty mode with a root certificate counts as
 * "verify-ca".
 */
#include "ServerChecks.h"

#include <mysql.h>
#include <QSqlDriver>
#include <QVariant>

#include "Connection.h"
#include "Errors.h"

namespace {

// An empty mode, "disable" and "prefer" do not enforce TLS; "require" or "verify-ca" does.
bool wantsTls(const ConnectionParams& p) {
    return !p.sslMode.isEmpty() && p.sslMode != QLatin1String("disable") &&
           p.sslMode != QLatin1String("prefer");
}

// MariaDB's rule: SslRootCert alone asks for a verified certificate.
QString mariaDbMode(const ConnectionParams& p) {
    if (p.sslMode.isEmpty() && !p.sslRootCert.isEmpty()) return QStringLiteral("verify-ca");
    return p.sslMode;
}

}  // namespace

QStringList mariaDbTlsOptions(const ConnectionParams& p) {
    QStringList options;
    const QString mode = mariaDbMode(p);
    // With TLS off no options are returned, so the driver connects as it would without them.
    if (mode.isEmpty() || mode == QLatin1String("disable")) return options;
    // The CA goes only with the verifying modes: "require" with a root certificate sends no
    // SSL_CA.
    if (!p.sslRootCert.isEmpty() &&
        (mode == QLatin1String("verify-ca") || mode == QLatin1String("verify-full")))
        options << QStringLiteral("SSL_CA=") + p.sslRootCert;
    if (!p.sslCert.isEmpty()) options << QStringLiteral("SSL_CERT=") + p.sslCert;
    if (!p.sslKey.isEmpty()) options << QStringLiteral("SSL_KEY=") + p.sslKey;
    // Any TLS option makes the driver ask for TLS; the cipher list is the library's own.
    if (options.isEmpty()) options << QStringLiteral("SSL_CIPHER=DEFAULT");
    return options;
}

void mariaDbTlsPreflight(const ConnectionParams& params, const QString& database) {
    ConnectionParams p = params;
    p.sslMode = mariaDbMode(params);
    if (!wantsTls(p)) return;
    MYSQL* mysql = mysql_init(nullptr);
    if (!mysql) raiseError(QStringLiteral("Не хватает памяти для соединения с сервером"));
    const unsigned int timeout = SharedConnection::kConnectTimeoutSec;
    mysql_optionsv(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_optionsv(mysql, MYSQL_OPT_READ_TIMEOUT, &timeout);
    mysql_optionsv(mysql, MYSQL_OPT_WRITE_TIMEOUT, &timeout);
    const my_bool on = 1;
    // Only "verify-full" checks the server's host name; "verify-ca" checks the certificate chain
    // alone.
    const my_bool verifyHost = p.sslMode == QLatin1String("verify-full") ? 1 : 0;
    mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &on);
    mysql_optionsv(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verifyHost);
    // Under "require" the CA is left out, so the server certificate is not checked against it.
    const QByteArray ca =
        p.sslMode == QLatin1String("require") ? QByteArray() : p.sslRootCert.toLocal8Bit();
    const QByteArray cert = p.sslCert.toLocal8Bit();
    const QByteArray key = p.sslKey.toLocal8Bit();
    mysql_ssl_set(mysql, key.isEmpty() ? nullptr : key.constData(),
                  cert.isEmpty() ? nullptr : cert.constData(),
                  ca.isEmpty() ? nullptr : ca.constData(), nullptr, nullptr);
    const QByteArray host = p.host.toUtf8();
    const QByteArray user = p.user.toUtf8();
    const QByteArray password = p.password.toUtf8();
    const QByteArray db = database.toUtf8();
    MYSQL* done = mysql_real_connect(
        mysql, host.isEmpty() ? nullptr : host.constData(), user.constData(), password.constData(),
        db.isEmpty() ? nullptr : db.constData(), p.port > 0 ? unsigned(p.port) : 0u, nullptr, 0);
    QString error;
    if (!done)
        error = QString::fromUtf8(mysql_error(mysql));
    else if (!mysql_get_ssl_cipher(mysql))
        error = QStringLiteral("TLS is required, but the connection is not encrypted");
    // The handle is closed before the error is raised, so it is released on every path.
    mysql_close(mysql);
    if (!error.isEmpty()) raiseError(error);
}

QString mariaDbCheckSession(const QSqlDatabase& db, const ConnectionParams& params) {
    ConnectionParams p = params;
    p.sslMode = mariaDbMode(params);
    if (!wantsTls(p)) return QString();
    const QVariant handle = db.driver()->handle();
    MYSQL* mysql = nullptr;
    // The driver hands its connection over as "MYSQL*" or, with MariaDB's headers, "st_mysql*".
    if (handle.isValid() &&
        (qstrcmp(handle.typeName(), "MYSQL*") == 0 || qstrcmp(handle.typeName(), "st_mysql*") == 0))
        mysql = *static_cast<MYSQL* const*>(handle.constData());
    // A handle of another type leaves mysql null and is reported as unencrypted.
    if (!mysql || !mysql_get_ssl_cipher(mysql))
        return QStringLiteral("TLS is required, but the connection is not encrypted");
    return QString();
}
