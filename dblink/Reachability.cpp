#include "Reachability.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include "Connection.h"
#include "Errors.h"
#include "Prompts.h"

namespace {

bool isDriver(const ConnectionParams& p, const char* name) {
    return p.driver == QLatin1String(name);
}

bool reachedOverNetwork(const ConnectionParams& p) {
    const QString host = p.host.trimmed();
    if (host.isEmpty()) return false;
    if (isDriver(p, "QPSQL"))
        return !host.startsWith(QLatin1Char('/')) && !host.startsWith(QLatin1Char('@')) &&
               !host.contains(QLatin1Char(','));
    if (isDriver(p, "QMYSQL")) return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive);
    return isDriver(p, "QIBASE");
}

quint16 portOf(const ConnectionParams& p) {
    if (p.port > 0) return quint16(p.port);
    if (isDriver(p, "QPSQL")) return 5432;
    if (isDriver(p, "QMYSQL")) return 3306;
    return 3050;
}

void putWord(QByteArray& packet, quint32 v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    packet.append(b, 4);
}

// What the server is asked first. MariaDB/MySQL greets without being asked. PostgreSQL gets a
// cancel request that matches no session: it reads it and closes the connection, logging
// nothing. Firebird gets a request for an attachment offering no protocol, which it refuses.
QByteArray firstQuestion(const ConnectionParams& p) {
    QByteArray packet;
    if (isDriver(p, "QPSQL")) {
        putWord(packet, 16);        // length
        putWord(packet, 80877102);  // CancelRequest
        putWord(packet, 0);         // process id
        putWord(packet, 0);         // secret key
    } else if (isDriver(p, "QIBASE")) {
        putWord(packet, 1);   // op_connect
        putWord(packet, 19);  // op_attach
        putWord(packet, 3);   // CONNECT_VERSION3
        putWord(packet, 1);   // arch_generic
        putWord(packet, 0);   // file name: empty
        putWord(packet, 0);   // protocols offered
        putWord(packet, 0);   // user identification: empty
    }
    return packet;
}

enum class Outcome { Waiting, Answered, LeftToDriver, NotFound, Silent, Cancelled };

}  // namespace

void awaitServer(const ConnectionParams& params) {
    if (!reachedOverNetwork(params)) return;
    const QString host = params.host.trimmed();
    const quint16 port = portOf(params);
    const QString address = QStringLiteral("%1:%2").arg(host).arg(port);
    const QByteArray question = firstQuestion(params);

    Outcome outcome = Outcome::Waiting;
    bool connected = false;
    QString lookupError;
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    QObject::connect(&socket, &QTcpSocket::connected, [&] {
        connected = true;
        if (!question.isEmpty()) socket.write(question);
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { outcome = Outcome::Answered; });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, [&](QAbstractSocket::SocketError e) {
        if (outcome != Outcome::Waiting) return;
        if (e == QAbstractSocket::HostNotFoundError) {
            lookupError = QStringLiteral("такое имя не известно службе имён (DNS)");
            outcome = Outcome::NotFound;
        } else if (connected && e == QAbstractSocket::RemoteHostClosedError) {
            outcome = Outcome::Answered;  // the server read the question and closed
        } else {
            outcome = Outcome::LeftToDriver;
        }
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&] {
        if (outcome != Outcome::Waiting) return;
        if (socket.state() == QAbstractSocket::HostLookupState) {
            lookupError = QStringLiteral("служба имён не ответила за %1 с")
                              .arg(SharedConnection::kConnectTimeoutSec);
            outcome = Outcome::NotFound;
        } else {
            outcome = Outcome::Silent;
        }
    });

    // User input waits until the progress window shows; then only that window takes it.
    QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeUserInputEvents;
    QPointer<QObject> progress;
    QTimer showProgress;
    showProgress.setSingleShot(true);
    QObject::connect(&showProgress, &QTimer::timeout, [&] {
        // Windows belong to the interface thread.
        const QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread()) return;
        progress =
            showProgressWindow(QStringLiteral("Подключение к базе данных"),
                               QStringLiteral("Подключение к серверу «%1»...").arg(address), [&] {
                                   if (outcome == Outcome::Waiting) outcome = Outcome::Cancelled;
                               });
        if (progress) flags = QEventLoop::AllEvents;
    });

    socket.connectToHost(host, port);
    deadline.start(SharedConnection::kConnectTimeoutSec * 1000);
    showProgress.start(300);
    QEventLoop loop;
    while (outcome == Outcome::Waiting) loop.processEvents(flags | QEventLoop::WaitForMoreEvents);
    deadline.stop();
    showProgress.stop();
    delete progress.data();
    socket.abort();

    switch (outcome) {
        case Outcome::NotFound:
            raiseError(QStringLiteral("Не удалось найти сервер «%1»: %2. Проверьте имя сервера в "
                                      "строке соединения и доступ к сети.")
                           .arg(host, lookupError));
        case Outcome::Silent:
            raiseError(QStringLiteral("Сервер «%1» не отвечает: за %2 с нет ответа. Проверьте, что "
                                      "сервер базы данных запущен на этом порту.")
                           .arg(address)
                           .arg(SharedConnection::kConnectTimeoutSec));
        case Outcome::Cancelled:
            raiseError(QStringLiteral("Подключение к серверу «%1» отменено.").arg(address));
        default:
            break;
    }
}
