/*
 * Sends a PDF to a CUPS printer queue and follows the job until the service has it. Each public
 * call opens its own connection, closed by a unique_ptr deleter, and IPP responses are freed the
 * same way. spoolPdf first checks the queue through Get-Printer-Attributes and throws when the
 * service is down, or when the queue is missing, refusing jobs or stopped. It then prints with
 * fixed A4 options and polls Get-Job-Attributes every 50 ms. It returns the job id once the job
 * completes, has been processing for 1.5 s, or has been pending or unknown for 5 s, and it throws
 * on aborted, cancelled, held or stopped jobs.
 */
#include "PrintSpooler.h"

#include <cups/cups.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <memory>

#include "Errors.h"

namespace {

struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpClose>;

struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

QString serverName() {
    return QString::fromLocal8Bit(cupsServer());
}

Connection connectToService() {
    // The connection is blocking and waits up to 5000 ms. AF_UNSPEC allows either address family.
    // A null pointer means that no connection was made.
    return Connection(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                   5000, nullptr));
}

QString lastError() {
    return QString::fromUtf8(cupsLastErrorString());
}

QByteArray printerUri(const QString& queue) {
    char uri[HTTP_MAX_URI];
    // The host part is always localhost on the IPP port. The UTF-8 queue name is encoded by
    // httpAssembleURIf as part of the path.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", queue.toUtf8().constData());
    return QByteArray(uri);
}

QString text(ipp_t* response, const char* name) {
    // IPP_TAG_ZERO matches the attribute whatever its value tag; only its first value is read,
    // then trimmed.
    ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_ZERO);
    if (!a) return QString();
    return QString::fromUtf8(ippGetString(a, 0, nullptr)).trimmed();
}

QStringList keywords(ipp_t* response, const char* name) {
    QStringList list;
    ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_KEYWORD);
    for (int i = 0; a && i < ippGetCount(a); ++i) {
        const QString k = QString::fromUtf8(ippGetString(a, i, nullptr));
        // Empty values and "none", the keyword for no reasons, are left out.
        if (!k.isEmpty() && k != QLatin1String("none")) list << k;
    }
    return list;
}

QueueStatus askQueue(http_t* http, const QString& queue) {
    QueueStatus s;
    s.serviceReachable = true;
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printerUri(queue).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    static const char* const wanted[] = {"printer-state", "printer-state-message",
                                         "printer-state-reasons", "printer-is-accepting-jobs"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(std::size(wanted)), nullptr, wanted);
    Ipp response(cupsDoRequest(http, request, "/"));
    const ipp_status_t status = cupsLastError();
    // Statuses above IPP_STATUS_OK_CONFLICTING are errors. Not-found means the service answered
    // but has no such queue. Service-unavailable and internal errors count as no service. Any
    // other error counts as a reachable service, with serviceError set.
    if (!response || status > IPP_STATUS_OK_CONFLICTING) {
        if (status == IPP_STATUS_ERROR_NOT_FOUND) return s;
        s.serviceReachable =
            status != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE && status != IPP_STATUS_ERROR_INTERNAL;
        s.serviceError = lastError();
        return s;
    }
    s.exists = true;
    ipp_attribute_t* accepting =
        ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    // A printer that does not report printer-is-accepting-jobs is taken as accepting.
    s.accepting = !accepting || ippGetBoolean(accepting, 0);
    ipp_attribute_t* state = ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM);
    // Only the stopped state counts; an idle or processing printer is not stopped.
    s.stopped = state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED;
    s.stateMessage = text(response.get(), "printer-state-message");
    s.reasons = keywords(response.get(), "printer-state-reasons");
    return s;
}

QString serviceDown(const QString& queue, const QString& title, const QString& detail) {
    // %2 is the detail after ": ", or nothing, so an empty detail leaves no stray colon.
    return QStringLiteral(
               "Служба печати недоступна: нет связи с сервером печати CUPS (%1%2). Задание "
               "\"%3\" не отправлено на принтер \"%4\". Проверьте, что служба печати запущена.")
        .arg(serverName(), detail.isEmpty() ? QString() : QStringLiteral(": ") + detail, title,
             queue);
}

// " (what the service says)" or nothing.
QString inBrackets(const QueueStatus& s) {
    QStringList said;
    if (!s.stateMessage.isEmpty()) said << s.stateMessage;
    // "paused" gets its own Russian wording and cups-waiting-for-job-completed is left out. Every
    // other reason is shown as its keyword.
    for (const QString& r : s.reasons)
        if (r == QLatin1String("paused"))
            said << QStringLiteral("работа принтера приостановлена");
        else if (r != QLatin1String("cups-waiting-for-job-completed"))
            said << r;
    return said.isEmpty() ? QString()
                          : QStringLiteral(" (") + said.join(QStringLiteral("; ")) + ')';
}

// The checks run in a fixed order: a connection, a reachable service, the queue, acceptance, and
// not stopped. The first failure raises, so a queue that both refuses jobs and is stopped is
// reported as refusing.
void checkReady(http_t* http, const QString& queue, const QString& title) {
    if (!http) raiseError(serviceDown(queue, title, QString()));
    const QueueStatus s = askQueue(http, queue);
    if (!s.serviceReachable) raiseError(serviceDown(queue, title, s.serviceError));
    if (!s.exists)
        raiseError(QStringLiteral("Принтер \"%1\" не найден в службе печати. Задание \"%2\" не "
                                  "отправлено.")
                       .arg(queue, title));
    if (!s.accepting)
        raiseError(QStringLiteral("Принтер \"%1\" не принимает задания: прием заданий для него "
                                  "выключен в службе печати%2. Задание \"%3\" не отправлено.")
                       .arg(queue, inBrackets(s), title));
    if (s.stopped)
        raiseError(QStringLiteral("Принтер \"%1\" остановлен в службе печати%2. Задание \"%3\" "
                                  "не отправлено: возобновите работу принтера и напечатайте "
                                  "снова.")
                       .arg(queue, inBrackets(s), title));
}

struct JobState {
    // 0 matches no IPP job state, so a job whose state could not be read falls into the polling
    // loop's default case.
    int state = 0;
    QStringList reasons;
    QString message;
};

JobState askJob(http_t* http, int job) {
    JobState j;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(),
                     "/jobs/%d", job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    Ipp response(cupsDoRequest(http, request, "/"));
    // A failed request returns the empty JobState, with state 0.
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) return j;
    ipp_attribute_t* state = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM);
    j.state = state ? ippGetInteger(state, 0) : 0;
    j.reasons = keywords(response.get(), "job-state-reasons");
    j.message = text(response.get(), "job-printer-state-message");
    // job-printer-state-message is preferred; job-state-message is used when the first is absent
    // or empty.
    if (j.message.isEmpty()) j.message = text(response.get(), "job-state-message");
    return j;
}

}  // namespace

QueueStatus queryQueue(const QString& queue) {
    Connection http = connectToService();
    if (!http) {
        QueueStatus s;
        // Without a connection, the status carries only the library's last error text.
        s.serviceError = lastError();
        return s;
    }
    return askQueue(http.get(), queue);
}

void ensureQueueTakesJobs(const QString& queue, const QString& title) {
    Connection http = connectToService();
    checkReady(http.get(), queue, title);
}

QStringList blankJobOptions(int copies) {
    // Options that keep the blank at its exact size: A4, orientation-requested 3 (portrait in
    // IPP), and every scaling option off, so the PDF prints at 100 %.
    QStringList options = {
        QStringLiteral("media=A4"),           QStringLiteral("orientation-requested=3"),
        QStringLiteral("print-scaling=none"), QStringLiteral("fit-to-page=false"),
        QStringLiteral("fitplot=false"),      QStringLiteral("natural-scaling=100"),
        QStringLiteral("number-up=1"),        QStringLiteral("mirror=false"),
    };
    // A copies option is added only above 1; otherwise the queue's own setting applies.
    if (copies > 1) options << QStringLiteral("copies=%1").arg(copies);
    return options;
}

int spoolPdf(const QString& queue, const QString& pdfFile, const QString& title, int copies) {
    Connection http = connectToService();
    checkReady(http.get(), queue, title);

    cups_option_t* options = nullptr;
    int count = 0;
    for (const QString& o : blankJobOptions(copies)) {
        // Each option is split at its first '='.
        const int eq = int(o.indexOf(QLatin1Char('=')));
        count = cupsAddOption(o.left(eq).toUtf8().constData(), o.mid(eq + 1).toUtf8().constData(),
                              count, &options);
    }
    // cupsPrintFile2 sends the file over the already checked connection and returns the new job
    // id, or 0 on failure.
    const int job = cupsPrintFile2(http.get(), queue.toUtf8().constData(),
                                   QFile::encodeName(pdfFile).constData(),
                                   title.toUtf8().constData(), count, options);
    cupsFreeOptions(count, options);
    if (job <= 0) {
        const QString why = lastError();
        // A service-unavailable error with no text is reported as the service being down. Any
        // other failure quotes the service's own text.
        if (cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE && why.isEmpty())
            raiseError(serviceDown(queue, title, why));
        raiseError(
            QStringLiteral("Служба печати не приняла задание \"%1\" для принтера \"%2\": %3.")
                .arg(title, queue, why));
    }

    // Follow the job until the printer has it.
    auto fail = [&](const QString& why, bool cancel) {
        // Jobs that would stay in the queue (held, stopped, or pending on a stopped printer) are
        // cancelled before the error. Aborted and cancelled jobs are only reported.
        if (cancel) cupsCancelJob2(http.get(), queue.toUtf8().constData(), job, 0);
        raiseError(QStringLiteral("Задание \"%1\" не напечатано на принтере \"%2\": %3.%4")
                       .arg(title, queue, why,
                            cancel ? QStringLiteral(" Задание снято с очереди.") : QString()));
    };
    QElapsedTimer since;
    since.start();
    // The elapsed time when the job was first seen processing; -1 until then.
    qint64 printingSince = -1;
    for (;;) {
        const JobState j = askJob(http.get(), job);
        const QString said =
            j.message.isEmpty() ? QString() : QStringLiteral(" (") + j.message + ')';
        switch (j.state) {
            case IPP_JSTATE_COMPLETED:
                return job;
            case IPP_JSTATE_ABORTED:
                fail(QStringLiteral("служба печати прервала задание") + said, false);
                break;
            case IPP_JSTATE_CANCELED:
                fail(QStringLiteral("задание отменено") + said, false);
                break;
            case IPP_JSTATE_HELD:
                fail(QStringLiteral("служба печати задержала задание") + said, true);
                break;
            case IPP_JSTATE_STOPPED:
                // When the job carries no message, the queue is asked for its state and reasons
                // instead.
                fail(QStringLiteral("печать задания остановлена") +
                         (said.isEmpty() ? inBrackets(askQueue(http.get(), queue)) : said),
                     true);
                break;
            case IPP_JSTATE_PENDING: {
                const QueueStatus s = askQueue(http.get(), queue);
                if (s.stopped)
                    fail(QStringLiteral("принтер остановлен в службе печати") + inBrackets(s),
                         true);
                // Waiting behind other jobs of a working printer: the service has it.
                if (since.elapsed() > 5000) return job;
                break;
            }
            case IPP_JSTATE_PROCESSING:
                if (printingSince < 0) printingSince = since.elapsed();
                // A job that has been processing for more than 1.5 s counts as taken by the
                // printer. For example, a job pending until 2 s and then processing returns once
                // past 3.5 s.
                if (since.elapsed() - printingSince > 1500) return job;
                break;
            default:
                // The service cannot say: it took the job.
                if (since.elapsed() > 5000) return job;
                break;
        }
        // Polls every 50 ms. The loop ends only by returning the job or by a raised error.
        QThread::msleep(50);
    }
}
