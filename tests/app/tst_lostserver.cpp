// The database server stops while the program is connected to it: the next save, update,
// register opening and lookup-list change each end in the standard error box saying that the
// connection is lost and what was not done, the certificate on the window stays as it was, and
// the program goes on. Once the server is back, the next action connects again by itself; a
// write whose connection broke under it is said to be of unknown outcome and never repeated.

#include <csignal>
#include <optional>

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "AppInfo.h"
#include "CertificateFile.h"
#include "Connection.h"
#include "DBGrid.h"
#include "DbTestSupport.h"
#include "FieldWidgets.h"
#include "MainForm.h"
#include "PrivateServer.h"
#include "QueryTemplates.h"
#include "RegisterModel.h"
#include "Registry.h"
#include "ScriptedPrompter.h"
#include "StartUp.h"
#include "TestMain.h"
#include "Typing.h"

class TestLostServer : public QObject {
    Q_OBJECT

    PrivateServer server;
    // How a server is made to hang under "Сохранить".
    enum Hang { LockHeld, StoppedByInsert, BackendStopped, ServerStopped };
    TfrmMain* main() const { return appWindows().main; }

    // A statement run on a connection of the test; its first value, invalid on failure.
    QVariant adminValue(const QString& sql) {
        QVariant value;
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "count");
            admin.setHostName(QStringLiteral("127.0.0.1"));
            admin.setPort(server.port);
            admin.setDatabaseName(QStringLiteral("postgres"));
            admin.setUserName(QStringLiteral("postgres"));
            QSqlQuery q(admin);
            if (admin.open() && q.exec(sql)) value = q.next() ? q.value(0) : QVariant(0);
        }
        QSqlDatabase::removeDatabase("count");
        return value;
    }
    // Rows of the register holding the number.
    int storedRows(const QString& number) {
        const QVariant n =
            adminValue(QStringLiteral("SELECT count(*) FROM reg WHERE number = '%1'").arg(number));
        return n.isValid() ? n.toInt() : -1;
    }
    // The server started again on the port the program's connection string names.
    bool restart() {
        const int port = server.port;
        return server.start() && server.port == port;
    }
    QString serverCaption() const {
        return QStringLiteral("PostgreSQL, сервер 127.0.0.1:%1, база «postgres»").arg(server.port);
    }

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("QUENDRAL_TEST_PG") &&
            !QFile::exists(QStringLiteral("/usr/lib/postgresql/15/bin/initdb")))
            QSKIP("no PostgreSQL server programs here (scripts/test.sh installs them)");
        QVERIFY2(server.start(), qPrintable(server.log));
        const QString connection =
            QStringLiteral("Driver=QPSQL;Host=127.0.0.1;Port=%1;Database=postgres;User=postgres")
                .arg(server.port);
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "admin");
            admin.setHostName(QStringLiteral("127.0.0.1"));
            admin.setPort(server.port);
            admin.setDatabaseName(QStringLiteral("postgres"));
            admin.setUserName(QStringLiteral("postgres"));
            QVERIFY(admin.open());
            QSqlQuery q(admin);
            QVERIFY(q.exec("CREATE TABLE reg (surname TEXT, number TEXT)"));
            QVERIFY(q.exec("CREATE TABLE doctors (name TEXT)"));
            QVERIFY(q.exec("INSERT INTO doctors VALUES ('ПЕТРОВ П.П.')"));
            admin.close();
        }
        QSqlDatabase::removeDatabase("admin");

        // The user's configuration: the register in the database, connected at start.
        clearSettingsStore();
        RegistryIni reg;
        reg.writeInteger("DB\\Config", "SaveType", 1);
        reg.writeBool("DB\\Config", "TryToConnectADO", true);
        reg.writeString("DB\\Config", "ConnectionString", connection);
        const QStringList templates = {
            "SELECT * FROM reg",
            "",
            "INSERT INTO reg VALUES ('{Пациент_Фамилия}', '{ЛН_ЭтотНомер}')",
            "UPDATE reg SET surname = '{Пациент_Фамилия}' WHERE number = '{ЛН_ЭтотНомер}'",
            "",
            "SELECT name FROM doctors",
            "INSERT INTO doctors VALUES ('{Освобождение1_ФИОВрача1}')"};
        for (int i = 0; i < templates.size(); ++i)
            reg.writeString("DB\\Queries", QString::number(i), templates.at(i) + "\r\n");

        ScriptedPrompter prompts;
        createApplicationWindows();
        main()->show();
        QVERIFY(QTest::qWaitForWindowExposed(main()));
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messageTexts().join(" | ")));
        QVERIFY(sharedConnection() && sharedConnection()->isConnected());
        QCOMPARE(main()->fieldItems("cbxWorkFree_1_Doctor_1"), QStringList{"ПЕТРОВ П.П."});
    }
    void cleanupTestCase() { destroyApplicationWindows(); }

    // The server goes away while the register window is open: reading on is tried once, the
    // failure is said once, and the grid shows no row of the lost reading.
    void registerLostForGoodIsSaidOnce() {
        QSqlQuery fill(sharedConnection()->database());
        QVERIFY(
            fill.exec("INSERT INTO reg SELECT 'ФАМИЛИЯ' || g, g::text "
                      "FROM generate_series(1, 600) AS g"));
        ScriptedPrompter prompts;
        prompts.modalHandlers << [&](QDialog* d) {
            auto* w = static_cast<TfrmDBGrid*>(d);
            QCOMPARE(w->dataSet()->rowCount(), RegisterModel::kBlockRows);
            QVERIFY2(server.stop(), qPrintable(server.log));
            w->navButton(TfrmDBGrid::nbLast)->click();
            QCOMPARE(prompts.messages.size(), 1);
            const QString text = prompts.messages.at(0).text;
            QVERIFY2(text.startsWith(QStringLiteral("Чтение реестра прервано (строки с 257-й): ")),
                     qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("\r\n\r\nОткрыть запрос заново не удалось: ")),
                     qPrintable(text));
            QCOMPARE(w->dataSet()->rowCount(), 0);
            w->navButton(TfrmDBGrid::nbLast)->click();
            w->navButton(TfrmDBGrid::nbFirst)->click();
            QCOMPARE(prompts.messages.size(), 1);
            w->btnClose->click();
        };
        main()->btnLoad->click();
        QCOMPARE(prompts.modalWindows.size(), 1);
        QVERIFY2(server.start(), qPrintable(server.log));
        SharedConnection* shared = sharedConnection();
        shared->close();
        shared->setConnectionString(
            QStringLiteral("Driver=QPSQL;Host=127.0.0.1;Port=%1;Database=postgres;User=postgres")
                .arg(server.port));
        shared->open();
        QVERIFY(QSqlQuery(shared->database()).exec("DELETE FROM reg"));
    }

    // The server goes away while the register window shows its rows: reading them again
    // ("Обновить таблицу") says that the reading is lost, and "Прочитать" on the grid emptied
    // by it leaves the unsaved certificate of the main window as it is.
    void emptiedRegisterKeepsTheCertificate() {
        QVERIFY(QSqlQuery(sharedConnection()->database())
                    .exec("INSERT INTO reg VALUES ('ПЕТРОВ', '111'), ('СИДОРОВ', '222')"));
        main()->setFieldText("edPatientSurName", QStringLiteral("НЕСОХРАНЁННЫЙ"));
        main()->setFieldText("edListNumber", QStringLiteral("999999999999"));
        const QByteArray before = certificateFileContents(main()->certificate());
        ScriptedPrompter prompts;
        prompts.modalHandlers << [&](QDialog* d) {
            auto* w = static_cast<TfrmDBGrid*>(d);
            QCOMPARE(w->dataSet()->rowCount(), 2);
            QVERIFY2(server.stop(), qPrintable(server.log));
            w->navButton(TfrmDBGrid::nbRefresh)->click();
            QCOMPARE(prompts.messages.size(), 1);
            const QString text = prompts.messages.at(0).text;
            QVERIFY2(text.startsWith(QStringLiteral("Чтение реестра прервано: связь с сервером "
                                                    "базы данных потеряна.\r\n\r\nОткрыть "
                                                    "запрос заново не удалось: ")),
                     qPrintable(text));
            QCOMPARE(w->dataSet()->rowCount(), 0);
            w->btnLoad->click();
            QVERIFY(!w->isVisible());
        };
        main()->btnLoad->click();
        QCOMPARE(prompts.modalWindows.size(), 1);
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(certificateFileContents(main()->certificate()), before);
        QVERIFY2(restart(), qPrintable(server.log));
        QVERIFY(adminValue("DELETE FROM reg").isValid());
    }

    void everyOperationAnswersWithTheErrorBox() {
        main()->setFieldText("edPatientSurName", QStringLiteral("ИВАНОВ"));
        main()->setFieldText("edListNumber", QStringLiteral("123456789012"));
        main()->setFieldText("cbxWorkFree_1_Doctor_1", QStringLiteral("СИДОРОВ С.С."));
        const QByteArray before = certificateFileContents(main()->certificate());
        QVERIFY2(server.stop(), qPrintable(server.log));

        ScriptedPrompter prompts;
        // The register first: to the driver the connection still looks open.
        main()->btnLoad->click();
        QCOMPARE(prompts.messages.size(), 1);
        QVERIFY(prompts.modalWindows.isEmpty());  // no empty register pretending to be the list
        QVERIFY2(prompts.messages.at(0).text.startsWith(
                     QStringLiteral("Нет связи с базой данных, реестр не прочитан.")),
                 qPrintable(prompts.messages.at(0).text));

        main()->btnSave->click();
        QCOMPARE(prompts.messages.size(), 2);

        prompts.messageAnswers << mbYes;  // "Заменить?"
        main()->btnUpdate->click();
        QCOMPARE(prompts.messages.size(), 4);
        QCOMPARE(prompts.messages.at(2).caption, QStringLiteral("Подтверждение обновления"));

        auto* doctor = main()->fieldAs<EditableCombo>("cbxWorkFree_1_Doctor_1");
        main()->pageControl()->setCurrentIndex(int(FieldTab::WorkFree));
        focusAsClicked(doctor);
        pressKey(main(), Qt::Key_Return);
        QCOMPARE(prompts.messages.size(), 5);
        main()->btnDoctorsDB->click();  // a pick button
        QCOMPARE(prompts.messages.size(), 6);
        QVERIFY(prompts.modalWindows.isEmpty());

        for (int i : {0, 1, 3, 4}) {
            const MessageRequest& m = prompts.messages.at(i);
            QCOMPARE(m.caption, applicationTitle());
            QCOMPARE(m.icon, MsgIcon::Error);
            QVERIFY(!m.text.trimmed().isEmpty());
        }
        // Each says the connection is lost, what was not done, and which server: not a fault
        // of the template.
        const QStringList notDone{
            "реестр не прочитан",           "ЛН не сохранён",    "", "запись в базе не обновлена",
            "запись в список не добавлена", "список не прочитан"};
        for (int i : {1, 3, 4, 5}) {
            const QString text = prompts.messages.at(i).text;
            QVERIFY2(text.startsWith(QStringLiteral("Нет связи с базой данных, ") + notDone.at(i) +
                                     QStringLiteral(".\r\n\r\nСоединение с сервером (") +
                                     serverCaption() + QStringLiteral(") потеряно")),
                     qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Подключиться к нему заново не удалось.")),
                     qPrintable(text));
            QVERIFY2(!text.contains(QStringLiteral("шаблон")), qPrintable(text));
        }
        QCOMPARE(certificateFileContents(main()->certificate()), before);
        QCOMPARE(main()->fieldItems("cbxWorkFree_1_Doctor_1"), QStringList{"ПЕТРОВ П.П."});
        QVERIFY(main()->isVisible());
    }

    // The server is back: "Сохранить" connects again by itself and stores the certificate
    // once (nothing was stored while the server was away).
    void saveAfterTheServerIsBackStoresOnce() {
        QVERIFY2(restart(), qPrintable(server.log));
        QCOMPARE(storedRows(QStringLiteral("123456789012")), 0);
        ScriptedPrompter prompts;
        main()->btnSave->click();
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messageTexts().join(" | ")));
        QCOMPARE(storedRows(QStringLiteral("123456789012")), 1);
    }

    // The connection breaks under the insert itself (here the statement ends its own session):
    // whether the certificate is stored is not known, the user is told to look before saving
    // again, and the program does not write again by itself. The next save connects anew.
    void writeCutOffIsNeverRepeated() {
        const QStringList insert = linesOfText(templateText(tplInsertQuendral));
        setTemplateLines(tplInsertQuendral,
                         {"INSERT INTO reg SELECT '{Пациент_Фамилия}', '{ЛН_ЭтотНомер}' "
                          "WHERE pg_terminate_backend(pg_backend_pid())"});
        main()->setFieldText("edListNumber", QStringLiteral("555555555555"));
        ScriptedPrompter prompts;
        main()->btnSave->click();
        setTemplateLines(tplInsertQuendral, insert);
        QCOMPARE(prompts.messages.size(), 1);
        const QString text = prompts.messages.at(0).text;
        QVERIFY2(
            text.startsWith(QStringLiteral("Связь с сервером базы данных (") + serverCaption() +
                            QStringLiteral(") прервалась во время записи по шаблону "
                                           "«Внесение нового ЛН в БД». Неизвестно, сохранён "
                                           "ли ЛН")),
            qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Прежде чем сохранять снова, откройте «Реестр ЛН»")),
                 qPrintable(text));
        QCOMPARE(storedRows(QStringLiteral("555555555555")), 0);
        main()->btnSave->click();
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(storedRows(QStringLiteral("555555555555")), 1);
    }

    // "Сохранить" while the server does not answer (a lock another session holds, or the
    // server process stopped under the insert or before it, its socket open): the progress
    // window shows, "Отмена" gives the window back with what became of the certificate, and
    // nothing is stored. The next save, with the server answering again, stores it once. On
    // Firebird and behind ODBC (client libraries that do not tell their socket) the connection
    // is cut under the driver all the same.
    void saveToHangingServerIsCancelled_data() {
        QTest::addColumn<QString>("server");  // a server of scripts/db_servers.sh; "": own
        QTest::addColumn<QString>("insert");
        QTest::addColumn<int>("hang");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("said");
        const QString insert = "INSERT INTO reg VALUES ('{Пациент_Фамилия}', '{ЛН_ЭтотНомер}')";
        const QString writing = "База данных: Сохранение ЛН: запись в базу данных...";
        const QString ping = "База данных: Проверка связи с сервером базы данных...";
        const QString unchanged =
            "Сохранение ЛН отменено: ЛН не сохранён, данные в базе "
            "остались прежними.";
        const QString unsent =
            "Действие отменено: ЛН не сохранён, на сервер ничего не "
            "отправлено.";
        QTest::newRow("waiting for a lock")
            << "" << insert << int(LockHeld) << writing << unchanged;
        QTest::newRow("server process stopped") << ""
                                                << "COPY (SELECT 1) TO PROGRAM 'kill -STOP $PPID'"
                                                << int(StoppedByInsert) << writing << unchanged;
        QTest::newRow("odbc: server process stopped")
            << "QUENDRAL_TEST_ODBC" << insert << int(BackendStopped) << ping << unsent;
        QTest::newRow("firebird: server process stopped")
            << "QUENDRAL_TEST_IBASE" << insert << int(ServerStopped) << ping << unsent;
    }
    void saveToHangingServerIsCancelled() {
        QFETCH(QString, server);
        QFETCH(QString, insert);
        QFETCH(int, hang);
        QFETCH(QString, progress);
        QFETCH(QString, said);
        const QString connection =
            server.isEmpty() ? QString() : qEnvironmentVariable(qPrintable(server));
        if (!server.isEmpty() && connection.isEmpty())
            QSKIP("no such server here (scripts/db_servers.sh starts it)");
        std::optional<AdminConnection> admin;
        const QString own = sharedConnection()->connectionString();
        if (!connection.isEmpty()) {
            admin.emplace(connection);
            QVERIFY2(admin->ok(), qPrintable(admin->error()));
            admin->drop("reg");
            QCOMPARE(admin->exec("CREATE TABLE reg (surname VARCHAR(100), number VARCHAR(20))"),
                     QString());
            sharedConnection()->close();
            sharedConnection()->setConnectionString(connection);
            sharedConnection()->open();
        }
        const auto rows = [&](const QString& number) {
            if (!admin) return storedRows(number);
            QSqlQuery q(admin->db());
            if (!q.exec("SELECT count(*) FROM reg WHERE number = '" + number + "'") || !q.next())
                return -1;
            return q.value(0).toInt();
        };

        const QString number = QStringLiteral("77777777777%1").arg(hang);
        main()->setFieldText("edListNumber", number);
        qint64 stopped = 0;  // the process stopped
        if (hang == StoppedByInsert || hang == BackendStopped) {
            QSqlQuery pid(sharedConnection()->database());
            QVERIFY(pid.exec("SELECT pg_backend_pid()") && pid.next());
            stopped = pid.value(0).toLongLong();
        } else if (hang == ServerStopped) {
            // The server of scripts/db_servers.sh keeps its process id beside its data folder.
            QFile file(QFileInfo(parseConnectionString(connection).database).absolutePath() +
                       "/../pid");
            QVERIFY(file.open(QIODevice::ReadOnly));
            stopped = file.readAll().trimmed().toLongLong();
        }
        QSqlDatabase locker;
        if (hang == LockHeld) {
            locker = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "locker");
            locker.setHostName(QStringLiteral("127.0.0.1"));
            locker.setPort(this->server.port);
            locker.setDatabaseName(QStringLiteral("postgres"));
            locker.setUserName(QStringLiteral("postgres"));
            QVERIFY(locker.open());
            QVERIFY(locker.transaction());
            QVERIFY(QSqlQuery(locker).exec("LOCK TABLE reg IN ACCESS EXCLUSIVE MODE"));
        }
        const QStringList saved = linesOfText(templateText(tplInsertQuendral));
        setTemplateLines(tplInsertQuendral, {insert});

        ScriptedPrompter prompts;
        prompts.progressCancelAnswers << true;
        if (hang == BackendStopped || hang == ServerStopped) ::kill(pid_t(stopped), SIGSTOP);
        main()->btnSave->click();
        if (stopped) ::kill(pid_t(stopped), SIGCONT);
        setTemplateLines(tplInsertQuendral, saved);
        if (hang == LockHeld) {
            locker.rollback();
            locker.close();
            locker = QSqlDatabase();
            QSqlDatabase::removeDatabase("locker");
        }

        QCOMPARE(prompts.progressWindows, QStringList{progress});
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(prompts.messages.at(0).icon, MsgIcon::Error);
        const QString text = prompts.messages.at(0).text;
        QVERIFY2(text.startsWith(said), qPrintable(text));
        QCOMPARE(rows(number), 0);
        QVERIFY(main()->isVisible());

        main()->btnSave->click();
        QVERIFY2(prompts.messages.size() == 1, qPrintable(prompts.messageTexts().join(" | ")));
        QCOMPARE(rows(number), 1);
        if (admin) {
            sharedConnection()->close();
            sharedConnection()->setConnectionString(own);
            sharedConnection()->open();
            admin->drop("reg");
        }
    }
};

QUENDRAL_TEST_MAIN(TestLostServer)
#include "tst_lostserver.moc"
