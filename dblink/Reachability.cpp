#include "Reachability.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

// One address the host name stands for, as the resolver gave it.
struct Address {
    sockaddr_storage socket{};
    socklen_t length = 0;
};

// The host name looked up on a thread of its own: the resolver may block for its whole
// time-out, and whoever waits may give up first (the thread then ends alone, holding only this).
struct Lookup {
    std::mutex mutex;
    bool done = false;
    std::vector<Address> addresses;
};

std::shared_ptr<Lookup> startLookup(const QString& host, quint16 port) {
    auto lookup = std::make_shared<Lookup>();
    // A name in another script goes to the resolver in its ASCII form, as browsers send it; an
    // address, or a name in Latin letters, as it is written.
    bool ascii = true;
    for (QChar c : host) ascii = ascii && c.unicode() < 128;
    const std::string name = (ascii ? host.toLatin1() : QUrl::toAce(host)).toStdString();
    const std::string service = std::to_string(port);
    std::thread([lookup, name, service] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo* found = nullptr;
        const bool ok =
            !name.empty() && ::getaddrinfo(name.c_str(), service.c_str(), &hints, &found) == 0;
        std::lock_guard<std::mutex> hold(lookup->mutex);
        for (addrinfo* a = ok ? found : nullptr; a; a = a->ai_next) {
            Address address;
            memcpy(&address.socket, a->ai_addr, a->ai_addrlen);
            address.length = a->ai_addrlen;
            lookup->addresses.push_back(address);
        }
        if (found) ::freeaddrinfo(found);
        lookup->done = true;
    }).detach();
    return lookup;
}

// A connection to one of the looked-up addresses, tried in the resolver's order as the next
// one is tried when one is refused; the server's first word (or its closing the connection
// after the question) is its answer.
class Probe {
public:
    Probe(QByteArray question, Outcome& outcome)
        : question_(std::move(question)), outcome_(outcome) {}
    ~Probe() { closeSocket(); }

    void start(std::vector<Address> addresses) {
        addresses_ = std::move(addresses);
        tryNext();
    }

private:
    void tryNext() {
        closeSocket();
        while (next_ < addresses_.size()) {
            const Address& next = addresses_[next_++];
            const auto* address = reinterpret_cast<const sockaddr*>(&next.socket);
            const socklen_t length = next.length;
            fd_ = ::socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd_ < 0) continue;
            if (::connect(fd_, address, length) == 0) return connected();
            if (errno == EINPROGRESS)
                return watch(QSocketNotifier::Write, [this] {
                    int error = 0;
                    socklen_t size = sizeof error;
                    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
                        connected();
                    else
                        tryNext();
                });
            closeSocket();
        }
        // Refused everywhere, or no address: the driver says it in its own words.
        outcome_ = Outcome::LeftToDriver;
    }

    void connected() {
        if (!question_.isEmpty() &&
            ::send(fd_, question_.constData(), size_t(question_.size()), MSG_NOSIGNAL) < 0) {
            outcome_ = Outcome::LeftToDriver;
            return;
        }
        watch(QSocketNotifier::Read, [this] {
            char answer[256];
            const ssize_t read = ::recv(fd_, answer, sizeof answer, 0);
            if (read < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
            // Words, or the server closing after it read the question: it is there.
            outcome_ = read >= 0 || errno == ECONNRESET ? Outcome::Answered : Outcome::LeftToDriver;
        });
    }

    template <typename Handler>
    void watch(QSocketNotifier::Type type, Handler handler) {
        retireNotifier();
        notifier_ = std::make_unique<QSocketNotifier>(fd_, type);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this, handler] {
            if (outcome_ == Outcome::Waiting) handler();
        });
    }

    // A notifier is not deleted from within its own signal: the ones done with are kept, off,
    // until the probe ends.
    void retireNotifier() {
        if (!notifier_) return;
        notifier_->setEnabled(false);
        retired_.push_back(std::move(notifier_));
    }

    void closeSocket() {
        retireNotifier();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    QByteArray question_;
    Outcome& outcome_;
    std::vector<Address> addresses_;
    size_t next_ = 0;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<std::unique_ptr<QSocketNotifier>> retired_;
};

}  // namespace

void awaitServer(const ConnectionParams& params) {
    if (!reachedOverNetwork(params)) return;
    const QString host = params.host.trimmed();
    const quint16 port = portOf(params);
    const QString address = QStringLiteral("%1:%2").arg(host).arg(port);

    Outcome outcome = Outcome::Waiting;
    QString lookupError;
    Probe probe(firstQuestion(params), outcome);
    const std::shared_ptr<Lookup> lookup = startLookup(host, port);
    bool lookedUp = false;
    // The lookup's end is seen at the next turn of this poll.
    QTimer lookupPoll;
    QObject::connect(&lookupPoll, &QTimer::timeout, [&] {
        std::vector<Address> addresses;
        {
            std::lock_guard<std::mutex> hold(lookup->mutex);
            if (!lookup->done) return;
            addresses = lookup->addresses;
        }
        lookupPoll.stop();
        lookedUp = true;
        if (outcome != Outcome::Waiting) return;
        if (addresses.empty()) {
            lookupError = QStringLiteral("такое имя не известно службе имён (DNS)");
            outcome = Outcome::NotFound;
            return;
        }
        probe.start(std::move(addresses));
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&] {
        if (outcome != Outcome::Waiting) return;
        if (!lookedUp) {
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

    lookupPoll.start(5);
    deadline.start(SharedConnection::kConnectTimeoutSec * 1000);
    showProgress.start(300);
    QEventLoop loop;
    while (outcome == Outcome::Waiting) loop.processEvents(flags | QEventLoop::WaitForMoreEvents);
    lookupPoll.stop();
    deadline.stop();
    showProgress.stop();
    delete progress.data();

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
