#include "ServerChecks.h"

#include <fcntl.h>
#include <mysql.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QDeadlineTimer>
#include <QSqlDriver>
#include <QVariant>
#include <cerrno>
#include <cstring>

#include "Connection.h"
#include "Errors.h"

namespace {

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
    if (mode.isEmpty() || mode == QLatin1String("disable")) return options;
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
    const my_bool verifyHost = p.sslMode == QLatin1String("verify-full") ? 1 : 0;
    mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &on);
    mysql_optionsv(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verifyHost);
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
    if (!mysql || !mysql_get_ssl_cipher(mysql))
        return QStringLiteral("TLS is required, but the connection is not encrypted");
    return QString();
}

namespace {

// The first packet of Firebird's wire protocol, asking for an attachment and offering no
// protocol: a Firebird server answers it (by refusing), and so does any server that speaks
// first or closes; only a silent one does not.
QByteArray firebirdHello() {
    QByteArray packet;
    auto put = [&packet](quint32 v) {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        packet.append(b, 4);
    };
    put(1);   // op_connect
    put(19);  // op_attach
    put(3);   // CONNECT_VERSION3
    put(1);   // arch_generic
    put(0);   // file name: empty
    put(0);   // protocols offered
    put(0);   // user identification: empty
    return packet;
}

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

}  // namespace

void checkServerAnswers(const ConnectionParams& p) {
    if (p.host.isEmpty()) return;
    QDeadlineTimer deadline(SharedConnection::kConnectTimeoutSec * 1000);
    const QByteArray host = p.host.toUtf8();
    const QByteArray port = QByteArray::number(p.port > 0 ? p.port : 3050);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int rc = getaddrinfo(host.constData(), port.constData(), &hints, &found))
        raiseError(QStringLiteral("Unknown host \"%1\": %2")
                       .arg(p.host, QString::fromLocal8Bit(gai_strerror(rc))));
    QString error = QStringLiteral("Connection timed out");
    bool answered = false;
    for (addrinfo* a = found; a && !answered && !deadline.hasExpired(); a = a->ai_next) {
        const int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        pollfd wait{fd, POLLOUT, 0};
        bool connected = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
        if (!connected && errno == EINPROGRESS &&
            ::poll(&wait, 1, int(deadline.remainingTime())) == 1) {
            int code = 0;
            socklen_t size = sizeof code;
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &size);
            connected = code == 0;
            if (!connected) error = systemError(code);
        } else if (!connected && errno != EINPROGRESS) {
            error = systemError(errno);
        }
        if (connected) {
            const QByteArray hello = firebirdHello();
            if (::send(fd, hello.constData(), size_t(hello.size()), MSG_NOSIGNAL) < 0) {
                answered = true;  // closed at once: the client library will say what it sees
            } else {
                pollfd read{fd, POLLIN, 0};
                answered = ::poll(&read, 1, int(deadline.remainingTime())) == 1;
                if (!answered)
                    error = QStringLiteral("the server at %1:%2 did not answer within %3 s")
                                .arg(p.host, QString::fromLatin1(port))
                                .arg(SharedConnection::kConnectTimeoutSec);
            }
        }
        ::close(fd);
    }
    freeaddrinfo(found);
    if (!answered) raiseError(error);
}
