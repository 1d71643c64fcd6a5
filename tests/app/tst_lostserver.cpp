// The database server stops while the program is connected to it: the next save, update,
// register opening and lookup-list change each end in the standard error box, the certificate
// on the window stays as it was, and the program goes on.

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
    TfrmMain* main() const { return appWindows().main; }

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

    void everyOperationAnswersWithTheErrorBox() {
        main()->setFieldText("edPatientSurName", QStringLiteral("ИВАНОВ"));
        main()->setFieldText("edListNumber", QStringLiteral("123456789012"));
        main()->setFieldText("cbxWorkFree_1_Doctor_1", QStringLiteral("СИДОРОВ С.С."));
        const QByteArray before = certificateFileContents(*main());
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

        for (int i : {0, 1, 3, 4}) {
            const MessageRequest& m = prompts.messages.at(i);
            QCOMPARE(m.caption, applicationTitle());
            QCOMPARE(m.icon, MsgIcon::Error);
            QVERIFY(!m.text.trimmed().isEmpty());
        }
        QCOMPARE(certificateFileContents(*main()), before);
        QCOMPARE(main()->fieldItems("cbxWorkFree_1_Doctor_1"), QStringList{"ПЕТРОВ П.П."});
        QVERIFY(main()->isVisible());
    }
};

QUENDRAL_TEST_MAIN(TestLostServer)
#include "tst_lostserver.moc"
