// The ready-made register as an administrator makes it from the database configuration window
// on every engine, and what a clerk then does with it: a fully filled certificate saved, found,
// loaded back and updated, the lookup lists and pick buttons, the query check; existing tables,
// a half-made register, a refused connection and a user who may not create tables.

#include <QAbstractItemView>
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "CheckQuery.h"
#include "Commands.h"
#include "ConnectionDialog.h"
#include "DBGrid.h"
#include "DbConfig.h"
#include "DbTestSupport.h"
#include "Errors.h"
#include "FieldWidgets.h"
#include "LocaleFormats.h"
#include "MainForm.h"
#include "ParamSet.h"
#include "PrintSettings.h"
#include "ProgramWindows.h"
#include "ReadyRegister.h"
#include "RegisterModel.h"
#include "Registry.h"
#include "ScriptedPrompter.h"
#include "StartUp.h"
#include "TestMain.h"

namespace {

const QStringList kTables{"quendral_register", "quendral_doctors", "quendral_posts",
                          "quendral_employers"};

// The indexes of the register table, lower case, as the engine's catalogue lists them.
QStringList registerIndexes(AdminConnection& admin) {
    QString sql;
    if (admin.isSqlite())
        sql =
            "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = "
            "'quendral_register'";
    else if (admin.isMySql())
        sql =
            "SELECT DISTINCT index_name FROM information_schema.statistics WHERE table_schema "
            "= DATABASE() AND table_name = 'quendral_register'";
    else if (admin.isFirebird())
        sql =
            "SELECT TRIM(rdb$index_name) FROM rdb$indices WHERE rdb$relation_name = "
            "'QUENDRAL_REGISTER'";
    else
        sql = "SELECT indexname FROM pg_indexes WHERE tablename = 'quendral_register'";
    QSqlQuery q(admin.db());
    QStringList names;
    if (!q.exec(sql)) return {q.lastError().text()};
    while (q.next()) names << q.value(0).toString().toLower();
    return names;
}

int countRows(AdminConnection& admin, const QString& sql) {
    QSqlQuery q(admin.db());
    if (!q.exec(sql) || !q.next()) return -1;
    return q.value(0).toInt();
}

}  // namespace

class TestReadyRegister : public QObject {
    Q_OBJECT

    TfrmMain* main() const { return appWindows().main; }
    TfrmParamSet* window() const { return appWindows().paramSet; }

    void dropRegister(AdminConnection& admin) {
        for (const QString& t : kTables) admin.drop(t);
    }

    // The user's own templates and matching list, in the window and in the store.
    void keepOwnTemplates() {
        for (int i = 0; i < kTemplateCount; ++i)
            window()->templateEditor(i)->setPlainText(i == 0 ? "SELECT 'МОЙ ШАБЛОН'" : "");
        window()->SaveQueries();
        const QList<MatchRow> own{makeMatchRow("{Пациент_Пол}", "sex", "Пол", "Мужской", "1", "")};
        saveMatchingList(own);
        window()->setMatchRows(own);
    }
    // They are as keepOwnTemplates left them.
    bool ownTemplatesKept() {
        QStringList lines;
        return loadTemplate(0, &lines) && lines == QStringList{"SELECT 'МОЙ ШАБЛОН'"} &&
               window()->templateEditor(0)->toPlainText() == "SELECT 'МОЙ ШАБЛОН'" &&
               loadMatchingList().size() == 1 && window()->matchRows().size() == 1;
    }

    // Chooses the window's ready-register item for the connection's engine and answers its
    // file dialog (SQLite) or connection dialog with the connection.
    void runReadyRegister(ScriptedPrompter& prompts, const QString& connection) {
        const ConnectionParams p = parseConnectionString(connection);
        if (p.driver == QLatin1String("QSQLITE")) {
            prompts.fileAnswers << p.database;
        } else {
            prompts.modalHandlers << [connection](QDialog* d) {
                auto* dialog = qobject_cast<TfrmConnectionString*>(d);
                QVERIFY(dialog);
                dialog->setConnectionString(connection);
                dialog->accept();
            };
        }
        auto* item = window()->btnReadyRegister->menu()->findChild<QAction*>(
            QStringLiteral("itemReadyRegister") + p.driver);
        QVERIFY(item);
        item->trigger();
    }

private slots:
    void initTestCase() {
        clearSettingsStore();
        ScriptedPrompter prompts;
        createApplicationWindows();
    }
    void cleanupTestCase() {
        destroyApplicationWindows();
        destroySharedConnection();
    }

    // The shipped files agree with each other on every engine: four tables, every one of the
    // 61 placeholders of a certificate kept in a column of its own of the register, and read
    // back from it; all fourteen templates.
    void shippedFilesAgree_data() {
        QTest::addColumn<int>("dialect");
        for (RegisterDialect d : {RegisterDialect::SQLite, RegisterDialect::PostgreSQL,
                                  RegisterDialect::MySQL, RegisterDialect::Firebird})
            QTest::newRow(qPrintable(dialectFileBase(d))) << int(d);
    }
    void shippedFilesAgree() {
        QFETCH(int, dialect);
        const ReadyRegister reg = shippedRegister(RegisterDialect(dialect));
        QStringList names;
        for (const RegisterTable& t : reg.tables) names << t.name;
        QCOMPARE(names, kTables);
        const QStringList columns = reg.tables.at(0).columns;
        QCOMPARE(columns.size(), 62);  // and the key
        QCOMPARE(columns.last(), QStringLiteral("id"));
        QSet<QString> used;
        for (const PlaceholderDef& p : placeholders()) {
            if (p.organisation) continue;
            QStringList fields;
            for (const MatchRow& r : reg.matchRows)
                if (r.caption == p.placeholder && columns.contains(r.fieldName))
                    fields << r.fieldName;
            QVERIFY2(!fields.isEmpty(), qPrintable(p.placeholder));
            fields.removeDuplicates();
            QCOMPARE(fields.size(), 1);
            QVERIFY2(!used.contains(fields.at(0)), qPrintable(fields.at(0)));
            used.insert(fields.at(0));
            QVERIFY2(reg.templates.at(tplInsertQuendral).contains(p.placeholder),
                     qPrintable(p.placeholder));
        }
        QCOMPARE(used.size(), 61);
        for (int i = 0; i < kTemplateCount; ++i)
            QVERIFY2(!reg.templates.at(i).trimmed().isEmpty(), qPrintable(QString::number(i)));
        QCOMPARE(reg.templates.at(tplInsertDoctor).contains("RDB$DATABASE"),
                 RegisterDialect(dialect) == RegisterDialect::Firebird);
    }

    // The administrator's road on each engine, then the clerk's.
    void registerRoundTrip_data() { addBackendRows(); }
    void registerRoundTrip() {
        QFETCH(QString, connection);
        SKIP_WITHOUT_SERVER(connection);
        AdminConnection admin(connection);
        QVERIFY2(admin.ok(), qPrintable(admin.error()));
        dropRegister(admin);
        if (admin.isSqlite()) {
            admin.db().close();
            QFile::remove(parseConnectionString(connection).database);
        }
        keepOwnTemplates();

        ScriptedPrompter prompts;
        prompts.messageAnswers << mbYes;  // replace the own templates
        runReadyRegister(prompts, connection);
        QCOMPARE(prompts.messages.size(), 2);
        QCOMPARE(prompts.messages.at(0).icon, MsgIcon::Question);
        QCOMPARE(prompts.messages.at(1).icon, MsgIcon::Information);
        QVERIFY2(prompts.messages.at(1).text.startsWith("Готовый реестр ЛН создан ("),
                 qPrintable(prompts.messages.at(1).text));
        // An ODBC data source speaks the dialect of the DBMS behind it.
        if (QByteArray(QTest::currentDataTag()) == "odbc")
            QVERIFY(prompts.messages.at(1).text.contains("(PostgreSQL)"));
        if (QByteArray(QTest::currentDataTag()) == "odbc-mariadb")
            QVERIFY2(prompts.messages.at(1).text.contains("(MariaDB/MySQL)"),
                     qPrintable(prompts.messages.at(1).text));
        if (admin.isSqlite()) QVERIFY(admin.db().open());
        for (const QString& t : kTables) QVERIFY2(admin.tableExists(t), qPrintable(t));
        const QStringList indexes = registerIndexes(admin);
        for (const char* ix : {"quendral_register_number", "quendral_register_order",
                               "quendral_register_surname", "quendral_register_history"})
            QVERIFY2(indexes.contains(QLatin1String(ix)), qPrintable(indexes.join(", ")));

        // The window holds and has stored the shipped register, and is connected to it.
        const ReadyRegister reg = shippedRegister(registerDialectOf(admin.db()));
        for (int i = 0; i < kTemplateCount; ++i) {
            QCOMPARE(window()->templateEditor(i)->toPlainText(), reg.templates.at(i));
            QCOMPARE(templateText(i), textOfLines(linesOfText(reg.templates.at(i))));
        }
        QCOMPARE(loadMatchingList(), reg.matchRows);
        QCOMPARE(window()->matchRows().size(), reg.matchRows.size());
        QVERIFY(window()->rbTryToConnectADO->isChecked());
        QVERIFY(sharedConnection()->isConnected());
        QCOMPARE(readDbConfig().connectionString, window()->connectionText());

        // A fully filled certificate is saved ...
        useSaveType(1);
        TfrmMain* form = appWindows().main;
        main()->ResetFields();
        fillPlaceholderFields(form);
        // A continuation, so that the number of the previous certificate is kept on loading.
        form->setFieldItemIndex("cbxListType", 3);
        // Texts that end or leave a literal where the DBMS reads a backslash as an escape, that
        // hold a placeholder's braces (in capitals: the fields take them), and that look like
        // dates: all stored as typed.
        const QStringList hostile{"X\\", "', USER(), VERSION(), #",
                                  "{ПАЦИЕНТ_ИМЯ}'; DROP TABLE QUENDRAL_REGISTER; --", "15.03",
                                  "01.02.2026"};
        const QStringList hostileFields{"edPatientSurName", "edPatientName", "edPatientSecondName",
                                        "edHistoryNumber", "edCarePatient_1_Name"};
        // (A clinic without a prefix of its case-history numbers.)
        struct NoCardPrefix {
            const QString kept = settingsInEffect().PrintSettings.CardPrefix;
            NoCardPrefix() { settingsInEffect().PrintSettings.CardPrefix.clear(); }
            ~NoCardPrefix() { settingsInEffect().PrintSettings.CardPrefix = kept; }
        } noCardPrefix;
        for (int i = 0; i < hostile.size(); ++i)
            form->setFieldText(hostileFields.at(i), hostile.at(i));
        const QMap<QString, QString> filled = placeholderFieldValues(form);
        main()->btnSave->click();
        QCOMPARE(prompts.messages.size(), 2);
        QCOMPARE(main()->statusText(), QStringLiteral("ЛН внесен в реестр"));
        // Saved a second time, it is named as the certificate already in the register, with
        // the way to replace it; nothing is added.
        main()->btnSave->click();
        QCOMPARE(prompts.messages.size(), 3);
        const QString twice = prompts.messages.takeLast().text;
        QVERIFY2(twice.startsWith(QStringLiteral("ЛН № ") + form->fieldText("edListNumber") +
                                  QStringLiteral(" уже есть в реестре: он был внесен раньше")),
                 qPrintable(twice));
        QVERIFY2(twice.contains(QStringLiteral("нажмите «Обновить»")), qPrintable(twice));
        QCOMPARE(main()->statusText(), QString());
        QCOMPARE(countRows(admin, "SELECT COUNT(*) FROM quendral_register"), 1);
        // ... in typed columns, the texts as they were typed.
        {
            QSqlQuery q(admin.db());
            QVERIFY(
                q.exec("SELECT patient_surname, patient_name, patient_patronymic, "
                       "history_number, care1_name FROM quendral_register"));
            QVERIFY(q.next());
            for (int i = 0; i < hostile.size(); ++i) QCOMPARE(q.value(i).toString(), hostile.at(i));
            QVERIFY(
                q.exec("SELECT patient_birth_date, care1_years, list_number, giving_date "
                       "FROM quendral_register"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toDate(), dateFromDayNumber(form->fieldDate("dtPatientBirthDay")));
            QCOMPARE(q.value(1).toInt(), form->fieldText("cbxCarePatient_1_Years").toInt());
            QCOMPARE(q.value(2).toString(), form->fieldText("edListNumber"));
            if (!admin.isSqlite()) {
                QCOMPARE(q.value(0).metaType().id(), QMetaType::QDate);
                QVERIFY(q.value(1).metaType().id() != QMetaType::QString);
            }
            QVERIFY(!q.next());
        }
        if (admin.isSqlite())
            QCOMPARE(countRows(admin,
                               "SELECT COUNT(*) FROM quendral_register WHERE "
                               "typeof(care1_years) = 'integer'"),
                     1);

        // The register window lists it under the shipped titles, can edit it, and loads it
        // back into the form exactly.
        main()->ResetFields();
        QString firstTitle;
        int rows = -1;
        bool editable = false;
        prompts.modalHandlers << [&](QDialog* d) {
            auto* w = static_cast<TfrmDBGrid*>(d);
            rows = w->dataSet()->rowCount();
            firstTitle = w->dataSet()->headerData(0, Qt::Horizontal).toString();
            editable = w->navButton(TfrmDBGrid::nbEdit)->isEnabled();
            w->Grid->setCurrentIndex(w->dataSet()->index(0, 0));
            w->btnLoad->click();
        };
        main()->btnLoad->click();
        QCOMPARE(rows, 1);
        QCOMPARE(firstTitle, QStringLiteral("Номер ЛН"));
        // (Through MariaDB's ODBC driver Qt 6.4 cannot read the table's key: see
        // SKIP_WITHOUT_TABLE_COLUMNS.)
        QVERIFY(editable || QByteArray(QTest::currentDataTag()) == "odbc-mariadb");
        const QMap<QString, QString> loaded = placeholderFieldValues(form);
        for (auto it = filled.cbegin(); it != filled.cend(); ++it)
            QVERIFY2(loaded.value(it.key()) == it.value(),
                     qPrintable(it.key() + ": " + loaded.value(it.key()) + " for " + it.value()));
        QCOMPARE(prompts.messages.size(), 2);

        // The update template replaces the row that was loaded, even with its number
        // corrected on the form.
        const QString corrected = QStringLiteral("910000000017");
        form->setFieldText("edPatientSurName", QStringLiteral("ПЕТРОВ"));
        form->setFieldText("edListNumber", corrected);
        main()->UpdateListInDatabase();
        QCOMPARE(countRows(admin,
                           "SELECT COUNT(*) FROM quendral_register WHERE patient_surname "
                           "= 'ПЕТРОВ' AND list_number = '" +
                               corrected + "'"),
                 1);
        QCOMPARE(countRows(admin, "SELECT COUNT(*) FROM quendral_register"), 1);

        // Doctors and posts come into the lists from the form; one is deleted from its list
        // when the form shows no other.
        auto* doctor = main()->fieldAs<EditableCombo>("cbxDoctor_Name");
        main()->SaveDoctorsToDataBase(doctor, Qt::Key_Return, false);
        QCOMPARE(countRows(admin, "SELECT COUNT(*) FROM quendral_doctors"), 7);
        QCOMPARE(doctor->count(), 7);
        main()->SaveDoctorPostsToDataBase(
            main()->fieldAs<EditableCombo>("cbxWorkFree_1_DoctorSpec_1"), Qt::Key_Return, false);
        QCOMPARE(countRows(admin, "SELECT COUNT(*) FROM quendral_posts"), 6);
        form->setFieldText("cbxPatientWorkPlaceName", QStringLiteral("ЗАВОД \"ЗАРЯ\""));
        main()->SaveEmployersToDataBase(main()->fieldAs<EditableCombo>("cbxPatientWorkPlaceName"),
                                        Qt::Key_Return, false);
        QCOMPARE(main()->fieldItems("cbxEmployer"), QStringList{"ЗАВОД \"ЗАРЯ\""});
        // With other doctors on the form nothing is deleted, and that is said ...
        doctor->view()->setCurrentIndex(doctor->model()->index(0, 0));
        QString said;
        try {
            main()->SaveDoctorsToDataBase(doctor, Qt::Key_Delete, true);
        } catch (const UserError& e) {
            said = e.message();
        }
        QVERIFY2(said.startsWith(QStringLiteral("Шаблон «Удаление врача» не изменил ни одной")),
                 qPrintable(said));
        QCOMPARE(countRows(admin, "SELECT COUNT(*) FROM quendral_doctors"), 7);
        // ... on an empty form the highlighted entry is.
        const QString gone = doctor->itemText(0);
        main()->ResetFields();
        doctor->view()->setCurrentIndex(doctor->model()->index(0, 0));
        main()->SaveDoctorsToDataBase(doctor, Qt::Key_Delete, true);
        QCOMPARE(countRows(admin, "SELECT COUNT(*) FROM quendral_doctors"), 6);
        QVERIFY(!main()->fieldItems("cbxWorkFree_3_Doctor_2").contains(gone));
        QCOMPARE(main()->fieldItems("cbxWorkFree_3_Doctor_2").size(), 6);
        // The pick button shows the list under its title and fills its box.
        QString pickTitle;
        prompts.modalHandlers << [&](QDialog* d) {
            auto* w = static_cast<TfrmDBGrid*>(d);
            pickTitle = w->dataSet()->headerData(0, Qt::Horizontal).toString();
            w->Grid->setCurrentIndex(w->dataSet()->index(0, 0));
            w->btnLoad->click();
        };
        form->setFieldText("cbxPatientWorkPlaceName", QString());
        main()->btnEmployerDB->click();
        QCOMPARE(pickTitle, QStringLiteral("Предприятие"));
        QCOMPARE(form->fieldText("cbxPatientWorkPlaceName"), QStringLiteral("ЗАВОД \"ЗАРЯ\""));
        prompts.modalHandlers << [&](QDialog* d) {
            auto* w = static_cast<TfrmDBGrid*>(d);
            pickTitle = w->dataSet()->headerData(0, Qt::Horizontal).toString();
            w->Grid->setCurrentIndex(w->dataSet()->index(1, 0));
            w->btnLoad->click();
        };
        main()->RegisterTarget = doctor;
        main()->btnDoctorsDB->click();
        QCOMPARE(pickTitle, QStringLiteral("ФИО врача"));
        QCOMPARE(form->fieldText("cbxDoctor_Name"), main()->fieldItems("cbxDoctor_Name").at(1));
        QCOMPARE(prompts.messages.size(), 2);

        // The query check shows every placeholder replaced.
        fillPlaceholderFields(form);
        QString shown;
        prompts.modalHandlers << [&](QDialog* d) {
            shown = static_cast<TfrmCheckQuery*>(d)->memCheckQuery->toPlainText();
            d->accept();
        };
        window()->QueryPageControl->setCurrentIndex(tplInsertQuendral);
        window()->btnCheckQuery->click();
        QVERIFY(shown.startsWith("INSERT INTO quendral_register"));
        QVERIFY2(!shown.contains('{'), qPrintable(shown));

        // The window's own Save keeps the matching list working (its rows sorted in the
        // window): a certificate with nothing but its number stores NULL for the empty dates
        // and numbers, and the delete template removes the row of a number.
        window()->btnSaveClick();
        QVERIFY(sharedConnection()->isConnected());
        main()->ResetFields();
        form->setFieldText("edListNumber", QStringLiteral("000000000042"));
        main()->btnSave->click();
        QCOMPARE(prompts.messages.size(), 2);
        QCOMPARE(countRows(admin,
                           "SELECT COUNT(*) FROM quendral_register WHERE list_number = "
                           "'000000000042' AND giving_date IS NULL AND care1_years IS "
                           "NULL AND patient_surname = ''"),
                 1);
        ExecAdoQuery(templateText(tplDeleteQuendral), shownCertificate());
        QCOMPARE(countRows(admin, "SELECT COUNT(*) FROM quendral_register"), 1);

        useSaveType(0);
        createSharedConnection().close();
        dropRegister(admin);
    }

    // Tables that are there already are used only when the administrator says so, a register
    // half there is refused, and so are a connection that fails and a user who may not create
    // tables; the user's templates stay as they were in every such case.
    void existingTablesAndRefusals_data() {
        QTest::addColumn<QString>("connection");
        QTest::newRow("sqlite") << sqliteConnectionString("existing.sqlite");
        QTest::newRow("postgres") << postgresConnectionString();
    }
    void existingTablesAndRefusals() {
        QFETCH(QString, connection);
        SKIP_WITHOUT_SERVER(connection);
        AdminConnection admin(connection);
        QVERIFY2(admin.ok(), qPrintable(admin.error()));
        dropRegister(admin);
        admin.drop("quendral_other");
        keepOwnTemplates();
        ScriptedPrompter prompts;
        prompts.messageAnswers << mbYes;
        runReadyRegister(prompts, connection);
        QCOMPARE(prompts.messages.size(), 2);
        QCOMPARE(prompts.messages.at(1).icon, MsgIcon::Information);
        QVERIFY(admin.exec("INSERT INTO quendral_register (list_number) VALUES ('1')").isEmpty());

        // All tables there: asked, and No changes nothing.
        keepOwnTemplates();
        prompts.messages.clear();
        prompts.messageAnswers << mbYes << mbNo;
        runReadyRegister(prompts, connection);
        QCOMPARE(prompts.messages.size(), 2);
        QVERIFY2(prompts.messages.at(1).text.contains(
                     "уже есть таблицы готового реестра: quendral_register, quendral_doctors, "
                     "quendral_posts, quendral_employers.",
                     Qt::CaseInsensitive),
                 qPrintable(prompts.messages.at(1).text));
        QCOMPARE(prompts.messages.at(1).defaultButton, mbNo);
        QVERIFY(ownTemplatesKept());
        // Yes takes them as they are, rows and all.
        prompts.messages.clear();
        prompts.messageAnswers << mbYes << mbYes;
        runReadyRegister(prompts, connection);
        QCOMPARE(prompts.messages.size(), 3);
        QVERIFY(prompts.messages.at(2).text.startsWith(
            "Готовый реестр ЛН подключен к таблицам, которые уже были в базе данных"));
        QVERIFY(templateText(tplInsertQuendral).startsWith("INSERT INTO quendral_register"));
        QCOMPARE(countRows(admin, "SELECT COUNT(*) FROM quendral_register"), 1);

        // A table missing: refused, nothing dropped or made.
        keepOwnTemplates();
        admin.drop("quendral_posts");
        prompts.messages.clear();
        prompts.messageAnswers << mbYes;
        runReadyRegister(prompts, connection);
        QCOMPARE(prompts.messages.size(), 2);
        QCOMPARE(prompts.messages.at(1).icon, MsgIcon::Error);
        QVERIFY2(
            prompts.messages.at(1).text.startsWith("Готовый реестр не создан: в базе данных (") &&
                prompts.messages.at(1).text.contains(
                    "есть только часть его таблиц: есть quendral_register, "
                    "quendral_doctors, quendral_employers, нет quendral_posts.",
                    Qt::CaseInsensitive),
            qPrintable(prompts.messages.at(1).text));
        QVERIFY(ownTemplatesKept());
        QVERIFY(!admin.tableExists("quendral_posts"));
        QCOMPARE(countRows(admin, "SELECT COUNT(*) FROM quendral_register"), 1);

        // A column missing in tables that are all there: refused, named.
        dropRegister(admin);
        for (const QString& t : kTables.mid(1))
            QVERIFY(admin.exec("CREATE TABLE " + t + " (x VARCHAR(10))").isEmpty());
        QVERIFY(admin.exec("CREATE TABLE quendral_register (list_number VARCHAR(12))").isEmpty());
        prompts.messages.clear();
        prompts.messageAnswers << mbYes;
        runReadyRegister(prompts, connection);
        QCOMPARE(prompts.messages.size(), 2);
        QVERIFY2(prompts.messages.at(1).text.contains("в таблице quendral_register нет столбцов "
                                                      "giving_date, patient_surname"),
                 qPrintable(prompts.messages.at(1).text));
        QVERIFY(ownTemplatesKept());
        dropRegister(admin);

        // A statement that fails half-way (the name of an index taken by another table): the
        // tables made before it are gone again.
        QCOMPARE(admin.exec("CREATE TABLE quendral_other (x INTEGER)"), QString());
        QCOMPARE(admin.exec("CREATE INDEX quendral_register_surname ON quendral_other (x)"),
                 QString());
        prompts.messages.clear();
        prompts.messageAnswers << mbYes;
        runReadyRegister(prompts, connection);
        QCOMPARE(prompts.messages.size(), 2);
        QVERIFY2(prompts.messages.at(1).text.startsWith(
                     "Готовый реестр не создан: не выполнена команда\nCREATE INDEX "
                     "quendral_register_surname ON quendral_register (patient_surname) ("),
                 qPrintable(prompts.messages.at(1).text));
        QVERIFY(prompts.messages.at(1).text.contains("Ответ базы данных: "));
        for (const QString& t : kTables) QVERIFY2(!admin.tableExists(t), qPrintable(t));
        QVERIFY(ownTemplatesKept());
        admin.drop("quendral_other");

        // A connection that fails.
        ConnectionParams bad = parseConnectionString(connection);
        if (bad.driver == QLatin1String("QSQLITE"))
            bad.database = testTempDir() + "/no such folder/register.sqlite";
        else
            bad.port = 1;
        prompts.messages.clear();
        prompts.messageAnswers << mbYes;
        runReadyRegister(prompts, buildConnectionString(bad));
        QCOMPARE(prompts.messages.size(), 2);
        QCOMPARE(prompts.messages.at(1).icon, MsgIcon::Error);
        QVERIFY2(prompts.messages.at(1).text.startsWith(
                     "Готовый реестр не создан: нет подключения к базе данных.\n\n"),
                 qPrintable(prompts.messages.at(1).text));
        QVERIFY(ownTemplatesKept());
        QVERIFY(!QFile::exists(bad.database));

        // A user without the right to create tables (PostgreSQL 15 gives none in public).
        if (bad.driver == QLatin1String("QPSQL")) {
            ConnectionParams reader = parseConnectionString(connection);
            reader.user = "quendral_reader";
            prompts.messages.clear();
            prompts.messageAnswers << mbYes;
            runReadyRegister(prompts, buildConnectionString(reader));
            QCOMPARE(prompts.messages.size(), 2);
            const QString said = prompts.messages.at(1).text;
            QVERIFY2(said.startsWith("Готовый реестр не создан: у пользователя "
                                     "\"quendral_reader\" нет права создавать таблицы (") &&
                         said.contains("файл postgresql.sql") && said.contains("permission"),
                     qPrintable(said));
            QVERIFY(ownTemplatesKept());
            for (const QString& t : kTables) QVERIFY(!admin.tableExists(t));

            // "Отмена" while a creation waits (another session is making a table of that
            // name): the window comes back, and the tables made before it are gone again.
            QVERIFY(admin.db().transaction());
            QCOMPARE(admin.exec("CREATE TABLE quendral_posts (x INTEGER)"), QString());
            prompts.messages.clear();
            prompts.messageAnswers << mbYes;
            prompts.progressCancelAnswers << true;
            runReadyRegister(prompts, connection);
            QVERIFY(admin.db().rollback());
            QCOMPARE(prompts.progressWindows,
                     QStringList{"База данных: Готовый реестр ЛН: создание таблиц..."});
            QCOMPARE(prompts.messages.size(), 2);
            const QString cancelled = prompts.messages.at(1).text;
            QVERIFY2(cancelled.startsWith("Готовый реестр не создан: создание таблиц отменено "
                                          "(PostgreSQL, база данных ") &&
                         cancelled.endsWith("), таблицы, созданные до отмены, удалены, база "
                                            "данных осталась прежней."),
                     qPrintable(cancelled));
            QVERIFY(ownTemplatesKept());
            for (const QString& t : kTables) QVERIFY2(!admin.tableExists(t), qPrintable(t));
        }
        createSharedConnection().close();
    }
};

QUENDRAL_TEST_MAIN(TestReadyRegister)
#include "tst_readyregister.moc"
