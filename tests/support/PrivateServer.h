/*
 * Runs a throwaway PostgreSQL cluster for one test. start() runs initdb once in the temporary
 * folder, then tries up to twenty ports with pg_ctl. stop() shuts the server down, and the
 * destructor stops it and removes the folder. Every command is appended to log together with its
 * merged output, and when the process runs as root the folder goes to postgres and commands run
 * through runuser.
 */
#pragma once

#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A PostgreSQL server of one test: its own cluster in a temporary folder, on a free port of
// the loopback address, owned by the postgres system user when the test runs as root.
class PrivateServer {
public:
    // Grows with each command line, its output and each failure note, and is never cleared.
    QString log;
    // Stays 0 until a start succeeds, and a later failed start keeps the old value.
    int port = 0;

    ~PrivateServer() {
        stop();
        dir_.remove();
    }
    bool start() {
        if (!initialised_) {
            if (!dir_.isValid()) return fail("no temporary folder");
            // Group and others get read and enter rights on the folder, in addition to the owner's
            // full rights.
            QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                   QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                                   QFileDevice::ExeGroup);
            // chown runs as the caller, not through runuser, since only root may change the owner.
            if (::geteuid() == 0 && !run("chown", {"postgres:postgres", dir_.path()}, false))
                return false;
            if (!run(bin("initdb"), {"-D", data(), "-U", "postgres", "--auth=trust", "-E", "UTF8",
                                     "--locale=C.UTF-8"}))
                return false;
            // This is set only after initdb succeeds, so a failed initialisation is repeated on
            // the next start, while later starts only retry the ports.
            initialised_ = true;
        }
        for (int attempt = 0; attempt < 20; ++attempt) {
            // The candidate comes from the pid so that concurrent test processes usually differ.
            // Pid 1234 gives 40000 + 8638 = 48638, then one higher on each attempt, always within
            // 40000..59999.
            const int candidate =
                40000 + (QCoreApplication::applicationPid() * 7 + attempt) % 20000;
            // -w waits up to 60 s for the server to come up, -k puts its socket in the temporary
            // folder, and only the loopback address is listened on.
            if (run(bin("pg_ctl"),
                    {"-D", data(), "-l", dir_.path() + "/server.log", "-w", "-t", "60", "-o",
                     QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1")
                         .arg(candidate)
                         .arg(dir_.path()),
                     "start"})) {
                port = candidate;
                running_ = true;
                return true;
            }
        }
        // Once every port has failed, the server's own log is added for diagnosis.
        QFile serverLog(dir_.path() + "/server.log");
        if (serverLog.open(QIODevice::ReadOnly)) log += QString::fromLocal8Bit(serverLog.readAll());
        return false;
    }
    bool stop() {
        // Stopping a server that is not running succeeds. The flag is cleared before the command
        // runs, so the destructor does not repeat a failed stop.
        if (!running_) return true;
        running_ = false;
        return run(bin("pg_ctl"), {"-D", data(), "-m", "fast", "-w", "stop"});
    }

private:
    QTemporaryDir dir_{QDir::tempPath() + "/quendral-test-pg-XXXXXX"};
    bool initialised_ = false;
    bool running_ = false;

    QString data() const { return dir_.path() + "/data"; }
    static QString bin(const char* name) {
        // The folder comes from QUENDRAL_PG_BIN when that variable is set.
        const QString folder =
            qEnvironmentVariable("QUENDRAL_PG_BIN", QStringLiteral("/usr/lib/postgresql/15/bin"));
        return folder + QLatin1Char('/') + QLatin1String(name);
    }
    bool fail(const QString& text) {
        log += text + QLatin1Char('\n');
        return false;
    }
    bool run(const QString& program, const QStringList& args, bool asPostgres = true) {
        QProcess p;
        p.setWorkingDirectory(dir_.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        // As root, every command except chown runs as postgres, because the PostgreSQL programs
        // refuse to run as root.
        if (asPostgres && ::geteuid() == 0)
            p.start("runuser", QStringList{"-u", "postgres", "--", program} + args);
        else
            p.start(program, args);
        const bool done = p.waitForFinished(120000);
        log += program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QLatin1Char('\n') +
               QString::fromLocal8Bit(p.readAll());
        // Success needs three things: the process finished within 120 s, it exited normally, and
        // its exit code was 0.
        return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
};
