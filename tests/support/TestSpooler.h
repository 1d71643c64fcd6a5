#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QThread>

// The private print server of the test run (scripts/cups_server.sh, started by scripts/test.sh):
// QUENDRAL_TEST_CUPS names its folder, with its socket cups.sock and the printer descriptions in
// ppd/. Each test process makes queues of its own on it, named after the process, whose file:
// device is a file in the server's out/ folder: that file is what the spooler received.
class TestSpooler {
public:
    // The server's folder; empty when the run has no print server.
    static QString folder() { return qEnvironmentVariable("QUENDRAL_TEST_CUPS"); }
    static QString socket() { return folder() + QStringLiteral("/cups.sock"); }
    // Points this process (and the programs it starts) at the private server; false when the
    // run has none. Call before anything asks for printers.
    static bool use() {
        if (folder().isEmpty()) return false;
        qputenv("CUPS_SERVER", socket().toLocal8Bit());
        // No default printer of the user's own: the process starts without one.
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");
        return true;
    }
    // True when the server answers.
    static bool answers() { return run("lpstat", {"-r"}).contains("scheduler is running"); }

    ~TestSpooler() {
        for (const QString& q : queues_) run("lpadmin", {"-x", q});
    }

    // A queue of this process: description "generic-pdf" (margins 6.35 mm at the sides, 12.7 mm
    // at top and bottom), "borderless" or "uneven" (left 12, bottom 20, right 15, top 9 points);
    // its default paper; further defaults as lpadmin options ("fit-to-page-default=true").
    QString addQueue(const QString& tag, const QString& description, const QString& paper,
                     const QStringList& defaults = {}) {
        const QString name =
            QStringLiteral("q%1_%2").arg(QCoreApplication::applicationPid()).arg(tag);
        QStringList args = {
            "-p",
            name,
            "-E",
            "-v",
            QStringLiteral("file:") + output(name),
            "-P",
            folder() + QStringLiteral("/ppd/") + description + QStringLiteral(".ppd"),
            "-o",
            QStringLiteral("PageSize=") + paper};
        for (const QString& d : defaults) args << "-o" << d;
        log += run("lpadmin", args);
        queues_ << name;
        return name;
    }
    // The file the queue's device writes.
    static QString output(const QString& queue) {
        return folder() + QStringLiteral("/out/") + queue + QStringLiteral(".pdf");
    }
    // Makes the queue the default printer of this process and of the programs it starts (the
    // way a user chooses one, LPDEST): the server's own default is shared by every test process
    // that runs at the same time, and a window showing "the default printer" would see another
    // process's choice.
    static void setDefault(const QString& queue) { qputenv("LPDEST", queue.toLocal8Bit()); }
    void reject(const QString& queue) { log += run("cupsreject", {queue}); }
    void accept(const QString& queue) { log += run("cupsaccept", {queue}); }
    void pause(const QString& queue) { log += run("cupsdisable", {queue}); }
    void resume(const QString& queue) { log += run("cupsenable", {queue}); }
    // A queue whose device cannot be written: its jobs never finish.
    void breakDevice(const QString& queue) {
        log += run("lpadmin", {"-p", queue, "-v", "file:/nonexistent-quendral-folder/x.pdf"});
    }
    // Jobs of the queue not yet completed (pending, held, processing, stopped).
    static int unfinishedJobs(const QString& queue) {
        return int(run("lpstat", {"-o", queue}).split('\n', Qt::SkipEmptyParts).size());
    }
    // Jobs the queue completed.
    static int completedJobs(const QString& queue) {
        return int(
            run("lpstat", {"-W", "completed", "-o", queue}).split('\n', Qt::SkipEmptyParts).size());
    }
    // Waits until the queue has no unfinished job and its file is there; false on a time-out.
    static bool received(const QString& queue) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) {
            if (unfinishedJobs(queue) == 0 && QFile::exists(output(queue))) return true;
            QThread::msleep(50);
        }
        return false;
    }
    // Cancels every job of the queue.
    static void cancelAll(const QString& queue) { run("cancel", {"-a", queue}); }
    // The title of the queue's last job, as the spooler logged it.
    static QString lastJobTitle(const QString& queue) {
        QFile f(folder() + QStringLiteral("/log/page_log"));
        if (!f.open(QIODevice::ReadOnly)) return QString();
        QString title;
        // "queue user job [date] total n - host TITLE media sides"
        const QRegularExpression line(QStringLiteral(
            "^(\\S+) \\S+ \\d+ \\[[^]]+\\] total \\d+ \\S+ \\S+ (.*) (\\S+) (\\S+)$"));
        for (const QString& l : QString::fromUtf8(f.readAll()).split('\n')) {
            const QRegularExpressionMatch m = line.match(l);
            if (m.hasMatch() && m.captured(1) == queue) title = m.captured(2);
        }
        return title;
    }

    QString log;

    static QString run(const QString& program, const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), socket());
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        p.waitForFinished(30000);
        return QString::fromLocal8Bit(p.readAll());
    }

private:
    QStringList queues_;
};
