/*
 * Tests the program's database commands against each backend that `addBackendRows` lists, skipping
 * those whose server is absent. The cases cover these failures: refusal without a connection,
 * server error texts, a closed session and a stopped server. They also check a full placeholder
 * round trip through an INSERT and back into a certificate, the reading of typed columns through
 * the matching list into the form, and the column titles a grid gets from the list. The windows
 * are made once for the whole run, the matching list is emptied before every case, and each case
 * connects the shared connection itself. Tables are made and checked through a separate
 * `AdminConnection`, so what is stored is seen apart from the program's own queries.
 */
#include <unistd.h>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include "AppInfo.h"
#include "Commands.h"
#include "Connection.h"
#include "DbTestSupport.h"
#include "Errors.h"
#include "FieldCatalogue.h"
#include "LocaleFormats.h"
#include "MainForm.h"
#include "MatchingList.h"
#include "Placeholders.h"
#include "PrivateServer.h"
#include "Raised.h"
#include "ScriptedPrompter.h"
#include "StartUp.h"
#include "TestMain.h"

namespace {

// Names a column after the placeholder's position in `placeholders()`, e.g. index 4 gives "c4";
// the checks further down rely on this position being stable.
QString column(int placeholderIndex) {
    return QStringLiteral("c%1").arg(placeholderIndex);
}

}  // namespace

class TestDbCommands : public QObject {
    Q_OBJECT

    TfrmMain* main() const { return appWindows().main; }
    // Returns the same main window as `main()`; button clicks go through one name and field access
    // through the other.
    TfrmMain* form() const { return appWindows().main; }

    // Fills every field that has a placeholder with a value of its kind, the two hostile
    // surnames included.
    void fillEveryPlaceholderField() {
        // Reset first so that no value typed by an earlier case reaches the insert.
        main()->ResetFields();
        fillPlaceholderFields(form());
        // An apostrophe inside a value, which must be quoted correctly.
        form()->setFieldText("edPatientSurName", QStringLiteral("Д'АРТАНЬЯН"));
        // A value that would end the statement and drop table x if it were pasted in unquoted; the
        // round-trip test checks afterwards that x still exists.
        form()->setFieldText("edPatientName", QStringLiteral("'); DROP TABLE x; --"));
        // A double quote and a text shaped like a placeholder, which must be stored as typed and
        // not substituted a second time.
        form()->setFieldText("cbxWorkFree_1_Doctor_1", QStringLiteral("О\"НИЛ {Пациент_Пол}"));
        form()->setFieldDate("dtDate2", 0);  // an empty date goes in as NULL
    }

    // A snapshot of every placeholder field's shown text, keyed by field name, for comparing
    // before and after the round trip.
    QMap<QString, QString> formValues() const { return placeholderFieldValues(form()); }

private slots:
    void initTestCase() {
        // The settings store is emptied before the windows are made, so the windows start from no
        // saved settings.
        clearSettingsStore();
        createApplicationWindows();
    }
    void cleanupTestCase() {
        destroyApplicationWindows();
        destroySharedConnection();
    }
    // Every case builds its own matching list; emptying it here keeps entries from one case out of
    // the next.
    void init() { clearMatchingList(); }

    void nothingRunsWithoutConnection() {
        // Closes the shared connection, so each of the three entry points below must refuse with
        // the same message.
        createSharedConnection().close();
        QCOMPARE(raised([] { ExecAdoQuery("CREATE TABLE never_made (a INTEGER)"); }),
                 QStringLiteral("Не подключена база данных! Проверьте настройки"));
        QCOMPARE(raised([] { openAdoQuery("SELECT 1"); }),
                 QStringLiteral("Не подключена база данных! Проверьте настройки"));
        QCOMPARE(raised([] { queryFieldNames("SELECT 1"); }),
                 QStringLiteral("Не подключена база данных! Проверьте настройки"));
        // Through the guard of a handler it is the standard error box.
        ScriptedPrompter prompts;
        // `runGuarded` returns false when the call raised, and shows exactly one error box with
        // the application's title.
        QVERIFY(!runGuarded([] { ExecAdoQuery("SELECT 1"); }));
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(prompts.messages.at(0).caption, applicationTitle());
        QCOMPARE(prompts.messages.at(0).icon, MsgIcon::Error);
    }

    void everyPlaceholderRoundTrip_data() { addBackendRows(); }
    void everyPlaceholderRoundTrip() {
        QFETCH(QString, connection);
        SKIP_WITHOUT_SERVER(connection);
        AdminConnection admin(connection);
        QVERIFY2(admin.ok(), qPrintable(admin.error()));
        QVERIFY(connectShared(connection));

        const QString table = tableName("certificates");
        QStringList columns;
        QStringList values;
        const QList<PlaceholderDef>& all = placeholders();
        // One column per placeholder, in the same order as the VALUES list below: DATE for date
        // fields and the backend's text type otherwise.
        for (int i = 0; i < all.size(); ++i) {
            const PlaceholderDef& p = all.at(i);
            // The organisation test comes first, so `find` is only asked about placeholders that
            // belong to form fields.
            const bool date =
                !p.organisation && FieldCatalogue::find(p.fieldName)->kind == FieldKind::Date;
            columns << column(i) + (date ? QStringLiteral(" DATE") : " " + admin.text());
            values << p.placeholder;
            if (date) {
                // Dates in apostrophes; an empty date as NULL.
                entry(p.placeholder, column(i), QStringLiteral("\x01"), QString(), "'");
                entry(p.placeholder, column(i), QString(), QStringLiteral("NULL"), QString());
            } else {
                entry(p.placeholder, column(i), QStringLiteral("\x01"), QString(), "'");
            }
        }
        // Table x is dropped and made anew, so that its existence after the insert shows that the
        // hostile name was never run as SQL.
        admin.drop(table);
        admin.drop("x");
        QCOMPARE(admin.exec("CREATE TABLE x (a INTEGER)"), QString());
        QCOMPARE(admin.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(","))),
                 QString());

        fillEveryPlaceholderField();
        const QMap<QString, QString> before = formValues();
        QCOMPARE(before.value("edPatientSurName"), QStringLiteral("Д'АРТАНЬЯН"));
        // All placeholders go into one INSERT in column order, one per line, separated by CRLF.
        const QString insert = QStringLiteral("INSERT INTO %1 VALUES (\r\n%2\r\n)\r\n")
                                   .arg(table, values.join(",\r\n"));
        // `raised` gives the text of the error the call threw, and an empty string when it threw
        // none.
        QCOMPARE(raised([&] { ExecAdoQuery(insert, shownCertificate()); }), QString());

        QVERIFY(admin.tableExists("x"));
        QSqlQuery stored(admin.db());
        QVERIFY(stored.exec("SELECT * FROM " + table));
        QVERIFY(stored.next());
        for (int i = 0; i < all.size(); ++i) {
            const PlaceholderDef& p = all.at(i);
            // No organisation requisites are set in this case, so every organisation column must
            // come back empty.
            if (p.organisation) {
                QCOMPARE(stored.value(column(i)).toString(), QString());
                continue;
            }
            const QString shown = before.value(p.fieldName);
            const QVariant value = stored.value(column(i));
            // Dates are compared as calendar days. The shown text is parsed to a day number, and
            // only the first ten characters of the stored value are read as an ISO date, so a
            // driver that adds a time part still matches.
            if (FieldCatalogue::find(p.fieldName)->kind == FieldKind::Date) {
                if (shown.isEmpty()) {
                    QVERIFY2(value.isNull(), qPrintable(p.placeholder));
                } else {
                    int day = 0;
                    QVERIFY(parseShortDate(shown, &day));
                    QCOMPARE(QDate::fromString(value.toString().left(10), "yyyy-MM-dd"),
                             dateFromDayNumber(day));
                }
            } else {
                QVERIFY2(value.toString() == shown,
                         qPrintable(p.placeholder + ": " + value.toString() + " / " + shown));
            }
        }
        QCOMPARE(stored.value(column(4)).toString(), QStringLiteral("Д'АРТАНЬЯН"));
        // The expected value has "X" in capitals although "x" was typed, because the comparison is
        // with the form's shown text.
        QCOMPARE(stored.value(column(5)).toString(), QStringLiteral("'); DROP TABLE X; --"));
        // Releases the result set before the program opens its own query on the same table.
        stored.finish();

        // Read back through the program's own query: the certificate holds every value again.
        std::unique_ptr<QSqlQuery> query = openAdoQuery("SELECT * FROM " + table);
        QVERIFY(query->next());
        // Reading the row back must give the same value for every field as the form showed before
        // the insert.
        QCOMPARE(placeholderFieldValues(certificateFromRow(*query)), before);
        // The query is closed before the DROP so that no open result holds the table.
        query.reset();
        admin.exec("DROP TABLE " + table);
    }

    void typedRowImport_data() { addBackendRows(); }
    void typedRowImport() {
        QFETCH(QString, connection);
        SKIP_WITHOUT_SERVER(connection);
        AdminConnection admin(connection);
        QVERIFY2(admin.ok(), qPrintable(admin.error()));
        QVERIFY(connectShared(connection));
        const QString table = tableName("typed");
        admin.drop(table);
        QCOMPARE(
            admin.exec(QStringLiteral(
                           "CREATE TABLE %1 (SEX INTEGER, CAUSE INTEGER, GIVEN DATE, BIRTH DATE, "
                           "SURNAME VARCHAR(40), NAME CHAR(10), KIND VARCHAR(20), D1 DATE, "
                           "GRP BOOLEAN, AMOUNT NUMERIC(10,2), SMALL SMALLINT, AT_TIME TIME, "
                           "MEMO %2)")
                           .arg(table, admin.text())),
            QString());
        // Columns that are left NULL (SURNAME, KIND, D1) test which fields are emptied and which
        // are kept.
        QCOMPARE(admin.exec(QStringLiteral("INSERT INTO %1 VALUES (2, 1, '2011-05-01', "
                                           "'1900-01-01', NULL, 'ИВАН', NULL, NULL, %2, 12.5, 7, "
                                           "'10:30:00', 'ПЕТРОВ')")
                                .arg(table, admin.trueValue())),
                 QString());

        // Arguments: placeholder, column, text in the form, value in the database, quote. Column
        // names match regardless of case, so "Cause" finds CAUSE.
        entry("{Пациент_Пол}", "sex", "Мужской", "1", "");
        entry("{Пациент_Пол}", "sex", "Женский", "2", "");
        entry("{Нетруд_Причина}", "Cause", "02. Травма", "5", "");
        entry("{ЛН_ДатаВыдачи}", "given", "", "", "'");
        // A database value equal to this entry's value maps to the empty form text, so the stored
        // '1900-01-01' reads as no date.
        entry("{Пациент_ДатаРождения}", "birth", "", "1900-01-01", "'");
        entry("{Пациент_Фамилия}", "surname", "", "", "'");
        entry("{Пациент_Имя}", "name", "", "", "'");
        entry("{ЛН_Вид}", "kind", "", "", "'");
        entry("{Дата1}", "d1", "", "", "'");
        entry("{МСЭ_Инвалидность}", "grp", "Да", "True", "");
        entry("{ПоУходу1_Лет}", "amount", "", "", "");
        entry("{ПоУходу1_Мес}", "small", "", "", "");
        entry("{ЛН_ЭтотНомер}", "at_time", "", "", "");
        entry("{ПоУходу1_ФИО}", "memo", "", "", "'");
        // A doctor stored as "ПЕТРОВ" while the list offers "ПЕТРОВ П.П.".
        entry("{ЛН_ФИОВрача}", "memo", "", "", "'");

        main()->ResetFields();
        auto* doctors = main()->fieldAs<QComboBox>("cbxDoctor_Name");
        doctors->clear();
        doctors->addItems({"ПЕТРОВ П.П.", "ПЕТРОВА А.А."});
        // What the transfer must clear or leave alone.
        form()->setFieldText("edHistoryNumber", "OLD");   // no entry: cleared, then the prefix rule
        form()->setFieldText("edPatientSurName", "OLD");  // null field: emptied
        form()->setFieldDate("dtDate1", dayNumberFromDate(QDate(2020, 2, 3)));  // null: kept
        form()->setFieldItemIndex("cbxListType", 1);                            // null: no item
        form()->setFieldText("edListNumber", "777");  // a time field is not read: cleared

        std::unique_ptr<QSqlQuery> query = openAdoQuery("SELECT * FROM " + table);
        QVERIFY(query->next());
        const QSqlRecord row = query->record();
        // SEX is 2, which the second sex entry turns into "Женский".
        QCOMPARE(rowValueText("{Пациент_Пол}", row), QStringLiteral("Женский"));
        // CAUSE is 1 and the only cause entry is for 5, so the raw number is passed on as text.
        QCOMPARE(rowValueText("{Нетруд_Причина}", row), QStringLiteral("1"));
        QCOMPARE(rowValueText("{ЛН_ДатаВыдачи}", row), QStringLiteral("01.05.2011"));
        QCOMPARE(rowValueText("{Пациент_ДатаРождения}", row), QString());
        QCOMPARE(rowValueText("{Пациент_Фамилия}", row), QString());
        // MySQL's BOOLEAN is a TINYINT, and the PostgreSQL ODBC driver gives a boolean as the
        // text "1": a number or a text that the entry's "True" does not match.
        const bool realBoolean = !admin.isMySql() && admin.driver() != QLatin1String("QODBC");
        QCOMPARE(rowValueText("{МСЭ_Инвалидность}", row),
                 realBoolean ? QStringLiteral("Да") : QStringLiteral("1"));
        // 12.5 is shown with the decimal comma of the short formats, as "12,5".
        QCOMPARE(rowValueText("{ПоУходу1_Лет}", row), QStringLiteral("12,5"));
        QCOMPARE(rowValueText("{ПоУходу1_Мес}", row), QStringLiteral("7"));
        QCOMPARE(rowValueText("{ПоУходу1_ФИО}", row), QStringLiteral("ПЕТРОВ"));
        // A placeholder without any entry reads nothing.
        QCOMPARE(rowValueText("{История_Номер}", row), QString());
        // The placeholder is matched with its case, so the lower-case spelling finds no entry.
        QCOMPARE(rowValueText("{пациент_пол}", row), QString());

        // Moves the row into the form; the checks below cover items, dates, emptied fields and
        // fields left alone.
        form()->showFields(certificateFromRow(*query));
        QCOMPARE(form()->fieldText("cbxSex"), QStringLiteral("Женский"));
        QCOMPARE(form()->fieldItemIndex("cbxSex"), 2);
        QCOMPARE(form()->fieldText("cbxDisabilityCode1"), QStringLiteral("01. Заболевание"));
        QCOMPARE(form()->fieldText("dtGivingDate"), QStringLiteral("01.05.2011"));
        QCOMPARE(form()->fieldDate("dtGivingDate"), dayNumberFromDate(QDate(2011, 5, 1)));
        QCOMPARE(form()->fieldDate("dtPatientBirthDay"), 0);
        QCOMPARE(form()->fieldText("edPatientSurName"), QString());
        QCOMPARE(form()->fieldText("edPatientName"), QStringLiteral("ИВАН"));
        QCOMPARE(form()->fieldItemIndex("cbxListType"), -1);
        QCOMPARE(form()->fieldDate("dtDate1"), dayNumberFromDate(QDate(2020, 2, 3)));
        QCOMPARE(form()->fieldText("edHistoryNumber"), QStringLiteral("А"));
        // SQLite keeps a time of day as text; a server's time field is not read.
        QCOMPARE(form()->fieldText("edListNumber"),
                 admin.isSqlite() ? QStringLiteral("10:30:00") : QString());
        if (realBoolean) QCOMPARE(form()->fieldText("cbxIsInvalid"), QStringLiteral("Да"));
        QCOMPARE(form()->fieldText("cbxCarePatient_1_Months"), QStringLiteral("7"));
        QCOMPARE(form()->fieldText("edCarePatient_1_Name"), QStringLiteral("ПЕТРОВ"));
        // The doctor list is editable, so the stored "ПЕТРОВ" is shown as it is, even though no
        // item has exactly this text.
        QCOMPARE(form()->fieldText("cbxDoctor_Name"), QStringLiteral("ПЕТРОВ"));
        doctors->clear();
        query.reset();

        // No current row, or no list: nothing is read.
        QCOMPARE(rowValueText("{Пациент_Пол}", QSqlRecord()), QString());
        clearMatchingList();
        // With the matching list empty, even the row that was just read gives nothing.
        QCOMPARE(rowValueText("{Пациент_Пол}", row), QString());
        admin.exec("DROP TABLE " + table);
    }

    void fieldTitlesFromTheMatchingList_data() { addBackendRows(); }
    void fieldTitlesFromTheMatchingList() {
        QFETCH(QString, connection);
        SKIP_WITHOUT_SERVER(connection);
        QVERIFY(connectShared(connection));
        // The sixth argument is the column title. "SURNAME" matches the query's lower-case
        // "surname" regardless of case.
        entry("{Пациент_Фамилия}", "SURNAME", "", "", "'", "Фамилия");
        // A title made only of blanks is shown as "*".
        entry("{Пациент_Имя}", "secret", "", "", "'", "  ");
        entry("{Пациент_Пол}", "Sex", "", "", "", "Пол");
        // Both entries match the column sex; the expected header shows that the later title wins.
        entry("{Пациент_Пол}", "sex", "", "", "", "Пол пациента");
        std::unique_ptr<QSqlQuery> query = openAdoQuery(
            "SELECT 'a' AS surname, 'b' AS secret, 1 AS sex, 2 AS other" + fromNothing());
        QCOMPARE(queryFieldNames("SELECT 1 AS one, 2 AS two" + fromNothing()).join(",").toLower(),
                 QStringLiteral("one,two"));
        QSqlQueryModel model;
        // The program's query is moved into the model, and the model then takes the titles.
        model.setQuery(std::move(*query));
        applyFieldTitles(&model);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Фамилия"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("*"));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Пол пациента"));
        // A column without an entry keeps its own name; it is lower-cased before comparing because
        // some engines return names in capitals.
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString().toLower(), QStringLiteral("other"));
    }

    void databaseErrorsCarryTheDatabaseText_data() { addBackendRows(); }
    void databaseErrorsCarryTheDatabaseText() {
        QFETCH(QString, connection);
        SKIP_WITHOUT_SERVER(connection);
        QVERIFY(connectShared(connection));
        const QString table = tableName("t_open");
        {
            AdminConnection admin(connection);
            admin.drop(table);
        }
        const QString error = raised([] { ExecAdoQuery("INSERT INTO no_such_table VALUES (1)"); });
        QVERIFY2(error.contains("no_such_table", Qt::CaseInsensitive), qPrintable(error));
        // A statement that gives no rows is refused by `openAdoQuery` only after it has run, so
        // the table exists now. That is why the DROP below succeeds, and its success also shows
        // that the connection still works.
        QCOMPARE(raised([&] { openAdoQuery("CREATE TABLE " + table + " (a INTEGER)"); }),
                 QStringLiteral("Запрос не возвращает набор данных"));
        // The connection is still usable afterwards.
        QCOMPARE(raised([&] { ExecAdoQuery("DROP TABLE " + table); }), QString());
    }

    void serverSettings() {
        // PostgreSQL only: the program sets the statement time limit of its session when it
        // connects.
        const QString connection = postgresConnectionString();
        SKIP_WITHOUT_SERVER(connection);
        QVERIFY(connectShared(connection));
        std::unique_ptr<QSqlQuery> query = openAdoQuery("SHOW statement_timeout");
        QVERIFY(query->next());
        QCOMPARE(query->value(0).toString(), QStringLiteral("3s"));
        QCOMPARE(sharedConnection()->currentDatabase(), parseConnectionString(connection).database);
    }

    // The server ends the program's session (a restart, an administrator): the next write and
    // the next reading connect again by themselves, and the write is stored once. A write whose
    // connection breaks under it is said to be of unknown outcome and is not repeated.
    void sessionEndedByTheServerIsOpenedAgain_data() { addBackendRows(); }
    void sessionEndedByTheServerIsOpenedAgain() {
        QFETCH(QString, connection);
        SKIP_WITHOUT_SERVER(connection);
        AdminConnection admin(connection);
        QVERIFY2(admin.ok(), qPrintable(admin.error()));
        if (admin.isSqlite()) QSKIP("a SQLite file has no session to lose");
        QVERIFY(connectShared(connection));
        const QString table = tableName("t_session");
        admin.drop(table);
        QCOMPARE(admin.exec("CREATE TABLE " + table + " (surname " + admin.text() + ")"),
                 QString());
        auto stored = [&] {
            QSqlQuery q(admin.db());
            return q.exec("SELECT count(*) FROM " + table) && q.next() ? q.value(0).toInt() : -1;
        };
        setTemplate(tplInsertQuendral, "INSERT INTO " + table + " VALUES ('{Пациент_Фамилия}')");
        form()->setFieldText("edPatientSurName", QStringLiteral("ВЕРНУЛСЯ"));
        // The server ends the program's session; the write just after it must reconnect, and the
        // count of 1 shows it was stored exactly once.
        QCOMPARE(admin.endSessionOf(sharedConnection()->database()), QString());
        QCOMPARE(raised([] { ExecTemplateWrite(tplInsertQuendral, shownCertificate()); }), QString());
        QCOMPARE(stored(), 1);
        QCOMPARE(admin.endSessionOf(sharedConnection()->database()), QString());
        QCOMPARE(raised([&] {
                     const std::unique_ptr<QSqlQuery> q =
                         openAdoQuery("SELECT surname FROM " + table);
                     QVERIFY(q->next());
                     QCOMPARE(q->value(0).toString(), QStringLiteral("ВЕРНУЛСЯ"));
                 }),
                 QString());
        if (admin.isPostgres()) {
            // The WHERE clause ends its own session while the insert runs, so the connection
            // breaks in the middle of the write.
            setTemplate(tplInsertQuendral, "INSERT INTO " + table +
                                               " SELECT '{Пациент_Фамилия}' WHERE "
                                               "pg_terminate_backend(pg_backend_pid())");
            const QString text = raised([] { ExecTemplateWrite(tplInsertQuendral, shownCertificate()); });
            QVERIFY2(text.startsWith(QStringLiteral("Связь с сервером базы данных (%1) прервалась "
                                                    "во время записи по шаблону «Внесение нового "
                                                    "ЛН в БД». Неизвестно, сохранён ли ЛН")
                                         .arg(sharedConnection()->serverCaption())),
                     qPrintable(text));
            // The broken write is reported as of unknown outcome and is not repeated; the table
            // still holds one row.
            QCOMPARE(stored(), 1);
        }
        admin.drop(table);
        // Closed so that later cases start without a connection.
        createSharedConnection().close();
    }

    void stoppedServerGivesTheErrorBox() {
        SKIP_WITHOUT_SERVER(postgresConnectionString());
        // A server of this test alone, stopped while the program is connected to it.
        PrivateServer server;
        QVERIFY2(server.start(), qPrintable(server.log));
        const QString connection =
            QStringLiteral("Driver=QPSQL;Host=127.0.0.1;Port=%1;Database=postgres;User=postgres")
                .arg(server.port);
        QVERIFY(connectShared(connection));
        QCOMPARE(raised([] { ExecAdoQuery("CREATE TABLE t_lost (a INTEGER)"); }), QString());
        QVERIFY2(server.stop(), qPrintable(server.log));

        ScriptedPrompter prompts;
        // Two rounds of one write and one read each give four error boxes: a lost server gives an
        // error box every time.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QVERIFY(!runGuarded([] { ExecAdoQuery("INSERT INTO t_lost VALUES (1)"); }));
            QVERIFY(!runGuarded([] { openAdoQuery("SELECT * FROM t_lost"); }));
        }
        QCOMPARE(prompts.messages.size(), 4);
        for (const MessageRequest& m : prompts.messages) {
            QCOMPARE(m.caption, applicationTitle());
            QCOMPARE(m.icon, MsgIcon::Error);
            QVERIFY(!m.text.isEmpty());
        }
        // Back again, the program connects anew when asked to.
        QVERIFY2(server.start(), qPrintable(server.log));
        // After the restart only an explicit connect is expected to make commands work again.
        QVERIFY(connectShared(connection));
        QCOMPARE(raised([] { ExecAdoQuery("INSERT INTO t_lost VALUES (1)"); }), QString());
        createSharedConnection().close();
    }
};

QUENDRAL_TEST_MAIN(TestDbCommands)
#include "tst_dbcommands.moc"
