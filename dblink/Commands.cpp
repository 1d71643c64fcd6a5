/*
 * Runs query templates against the shared database connection and turns every failure into a
 * message for the user, raised through raiseError. Before each action, requireConnection checks
 * the connection with a trivial query and reopens it once if it was lost. Statements run inside
 * awaitDatabase, which can be cancelled. ExecTemplateWrite uses a transaction for certificate
 * templates when the driver supports one, and records in a WriteRun how far the write came, so
 * that a cancel or a broken link can be reported as "not written" or "unknown". The second half
 * reads result rows back into certificate fields through the matching list.
 */
#include "Commands.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQueryModel>
#include <atomic>

#include "Connection.h"
#include "DatabaseWait.h"
#include "Errors.h"
#include "FieldCatalogue.h"
#include "LocaleFormats.h"
#include "MatchingList.h"
#include "Placeholders.h"
#include "QueryTemplates.h"

QString notConnectedMessage() {
    return QStringLiteral("Не подключена база данных! Проверьте настройки");
}

namespace {

// Gives an empty caption when there is no shared connection, so the messages below still build.
QString serverCaption() {
    return sharedConnection() ? sharedConnection()->serverCaption() : QString();
}

// The connection was found lost before anything of the action ran.
[[noreturn]] void raiseLostBefore(const QString& notDone, const QString& reason,
                                  bool reconnectTried) {
    // reconnectTried picks the advice: when a reopen has already failed, the user is told to wait
    // for the server; otherwise simply to repeat the action.
    QString text = QStringLiteral(
                       "Нет связи с базой данных, %1.\r\n\r\nСоединение с сервером (%2) "
                       "потеряно: сервер остановлен, перезапущен или недоступен по сети. ")
                       .arg(notDone, serverCaption());
    text += reconnectTried ? QStringLiteral(
                                 "Подключиться к нему заново не удалось. Когда сервер снова "
                                 "будет доступен, повторите действие: программа подключится "
                                 "сама.")
                           : QStringLiteral("Повторите действие: программа подключится заново.");
    const QString why = reason.trimmed();
    // The reason is added after a blank line only when it is not blank.
    raiseError(why.isEmpty() ? text : text + QStringLiteral("\r\n\r\n") + why);
}

// A broken connection gets a message naming the server. Any other error shows the server's own
// text, or a generic line when that text is blank.
[[noreturn]] void raiseDatabaseError(const QSqlDatabase& db, const QSqlError& error) {
    const QString text = error.text().trimmed();
    if (isConnectionLost(db, error))
        raiseError(QStringLiteral("Связь с сервером базы данных (%1) прервалась во время "
                                  "запроса.\r\n\r\nСообщение сервера:\r\n%2")
                       .arg(serverCaption(), text));
    raiseError(text.isEmpty() ? QStringLiteral("Ошибка при выполнении запроса к базе данных")
                              : text);
}

}  // namespace

// Gives one of three outcomes. It raises an error if the shared connection was never opened. It
// returns when the ping answers, or when the ping fails for a reason other than a lost link.
// Otherwise it reopens once. A cancelled ping raises an error saying nothing was sent, and a
// failed reopen raises through raiseLostBefore.
void requireConnection(const QString& notDone) {
    SharedConnection* shared = sharedConnection();
    if (!shared || !shared->wasOpened()) raiseError(notConnectedMessage());
    // The server may have gone away since the last action (stopped, restarted, the session
    // ended by it): the connection is opened again, once and as at start, before anything
    // runs, so that nothing of the action is sent on a connection already lost.
    QSqlDatabase db = shared->database();
    // A connection that is not open skips the ping and goes straight to the reopen below.
    if (db.isOpen()) {
        bool answered = false;
        QSqlError error;
        const DatabaseWaitResult wait =
            awaitDatabase(db, QStringLiteral("Проверка связи с сервером базы данных..."), [&] {
                QSqlQuery ping(db);
                answered = ping.exec(trivialQuery(db));
                if (!answered) error = ping.lastError();
            });
        // An answered ping wins even if the user pressed cancel meanwhile.
        if (answered) return;
        if (wait.cancelled)
            raiseError(
                QStringLiteral("Действие отменено: %1, на сервер ничего не отправлено.")
                    .arg(notDone.isEmpty() ? QStringLiteral("запрос не выполнен") : notDone));
        // Any other failure is the action's to meet and to report.
        if (!isConnectionLost(db, error)) return;
    }
    // The reopen goes through the shared connection, so later calls to database() see the new
    // session.
    try {
        shared->open();
    } catch (const UserError& e) {
        // An empty notDone falls back to "запрос не выполнен" in both this message and the cancel
        // message.
        raiseLostBefore(notDone.isEmpty() ? QStringLiteral("запрос не выполнен") : notDone,
                        e.message(), true);
    }
}

// Runs one statement built from the template and the certificate, with no result read and no
// transaction. Every failure is raised, never returned.
void ExecAdoQuery(const QString& templateText, const Certificate& certificate) {
    requireConnection();
    const QString sql = statementWithoutTail(ReformQuery(templateText, certificate));
    QSqlDatabase db = sharedConnection()->database();
    bool failed = false;
    QSqlError error;
    const DatabaseWaitResult wait =
        awaitDatabase(db, QStringLiteral("Выполнение запроса к базе данных..."), [&] {
            QSqlQuery command(db);
            // Firebird's driver says a statement succeeded when the commit after it failed (a
            // constraint checked at commit, a character set the server lacks): its error
            // stays set.
            failed = !command.exec(sql) || command.lastError().isValid();
            error = command.lastError();
            // The statement is finished on the worker, before awaitDatabase returns.
            command.finish();
        });
    // A statement that succeeded counts as done even if the wait was cancelled.
    if (!failed) return;
    // Because + binds tighter than ?:, the server's message is appended only to the "server
    // stopped it" text, not to the "connection cut" text.
    if (wait.cancelled)
        raiseError(wait.connectionCut
                       ? QStringLiteral("Запрос отменён: сервер не ответил, и связь с ним "
                                        "прервана. Неизвестно, успел ли сервер выполнить "
                                        "запрос.")
                       : QStringLiteral("Запрос отменён: сервер прервал его выполнение.") +
                             QStringLiteral("\r\n\r\nСообщение сервера:\r\n") +
                             error.text().trimmed());
    raiseDatabaseError(db, error);
}

// --- Writes of the templates ------------------------------------------------------------------

namespace {

// Gives an empty caption for an index outside templateDefs().
QString templateCaption(int index) {
    const QList<TemplateDef>& defs = templateDefs();
    return index >= 0 && index < defs.size() ? defs.at(index).caption : QString();
}

enum class WriteKind { Insert, Update, Delete };

// Only tplUpdateQuendral is an update and four indices are deletes. Every other index, including
// an unknown one, counts as an insert.
WriteKind writeKind(int index) {
    switch (index) {
        case tplUpdateQuendral:
            return WriteKind::Update;
        case tplDeleteQuendral:
        case tplDeleteDoctor:
        case tplDeleteDoctorPost:
        case tplDeleteEmployer:
            return WriteKind::Delete;
        default:
            return WriteKind::Insert;
    }
}

bool isCertificateTemplate(int index) {
    return index == tplInsertQuendral || index == tplUpdateQuendral || index == tplDeleteQuendral;
}

// What is not done when the connection is found lost before the write of template k.
QString writeNotDone(int index) {
    const bool certificate = isCertificateTemplate(index);
    switch (writeKind(index)) {
        case WriteKind::Update:
            return QStringLiteral("запись в базе не обновлена");
        case WriteKind::Delete:
            return certificate ? QStringLiteral("запись из базы не удалена")
                               : QStringLiteral("запись из списка не удалена");
        case WriteKind::Insert:
            break;
    }
    return certificate ? QStringLiteral("ЛН не сохранён")
                       : QStringLiteral("запись в список не добавлена");
}

// The connection broke once the write of template k was sent: whether the server did it
// before it is not known, and the program does not write again by itself.
QString lostDuringWrite(int index, const QString& serverText) {
    const bool certificate = isCertificateTemplate(index);
    QString outcome;
    switch (writeKind(index)) {
        case WriteKind::Update:
            outcome = QStringLiteral(
                "Неизвестно, обновлена ли запись в базе: сервер мог выполнить обновление до "
                "разрыва связи. Программа не повторяет его сама: откройте «Реестр ЛН» и "
                "проверьте запись, прежде чем обновлять её снова.");
            break;
        case WriteKind::Delete:
            outcome = certificate
                          ? QStringLiteral(
                                "Неизвестно, удалена ли запись из базы: сервер мог удалить её "
                                "до разрыва связи. Откройте «Реестр ЛН» и проверьте.")
                          : QStringLiteral(
                                "Неизвестно, удалена ли запись из списка: сервер мог удалить её "
                                "до разрыва связи. Проверьте список, когда связь восстановится.");
            break;
        case WriteKind::Insert:
            outcome = certificate
                          ? QStringLiteral(
                                "Неизвестно, сохранён ли ЛН: сервер мог записать его до разрыва "
                                "связи. Программа не повторяет запись сама. Прежде чем "
                                "сохранять снова, откройте «Реестр ЛН» и проверьте, есть ли в "
                                "нём этот ЛН, иначе он может оказаться в реестре дважды.")
                          : QStringLiteral(
                                "Неизвестно, добавлена ли запись в список: сервер мог записать "
                                "её до разрыва связи. Программа не повторяет запись сама; "
                                "проверьте список, прежде чем добавлять её снова.");
            break;
    }
    const QString server = serverText.trimmed();
    return QStringLiteral(
               "Связь с сервером базы данных (%1) прервалась во время записи по "
               "шаблону «%2». %3")
               .arg(serverCaption(), templateCaption(index), outcome) +
           (server.isEmpty() ? QString()
                             : QStringLiteral("\r\n\r\nСообщение сервера:\r\n") + server);
}

// Explains a write that changed no rows. For an update it suggests keying the condition on the
// loaded row.
QString noRowReason(int index) {
    switch (writeKind(index)) {
        case WriteKind::Update:
            return QStringLiteral(
                "Условие запроса не нашло обновляемую запись (например, номер ЛН исправлен после "
                "чтения из реестра), и данные в базе не изменены. Чтобы обновлять именно "
                "прочитанную строку, укажите в условии её ключ, например WHERE id = "
                "{Загружено_id}.");
        case WriteKind::Delete:
            if (!isCertificateTemplate(index))
                return QStringLiteral(
                    "Условие запроса не нашло удаляемую запись, и в списке ничего не удалено.");
            return QStringLiteral(
                "Условие запроса не нашло удаляемую запись, и в базе ничего не удалено.");
        case WriteKind::Insert:
            break;
    }
    // A list's insert may rightly skip a name the list already holds.
    if (!isCertificateTemplate(index))
        return QStringLiteral(
            "Запись в список не добавлена: возможно, она в нём уже есть, или "
            "условие запроса её не пропустило.");
    return QStringLiteral("Запись в базу не добавлена: проверьте текст запроса.");
}

// The span of the prepared text at a position: the one holding it, else the one that starts
// nearest after it on the same line (a server may point at the blank before a value).
const PlaceholderSpan* spanAt(const QList<PlaceholderSpan>& spans, const QString& sql, int pos) {
    for (const PlaceholderSpan& s : spans)
        if (pos >= s.start && pos < s.start + qMax(1, s.length)) return &s;
    const PlaceholderSpan* next = nullptr;
    for (const PlaceholderSpan& s : spans)
        if (s.start >= pos && (!next || s.start < next->start) &&
            !sql.mid(pos, s.start - pos).contains(QLatin1Char('\n')) &&
            sql.mid(pos, s.start - pos).trimmed().size() <= 1)
            next = &s;
    return next;
}

// The position PostgreSQL's message points at ("LINE 2: ...VALUES ('', ..." and a caret line
// below it), as an index into the prepared text; -1 when the message has none.
int postgresErrorPosition(const QString& sql, const QString& message) {
    static const QRegularExpression re(QStringLiteral("LINE (\\d+): ([^\\n]*)\\n( *)\\^"));
    const QRegularExpressionMatch m = re.match(message);
    if (!m.hasMatch()) return -1;
    const int lineNo = m.captured(1).toInt();
    QString fragment = m.captured(2);
    int caret = int(m.captured(3).size()) - int(QStringLiteral("LINE : ").size()) -
                int(m.captured(1).size());
    if (fragment.startsWith(QLatin1String("..."))) {
        fragment = fragment.mid(3);
        caret -= 3;
    }
    if (fragment.endsWith(QLatin1String("..."))) fragment.chop(3);
    const QStringList lines = sql.split(QLatin1Char('\n'));
    if (lineNo < 1 || lineNo > lines.size() || caret < 0) return -1;
    int lineStart = 0;
    for (int i = 0; i < lineNo - 1; ++i) lineStart += int(lines.at(i).size()) + 1;
    const int inLine = int(lines.at(lineNo - 1).indexOf(fragment));
    if (inLine < 0) return -1;
    return lineStart + inLine + caret;
}

// The placeholder a server's message is about: the value its position points at, else a
// field of the matching list the message names (a constraint, a column).
QString placeholderOfError(const QString& sql, const QList<PlaceholderSpan>& spans,
                           const QString& message) {
    const int pos = postgresErrorPosition(sql, message);
    if (pos >= 0)
        if (const PlaceholderSpan* s = spanAt(spans, sql, pos)) return s->placeholder;
    static const QRegularExpression names(
        QStringLiteral("[\"'`.]([A-Za-z_\\x{0400}-\\x{04FF}][\\w\\x{0400}-\\x{04FF}]*)"
                       "(?=[\"'`]|\\s|$)"));
    QRegularExpressionMatchIterator it = names.globalMatch(message);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        for (const TParamObject& e : matchingList()) {
            if (e.FieldName.compare(name, Qt::CaseInsensitive) != 0) continue;
            for (const PlaceholderSpan& s : spans)
                if (s.placeholder == e.ParamName.trimmed()) return s.placeholder;
        }
    }
    return QString();
}

}  // namespace

// Organisation placeholders and unknown ones are shown bare. Otherwise the field's label is added
// in «» after the placeholder, without line breaks or a trailing colon.
QString placeholderCaption(const QString& placeholder) {
    const PlaceholderDef* def = findPlaceholder(placeholder);
    QString label;
    if (def && !def->organisation)
        if (const FieldDef* f = FieldCatalogue::find(def->fieldName)) label = f->label;
    label.replace(QLatin1Char('\n'), QLatin1Char(' '));
    label = label.trimmed();
    if (label.endsWith(QLatin1Char(':'))) label.chop(1);
    return label.isEmpty() ? placeholder
                           : placeholder + QStringLiteral(" («") + label + QStringLiteral("»)");
}

// When a placeholder is found, the value quoted is the text of the last span holding that
// placeholder. An empty value is written as "пустой текст". Without a placeholder, the user is
// pointed at the template text.
QString describeServerError(int templateIndex, const QString& sql,
                            const QList<PlaceholderSpan>& spans, const QString& serverText) {
    const QString server = serverText.trimmed().isEmpty()
                               ? QStringLiteral("Ошибка при выполнении запроса к базе данных")
                               : serverText.trimmed();
    const QString placeholder = placeholderOfError(sql, spans, serverText);
    QString text = QStringLiteral("Сервер базы данных не выполнил запрос шаблона «%1»")
                       .arg(templateCaption(templateIndex));
    if (!placeholder.isEmpty()) {
        QString value;
        for (const PlaceholderSpan& s : spans)
            if (s.placeholder == placeholder) value = sql.mid(s.start, s.length);
        text += QStringLiteral(": он не принял значение поля %1, подставленное как %2. ")
                    .arg(placeholderCaption(placeholder),
                         value.isEmpty() ? QStringLiteral("пустой текст") : value);
        text += QStringLiteral(
            "Проверьте это поле ЛН и его соответствие на вкладке «Соответствия...» окна "
            "«Настройка БД»: пустая дата или число записываются как NULL соответствием с пустым "
            "«Значение 1» и «Значение 2» NULL.");
    } else {
        text += QStringLiteral(
            ". Проверьте текст шаблона в «Настройка БД» (кнопка «Проверить "
            "запрос» показывает подготовленный запрос) и значения полей ЛН.");
    }
    return text + QStringLiteral("\n\nСообщение сервера:\n") + server;
}

namespace {
// The server's text of an error as a person can read it. MariaDB's ODBC driver leaves bytes of
// its buffer after the end of a text that holds Cyrillic: each part ends at its first NUL.
QString serverTextOf(const QSqlError& error) {
    QStringList parts;
    for (QString part : {error.databaseText(), error.driverText()}) {
        const qsizetype end = part.indexOf(QChar(0));
        if (end >= 0) part.truncate(end);
        part = part.trimmed();
        if (!part.isEmpty() && !parts.contains(part)) parts << part;
    }
    return parts.join(QLatin1Char(' '));
}
}  // namespace

// First each ";"-separated native code is compared, after trimming, with the fixed list. Code
// 23000 counts only when the text says "duplicate". Failing that, the lower-cased text is searched
// for known duplicate-key phrases.
bool isUniqueViolation(const QSqlError& error) {
    static const QStringList codes{QStringLiteral("23505"),     QStringLiteral("1062"),
                                   QStringLiteral("2067"),      QStringLiteral("1555"),
                                   QStringLiteral("335544665"), QStringLiteral("335544349"),
                                   QStringLiteral("-803")};
    const QString text = error.text().toLower();
    // ODBC and some drivers give several codes, separated by ";".
    const QStringList native = error.nativeErrorCode().split(QLatin1Char(';'));
    for (const QString& code : native) {
        const QString c = code.trimmed();
        if (codes.contains(c)) return true;
        // SQLSTATE 23000 is any integrity constraint; only a duplicate key is meant here.
        if (c == QLatin1String("23000") && text.contains(QLatin1String("duplicate"))) return true;
    }
    // SQLite's primary code 19 (SQLITE_CONSTRAINT) covers NOT NULL and CHECK too: the text says
    // which.
    return text.contains(QLatin1String("unique constraint failed")) ||
           text.contains(QLatin1String("duplicate key value violates unique constraint")) ||
           text.contains(QLatin1String("violation of primary or unique key constraint")) ||
           text.contains(QLatin1String("attempt to store duplicate value")) ||
           text.contains(QLatin1String("duplicate entry"));
}

// A blank number gives the "ЛН без номера" wording, and the server's text follows only when it is
// not blank.
QString describeDuplicateCertificate(const QString& listNumber, const QString& serverText) {
    const QString number = listNumber.trimmed();
    QString text = number.isEmpty() ? QStringLiteral("ЛН без номера уже есть в реестре")
                                    : QStringLiteral("ЛН № %1 уже есть в реестре").arg(number);
    text += QStringLiteral(
        ": он был внесен раньше, и второй раз его не внести (база данных не допускает двух "
        "записей с одним номером). Новая запись не сделана, в реестре все осталось как было. "
        "Чтобы заменить сохраненный ЛН текущими данными, нажмите «Обновить». Если это другой "
        "ЛН, проверьте его номер.");
    const QString server = serverText.trimmed();
    if (!server.isEmpty()) text += QStringLiteral("\n\nСообщение сервера:\n") + server;
    return text;
}

// The checks run in order: a lost connection wins over everything. A duplicate key is reported as
// such only for tplInsertQuendral. Anything else goes to describeServerError with the cleaned
// server text.
QString describeWriteError(int templateIndex, const QString& sql,
                           const QList<PlaceholderSpan>& spans, const QSqlDatabase& db,
                           const QSqlError& error, const QString& listNumber) {
    const QString server = serverTextOf(error);
    if (isConnectionLost(db, error)) return lostDuringWrite(templateIndex, server);
    if (templateIndex == tplInsertQuendral && isUniqueViolation(error))
        return describeDuplicateCertificate(listNumber, server);
    return describeServerError(templateIndex, sql, spans, server);
}

// A template holding only blanks counts as empty.
void requireTemplate(int templateIndex) {
    if (!templateText(templateIndex).trimmed().isEmpty()) return;
    raiseError(QStringLiteral("Настройка базы данных не завершена: шаблон «%1» пуст. Впишите "
                              "запрос в окне «Настройка БД» на вкладке «Запросы...».")
                   .arg(templateCaption(templateIndex)));
}

void requireConnectionFor(int templateIndex) {
    requireConnection(writeNotDone(templateIndex));
}

namespace {

// How far a write of a template came on its worker.
enum class WritePhase { NotSent, Sent, Committing, Ended };

// phase is atomic because the waiting side reads it after a cancel. rows stays -1 until the
// statement succeeds.
struct WriteRun {
    std::atomic<WritePhase> phase{WritePhase::NotSent};
    bool inTransaction = false;
    bool failed = false;      // the begin, the statement or the commit failed
    QSqlError error;          // ... with this error
    int rows = -1;            // rows the statement changed
    bool rolledBack = false;  // a write of too many rows undone
};

// Runs on the worker: begins, writes and commits, and notes how far it came; nothing of the
// form or of the windows is touched here.
void runTemplateWrite(QSqlDatabase& db, const QString& sql, bool exactlyOne, bool transactions,
                      WriteRun& run) {
    if (transactions) {
        run.inTransaction = db.transaction();
        if (!run.inTransaction && isConnectionLost(db, db.lastError())) {
            run.failed = true;
            run.error = db.lastError();
            return;
        }
    }
    run.phase = WritePhase::Sent;
    {
        QSqlQuery command(db);
        // Firebird's driver says a statement succeeded when the commit after it failed (a
        // constraint checked at commit, a character set the server lacks): its error stays set.
        if (!command.exec(sql) || command.lastError().isValid()) {
            run.failed = true;
            run.error = command.lastError();
            command.finish();
            if (run.inTransaction) db.rollback();
            return;
        }
        run.rows = command.numRowsAffected();
        command.finish();
    }
    // A driver that reports -1 rows passes this test.
    if (exactlyOne && run.rows > 1) {
        // rolledBack is true only if a transaction was open and its rollback succeeded.
        run.rolledBack = run.inTransaction && db.rollback();
        run.phase = WritePhase::Ended;
        return;
    }
    if (run.inTransaction) {
        run.phase = WritePhase::Committing;
        if (!db.commit()) {
            run.failed = true;
            run.error = db.lastError();
            db.rollback();
            return;
        }
    }
    run.phase = WritePhase::Ended;
}

// Names the action for the wait caption and for the cancel messages.
QString writeActionName(int index) {
    switch (writeKind(index)) {
        case WriteKind::Update:
            return QStringLiteral("Обновление записи");
        case WriteKind::Delete:
            return QStringLiteral("Удаление записи");
        case WriteKind::Insert:
            break;
    }
    return isCertificateTemplate(index) ? QStringLiteral("Сохранение ЛН")
                                        : QStringLiteral("Добавление записи в список");
}

// What the user reads after pressing "Отмена" while a write of template k was under way and
// before it ended: not written when nothing reached the server or the server undid it, else
// that it is not known.
QString cancelledWrite(int index, const WriteRun& run, const DatabaseWaitResult& wait,
                       const QSqlDatabase& db) {
    const QString action = writeActionName(index);
    const QString server = serverTextOf(run.error);
    const QString serverPart =
        server.isEmpty() ? QString() : QStringLiteral("\r\n\r\nСообщение сервера:\r\n") + server;
    // The connection counts as lost if awaitDatabase cut it or if the worker's error says so.
    const bool lost = wait.connectionCut || isConnectionLost(db, run.error);
    switch (run.phase.load()) {
        case WritePhase::NotSent:
            return QStringLiteral("%1 отменено: %2, на сервер ничего не отправлено.")
                .arg(action, writeNotDone(index));
        case WritePhase::Sent:
            // A transaction not committed is undone by the server, also when the connection
            // ends; a single statement the server stopped was not done.
            if (run.inTransaction || !lost)
                return QStringLiteral("%1 отменено: %2, данные в базе остались прежними.")
                           .arg(action, writeNotDone(index)) +
                       serverPart;
            break;
        case WritePhase::Committing:
            if (!lost)
                return QStringLiteral("%1 отменено: %2, данные в базе остались прежними.")
                           .arg(action, writeNotDone(index)) +
                       serverPart;
            break;
        case WritePhase::Ended:
            break;
    }
    return QStringLiteral("%1 отменено, но сервер не ответил, и связь с ним прервана. ")
               .arg(action) +
           lostDuringWrite(index, server);
}

}  // namespace

// Steps in order: check the connection and the template, build the SQL with its placeholder spans,
// then write on the worker. The list number is kept only for a duplicate message. exactlyOne
// applies to the three certificate templates. Transactions are used only for those, and only when
// the driver has them.
void ExecTemplateWrite(int templateIndex, const Certificate& certificate) {
    requireConnectionFor(templateIndex);
    requireTemplate(templateIndex);
    QList<PlaceholderSpan> spans;
    const QString sql = ReformQuery(templateText(templateIndex), certificate, &spans);
    const QString listNumber = certificate.text(QStringLiteral("edListNumber"));
    QSqlDatabase db = sharedConnection()->database();
    const bool exactlyOne = isCertificateTemplate(templateIndex);
    const bool transactions = exactlyOne && db.driver()->hasFeature(QSqlDriver::Transactions);
    WriteRun run;
    const DatabaseWaitResult wait = awaitDatabase(
        db, QStringLiteral("%1: запись в базу данных...").arg(writeActionName(templateIndex)),
        [&] { runTemplateWrite(db, sql, exactlyOne, transactions, run); });
    // A cancel after the write has ended is ignored, and the result is judged as if there had been
    // no cancel.
    if (wait.cancelled && run.phase.load() != WritePhase::Ended)
        raiseError(cancelledWrite(templateIndex, run, wait, db));
    if (run.failed) {
        // Lost before the write was sent: nothing was written.
        if (run.phase.load() == WritePhase::NotSent)
            raiseLostBefore(writeNotDone(templateIndex), run.error.text(), false);
        raiseError(describeWriteError(templateIndex, sql, spans, db, run.error, listNumber));
    }
    const int rows = run.rows;
    const QString caption = templateCaption(templateIndex);
    // Reached only for certificate templates. The wording depends on whether the extra rows were
    // undone.
    if (exactlyOne && rows > 1) {
        if (run.rolledBack)
            raiseError(QStringLiteral("Шаблон «%1» изменил бы строк: %2, а должен изменять ровно "
                                      "одну: условие запроса подходит к нескольким записям. "
                                      "Изменение отменено, данные в базе остались прежними. "
                                      "Уточните условие запроса, например по ключу "
                                      "прочитанной строки: WHERE id = {Загружено_id}.")
                           .arg(caption)
                           .arg(rows));
        raiseError(QStringLiteral("Шаблон «%1» изменил строк: %2, а должен был изменить ровно "
                                  "одну: условие запроса подходит к нескольким записям. "
                                  "Проверьте данные в базе и уточните условие запроса.")
                       .arg(caption)
                       .arg(rows));
    }
    // Zero rows is an error for every template, and -1 (unknown) passes. For example, a list
    // insert that is skipped gives "хотя бы одну" plus noRowReason.
    if (rows == 0)
        raiseError(
            QStringLiteral("Шаблон «%1» не изменил ни одной строки базы данных (изменено "
                           "строк: 0), а должен был изменить %2. %3")
                .arg(caption,
                     exactlyOne ? QStringLiteral("ровно одну") : QStringLiteral("хотя бы одну"),
                     noRowReason(templateIndex)));
}

// Returns a query on the shared connection that is not forward-only, so its rows can be revisited.
// The caller owns it.
std::unique_ptr<QSqlQuery> newAdoQuery() {
    requireConnection();
    auto query = std::make_unique<QSqlQuery>(sharedConnection()->database());
    query->setForwardOnly(false);
    return query;
}

// Order of checks: a cancel that stopped the run raises "Запрос отменён.", another failure raises
// the database error, and a statement with no result set is refused. A run that succeeded despite
// a cancel is kept.
std::unique_ptr<QSqlQuery> openAdoQuery(const QString& templateText,
                                        const Certificate& certificate) {
    std::unique_ptr<QSqlQuery> query = newAdoQuery();
    const QString sql = statementWithoutTail(ReformQuery(templateText, certificate));
    bool ran = false;
    const DatabaseWaitResult wait = awaitDatabase(
        sharedConnection()->database(), QStringLiteral("Выполнение запроса к базе данных..."),
        [&] { ran = query->exec(sql); });
    if (!ran && wait.cancelled) raiseError(QStringLiteral("Запрос отменён."));
    if (!ran) raiseDatabaseError(sharedConnection()->database(), query->lastError());
    if (!query->isSelect()) raiseError(QStringLiteral("Запрос не возвращает набор данных"));
    return query;
}

// Runs the template to read its result columns, in column order.
QStringList queryFieldNames(const QString& templateText, const Certificate& certificate) {
    const std::unique_ptr<QSqlQuery> query = openAdoQuery(templateText, certificate);
    const QSqlRecord record = query->record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i) names.append(record.fieldName(i));
    return names;
}

// The last matching-list entry with that field name, compared case-insensitively, gives the title.
// A blank title shows as "*", and no entry leaves the field name itself.
QString fieldDisplayTitle(const QString& fieldName) {
    QString title = fieldName;
    for (const TParamObject& e : matchingList())
        if (e.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            title = e.FieldTitle.trimmed().isEmpty() ? QStringLiteral("*") : e.FieldTitle;
    return title;
}

// A null model is ignored. Columns are titled by their field names as fieldDisplayTitle reads
// them.
void applyFieldTitles(QSqlQueryModel* model) {
    if (!model) return;
    const QSqlRecord record = model->record();
    for (int i = 0; i < record.count(); ++i)
        model->setHeaderData(i, Qt::Horizontal, fieldDisplayTitle(record.fieldName(i)));
}

// --- Row import ---------------------------------------------------------------------------------
//
// How the types Qt reports for a result field are read. Qt's drivers do not tell apart the
// narrower kinds a desktop database distinguishes (small integers, BCD, fixed-length text,
// memo), so the kind of a field is taken from the value type of the QSqlField:
//   QString, QChar (text, varchar, char(n), memo, and every text column of SQLite)  -> text
//   every signed and unsigned integer (MySQL's TINYINT, which is its BOOLEAN, too), float,
//   double (numeric and decimal as well)                                            -> number
//   QDate, QDateTime                                                                -> date
//   bool                                                                            -> Boolean
//   QTime, QByteArray (binary) and anything else                   -> the value is not read
// SQLite has no date type and keeps dates as text; a text value written exactly as the
// templates write dates ("yyyy-mm-dd", optionally with a time of day) is read as a date, so
// that a date stored through a template loads back into its date field.
namespace {

// valueKind maps the field's type to one of the kinds listed in the block comment above.
ValueKind kindOf(const QSqlField& field) {
    return valueKind(field.metaType(), field.typeID());
}

// "yyyy-mm-dd" read as a date; a time of day may follow when allowTime is on.
bool parseIsoDate(const QString& text, bool allowTime, QDate* date) {
    static const QRegularExpression dateOnly(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression withTime(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T]\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?$"));
    const QRegularExpressionMatch m = (allowTime ? withTime : dateOnly).match(text.trimmed());
    if (!m.hasMatch()) return false;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid()) return false;
    *date = d;
    return true;
}

// Accepts True or False in any case; otherwise it takes a number and treats any non-zero value as
// true. For example, "-1" gives true and "0" gives false.
bool parseBoolean(const QString& text, bool* value) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        *value = true;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        *value = false;
        return true;
    }
    double n = 0;
    if (!parseNumber(t, &n)) return false;
    *value = n != 0;
    return true;
}

// A date-time value gives only its date part.
QDate dateOf(const QVariant& v) {
    return v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

}  // namespace

// Candidates are the matching-list entries whose ParamName equals the placeholder exactly. For
// each row field, in column order, whose name matches a candidate's FieldName case-insensitively,
// result becomes the value's text. A field whose Value2 matches returns Value1 instead, and a null
// value clears the result. A later matching field overwrites an earlier result.
QString rowValueText(const QString& placeholder, const QSqlRecord& row) {
    QString result;
    if (matchingList().isEmpty() || row.isEmpty()) return result;
    QList<const TParamObject*> candidates;
    for (const TParamObject& e : matchingList())
        if (e.ParamName == placeholder) candidates.append(&e);
    if (candidates.isEmpty()) return result;

    for (int i = 0; i < row.count(); ++i) {
        const QSqlField field = row.field(i);
        for (const TParamObject* c : candidates) {
            if (field.name().compare(c->FieldName, Qt::CaseInsensitive) != 0) continue;
            const QVariant value = field.value();
            if (field.isNull() || value.isNull()) {
                result.clear();
                continue;
            }
            bool matched = false;
            switch (kindOf(field)) {
                case ValueKind::Text: {
                    const QString text = value.toString();
                    result = text;
                    QDate date;
                    // Exact text equality with Value2 is tried before the date reading.
                    if (text == c->Value2) {
                        matched = true;
                    } else if (parseIsoDate(text, true, &date)) {
                        result = formatShortDate(dayNumberFromDate(date));
                        QDate wanted;
                        matched = parseIsoDate(c->Value2, false, &wanted) && wanted == date;
                    }
                    break;
                }
                case ValueKind::Date: {
                    const QDate date = dateOf(value);
                    result = date.isValid() ? formatShortDate(dayNumberFromDate(date)) : QString();
                    QDate wanted;
                    matched =
                        date.isValid() && parseIsoDate(c->Value2, false, &wanted) && wanted == date;
                    break;
                }
                // For example, a value of 1 with Value2 "1" gives Value1, while 2 with no matching
                // entry gives "2" as formatGeneral writes it.
                case ValueKind::Number: {
                    const double number = value.toDouble();
                    result = formatGeneral(number);
                    double wanted = 0;
                    matched = parseNumber(c->Value2, &wanted) && wanted == number;
                    break;
                }
                case ValueKind::Boolean: {
                    const bool flag = value.toBool();
                    // A Boolean with no matching entry is written as "-1" or "0".
                    result = flag ? QStringLiteral("-1") : QStringLiteral("0");
                    bool wanted = false;
                    matched = parseBoolean(c->Value2, &wanted) && wanted == flag;
                    break;
                }
                case ValueKind::Other:
                    break;
            }
            if (matched) {
                result = c->Value1;
                break;  // the next field
            }
        }
    }
    return result;
}

// An unknown field name is ignored. A number field is set only when the text parses and is
// otherwise left as it was. Other fields store the trimmed text, even when it is empty.
void setFieldFromRow(Certificate& certificate, const QString& placeholder, const QString& fieldName,
                     const QSqlRecord& row) {
    const FieldDef* def = FieldCatalogue::find(fieldName);
    if (!def) return;
    const QString v = rowValueText(placeholder, row).trimmed();
    if (def->kind == FieldKind::Number) {
        // A row's number is in the system's format only.
        double number = 0;
        if (parseNumber(v, &number)) certificate.setNumber(def->name, number);
        return;
    }
    certificate.setStored(def->name, v);
}

// Records the loaded row with the non-organisation placeholders it filled, and each field's text
// right after loading; untouchedPlaceholders compares against that text later. It then returns the
// row's non-blank fields that are not named in the matching list, not key fields, and not used in
// the update or delete templates.
QStringList noteLoadedRow(const QSqlRecord& row, const Certificate& shown,
                          const QStringList& keyFields) {
    LoadedRow loaded;
    loaded.record = row;
    QSet<QString> namedFields;
    for (const TParamObject& e : matchingList()) namedFields.insert(e.FieldName.toLower());
    for (const PlaceholderDef& def : placeholders()) {
        if (def.organisation) continue;
        for (const TParamObject& e : matchingList())
            if (e.ParamName == def.placeholder && row.indexOf(e.FieldName) >= 0)
                loaded.loadedPlaceholders.insert(def.placeholder);
        loaded.textAfterLoad.insert(def.fieldName, shown.text(def.fieldName));
    }
    setLoadedRow(loaded);

    const QString writes =
        (templateText(tplUpdateQuendral) + templateText(tplDeleteQuendral)).toLower();
    const QString prefix = QString::fromUtf8(kLoadedPrefix).toLower();
    QStringList unmatched;
    for (int i = 0; i < row.count(); ++i) {
        const QSqlField field = row.field(i);
        if (field.isNull() || field.value().isNull()) continue;
        if (field.value().toString().trimmed().isEmpty()) continue;
        if (namedFields.contains(field.name().toLower())) continue;
        if (keyFields.contains(field.name(), Qt::CaseInsensitive)) continue;
        // The templates are searched case-insensitively for the loaded prefix followed by the
        // field name and "}".
        if (writes.contains(prefix + field.name().toLower() + QLatin1Char('}'))) continue;
        unmatched << field.name();
    }
    return unmatched;
}

// Needs a loaded row and otherwise returns nothing. Lists the template's non-organisation
// placeholders that the row did not fill and whose field the user has not changed since loading,
// in the order of placeholders().
QStringList untouchedPlaceholders(const QString& templateText, const Certificate& shown) {
    QStringList result;
    const LoadedRow* loaded = loadedRow();
    if (!loaded) return result;
    for (const PlaceholderDef& def : placeholders()) {
        if (def.organisation || !templateText.contains(def.placeholder)) continue;
        if (loaded->loadedPlaceholders.contains(def.placeholder)) continue;
        if (shown.text(def.fieldName) != loaded->textAfterLoad.value(def.fieldName)) continue;
        result << def.placeholder;
    }
    return result;
}

// Starts from a default certificate and fills each non-organisation field from the row through
// setFieldFromRow.
Certificate certificateFromRow(const QSqlRecord& row) {
    Certificate certificate;
    for (const PlaceholderDef& def : placeholders())
        if (!def.organisation) setFieldFromRow(certificate, def.placeholder, def.fieldName, row);
    return certificate;
}

Certificate certificateFromRow(const QSqlQuery& query) {
    // A query that is inactive or not on a row gives an empty record, so rowValueText returns an
    // empty string for every field.
    return certificateFromRow(query.isActive() && query.isValid() ? query.record() : QSqlRecord());
}

// Unlike requireConnection, this neither reopens nor raises. It returns false when there is no
// connection, when the connection is not connected, or when the ping fails. A cancelled ping
// counts as no answer, and *error is set only on failure and when error is given.
bool sharedConnectionResponds(QString* error) {
    SharedConnection* shared = sharedConnection();
    if (!shared || !shared->isConnected()) return false;
    QSqlDatabase db = shared->database();
    bool answered = false;
    QString why;
    awaitDatabase(db, QStringLiteral("Проверка связи с сервером базы данных..."), [&] {
        QSqlQuery ping(db);
        answered = ping.exec(trivialQuery(db));
        if (!answered) why = ping.lastError().text();
    });
    if (!answered && error) *error = why;
    return answered;
}
