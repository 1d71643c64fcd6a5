// The servers a clinic runs, reached as its administrator would: the connection dialog on every
// engine, TLS against servers with a certificate of a test CA (and without TLS), refused and
// wrong connections, and values that SQL must take verbatim on every engine.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include "CheckQuery.h"
#include "Commands.h"
#include "Connection.h"
#include "ConnectionDialog.h"
#include "DbTestSupport.h"
#include "Errors.h"
#include "MainForm.h"
#include "MatchingList.h"
#include "ParamSet.h"
#include "QueryTemplates.h"
#include "Raised.h"
#include "Registry.h"
#include "ScriptedPrompter.h"
#include "StartUp.h"
#include "TestMain.h"

namespace {

// Everything Qt and the drivers print while the test runs, to make sure no password is in it.
QStringList& logged() {
    static QStringList lines;
    return lines;
}
void keepLog(QtMsgType, const QMessageLogContext&, const QString& text) {
    logged().append(text);
}

QString tlsFile(const char* name) {
    return qEnvironmentVariable("QUENDRAL_TEST_TLS") + QLatin1Char('/') + QLatin1String(name);
}

// A connection string of the servers' variable with some parameters changed.
QString changed(const QString& connection, const std::function<void(ConnectionParams&)>& change) {
    if (connection.isEmpty()) return QString();
    ConnectionParams p = parseConnectionString(connection);
    change(p);
    return buildConnectionString(p);
}

int portOf(const char* variable) {
    const QString c = qEnvironmentVariable(variable);
    return c.isEmpty() ? 0 : parseConnectionString(c).port;
}

// A port that takes connections and never answers: the kernel accepts them into the backlog.
class SilentPort {
public:
    SilentPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), size) == 0 && ::listen(fd_, 8) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) == 0)
            port = ntohs(a.sin_port);
    }
    ~SilentPort() { ::close(fd_); }
    int port = 0;

private:
    int fd_ = -1;
};

const QString kPassword = QStringLiteral("Тайна-42;\"x\"");

}  // namespace

class TestEngines : public QObject {
    Q_OBJECT

    TfrmMain* main() const { return appWindows().main; }

    void checkNothingLogged(const QString& password) {
        for (const QString& line : logged())
            QVERIFY2(!line.contains(password), qPrintable("logged: " + line));
    }

private slots:
    void initTestCase() {
        clearSettingsStore();
        qInstallMessageHandler(keepLog);
        ScriptedPrompter prompts;
        createApplicationWindows();
    }
    void cleanupTestCase() {
        destroyApplicationWindows();
        destroySharedConnection();
        qInstallMessageHandler(nullptr);
    }
    void init() { clearMatchingList(); }

    // The connection dialog reads each engine's string into its fields, writes it back the same,
    // and its test connects to the real server.
    void connectionDialogOnEveryEngine_data() { addBackendRows(); }
    void connectionDialogOnEveryEngine() {
        QFETCH(QString, connection);
        SKIP_WITHOUT_SERVER(connection);
        const ConnectionParams p = parseConnectionString(connection);
        TfrmConnectionString dialog;
        dialog.setConnectionString(connection);
        QCOMPARE(dialog.cbxDriver->currentData().toString(), p.driver);
        const bool sqlite = p.driver == QLatin1String("QSQLITE");
        const bool odbc = p.driver == QLatin1String("QODBC");
        QCOMPARE(dialog.edFile->isEnabled(), sqlite);
        QCOMPARE(dialog.edHost->isEnabled(), !sqlite && !odbc);
        QCOMPARE(dialog.edDSN->isEnabled(), odbc);
        QCOMPARE(dialog.cbxSslMode->isEnabled(),
                 p.driver == QLatin1String("QPSQL") || p.driver == QLatin1String("QMYSQL"));
        QCOMPARE((sqlite ? dialog.edFile : dialog.edDatabase)->text(), p.database);
        QCOMPARE(dialog.edPassword->text(), p.password);
        QVERIFY(parseConnectionString(dialog.connectionString()) == p);
        ScriptedPrompter prompts;
        dialog.btnTest->click();
        QCOMPARE(prompts.messageTexts(),
                 QStringList{QStringLiteral("Проверка подключения выполнена успешно.")});
        // An ODBC data source with the database named connects to it.
        if (odbc) {
            const QString named =
                changed(connection, [](ConnectionParams& c) { c.database = "quendral_test"; });
            QCOMPARE(raised([&] { testConnection(named); }), QString());
        }
        // A Firebird charset and TLS typed into the dialog reach the string.
        if (p.driver == QLatin1String("QPSQL")) {
            dialog.cbxSslMode->setCurrentIndex(dialog.cbxSslMode->findData("verify-full"));
            dialog.edSslRootCert->setText(tlsFile("ca.crt"));
            QCOMPARE(parseConnectionString(dialog.connectionString()).sslMode,
                     QStringLiteral("verify-full"));
            dialog.btnTest->click();
            QCOMPARE(prompts.messageTexts().size(), 2);
            QCOMPARE(prompts.messages.last().icon, MsgIcon::Information);
        }
        if (p.driver == QLatin1String("QIBASE")) {
            dialog.edCharset->setText(QStringLiteral("WIN1251"));
            dialog.btnTest->click();
            QCOMPARE(prompts.messages.last().icon, MsgIcon::Error);
            QVERIFY(prompts.messages.last().text.startsWith(
                QStringLiteral("Кодировка соединения WIN1251 не поддерживается")));
        }
    }

    // TLS as the administrator's options ask: the certificate's chain and host name checked,
    // TLS required, a client certificate sent.
    void tls_data() {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("error");  // first line of the message; empty: connects
        QTest::addColumn<QString>("user");   // who the server says signed in
        const char* servers[][2] = {{"postgres", "QUENDRAL_TEST_PG"},
                                    {"mariadb", "QUENDRAL_TEST_MYSQL"}};
        const char* plain[] = {"QUENDRAL_TEST_PG_PLAIN", "QUENDRAL_TEST_MYSQL_PLAIN"};
        for (int s = 0; s < 2; ++s) {
            const QString base = qEnvironmentVariable(servers[s][1]);
            const QString engine =
                s == 0 ? QStringLiteral("PostgreSQL") : QStringLiteral("MySQL/MariaDB");
            // A name that reaches the server but is not the certificate's (libmariadb takes
            // "localhost" for its socket).
            const QString wrongHost =
                s == 0 ? QStringLiteral("localhost") : QStringLiteral("127.1");
            auto row = [&](const char* name) {
                return &QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(servers[s][0], name)));
            };
            auto where = [&](const QString& host, int port) {
                return QStringLiteral(" (%1, %2:%3)").arg(engine, host).arg(port);
            };
            const int port = base.isEmpty() ? 0 : parseConnectionString(base).port;
            *row("verify-full") << changed(base, [](ConnectionParams& p) {
                p.sslMode = "verify-full";
                p.sslRootCert = tlsFile("ca.crt");
            }) << QString() << QStringLiteral("quendral");
            *row("verify-ca") << changed(base, [](ConnectionParams& p) {
                p.sslMode = "verify-ca";
                p.sslRootCert = tlsFile("ca.crt");
            }) << QString() << QStringLiteral("quendral");
            *row("require") << changed(base, [](ConnectionParams& p) { p.sslMode = "require"; })
                            << QString() << QStringLiteral("quendral");
            *row("client certificate") << changed(base, [](ConnectionParams& p) {
                p.sslMode = "verify-full";
                p.sslRootCert = tlsFile("ca.crt");
                p.sslCert = tlsFile("client.crt");
                p.sslKey = tlsFile("client.key");
                p.user = "quendral_cert";
                p.password.clear();
            }) << QString() << QStringLiteral("quendral_cert");
            *row("wrong host name")
                << changed(base,
                           [&](ConnectionParams& p) {
                               p.host = wrongHost;
                               p.sslMode = "verify-full";
                               p.sslRootCert = tlsFile("ca.crt");
                           })
                << QStringLiteral(
                       "Сертификат сервера выдан не на имя \"%1\": защищённое соединение "
                       "(SslMode=verify-full) не установлено.")
                           .arg(wrongHost) +
                       where(wrongHost, port)
                << QString();
            *row("unknown CA") << changed(base,
                                          [](ConnectionParams& p) {
                                              p.sslMode = "verify-full";
                                              p.sslRootCert = tlsFile("other-ca.crt");
                                          })
                               << QStringLiteral(
                                      "Сертификат сервера не подписан центром сертификации из "
                                      "SslRootCert: защищённое соединение не установлено.") +
                                      where("127.0.0.1", port)
                               << QString();
            const QString plainBase = qEnvironmentVariable(plain[s]);
            const int plainPort = plainBase.isEmpty() ? 0 : parseConnectionString(plainBase).port;
            for (const char* mode : {"require", "verify-full"}) {
                *row(qPrintable(QStringLiteral("%1 without TLS").arg(QLatin1String(mode))))
                    << changed(plainBase,
                               [mode](ConnectionParams& p) {
                                   p.sslMode = QLatin1String(mode);
                                   if (p.sslMode != QLatin1String("require"))
                                       p.sslRootCert = tlsFile("ca.crt");
                               })
                    << QStringLiteral(
                           "Сервер не поддерживает защищённое соединение (TLS), а "
                           "строка соединения его требует (SslMode=%1).")
                               .arg(QLatin1String(mode)) +
                           where("127.0.0.1", plainPort)
                    << QString();
            }
        }
    }
    void tls() {
        QFETCH(QString, connection);
        QFETCH(QString, error);
        QFETCH(QString, user);
        if (connection.isEmpty() || qEnvironmentVariableIsEmpty("QUENDRAL_TEST_TLS"))
            QSKIP(
                "QUENDRAL_TEST_PG, QUENDRAL_TEST_MYSQL, their _PLAIN servers and "
                "QUENDRAL_TEST_TLS are not set (scripts/test.sh starts them)");
        const ConnectionParams p = parseConnectionString(connection);
        SharedConnection& shared = createSharedConnection();
        shared.close();
        shared.setConnectionString(connection);
        shared.setDefaultDatabase(QString());
        const QString said = raised([&] { shared.open(); });
        if (!error.isEmpty()) {
            QCOMPARE(said.section(QLatin1Char('\n'), 0, 0), error);
            QVERIFY(!shared.isConnected());
            return;
        }
        QCOMPARE(said, QString());
        QVERIFY(shared.isConnected());
        const bool postgres = p.driver == QLatin1String("QPSQL");
        std::unique_ptr<QSqlQuery> q = openAdoQuery(
            postgres ? QStringLiteral("SELECT current_user, ssl FROM pg_stat_ssl "
                                      "WHERE pid = pg_backend_pid()")
                     : QStringLiteral("SELECT SUBSTRING_INDEX(CURRENT_USER(), '@', 1), "
                                      "VARIABLE_VALUE <> '' FROM information_schema.SESSION_STATUS "
                                      "WHERE VARIABLE_NAME = 'SSL_CIPHER'"));
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toString(), user);
        QVERIFY2(q->value(1).toBool(), "the session is not encrypted");
        q.reset();
        shared.close();
    }

    // Wrong passwords, a closed port, another kind of server on the port, a server that never
    // answers, a host name that is not found: a message that names the problem, in time, and
    // never the password. While a server is awaited (a "reason" is given) the program's event
    // loop runs, and the progress window's "Отмена" ends the waiting.
    void refusedConnections_data() {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("lead");
        QTest::addColumn<QString>("reason");
        const QString denied = QStringLiteral("Сервер не принял имя пользователя или пароль.");
        for (const ServerEngine& e : serverEngines()) {
            const QString c = qEnvironmentVariable(e.variable);
            QTest::newRow(qPrintable(QStringLiteral("%1 wrong password").arg(e.tag)))
                << changed(c, [](ConnectionParams& p) { p.password = kPassword; }) << denied
                << QString();
        }
        const struct {
            const char* name;
            const char* variable;
            const char* otherPort;
        } kinds[] = {{"postgres at mariadb", "QUENDRAL_TEST_PG", "QUENDRAL_TEST_MYSQL"},
                     {"postgres at firebird", "QUENDRAL_TEST_PG", "QUENDRAL_TEST_IBASE"},
                     {"mariadb at postgres", "QUENDRAL_TEST_MYSQL", "QUENDRAL_TEST_PG"},
                     {"mariadb at firebird", "QUENDRAL_TEST_MYSQL", "QUENDRAL_TEST_IBASE"},
                     {"firebird at postgres", "QUENDRAL_TEST_IBASE", "QUENDRAL_TEST_PG"},
                     {"firebird at mariadb", "QUENDRAL_TEST_IBASE", "QUENDRAL_TEST_MYSQL"},
                     {"odbc at mariadb", "QUENDRAL_TEST_ODBC", "QUENDRAL_TEST_MYSQL"}};
        for (const auto& k : kinds) {
            const int port = portOf(k.otherPort);
            const QString c =
                changed(qEnvironmentVariable(k.variable), [port](ConnectionParams& p) {
                    p.host = "127.0.0.1";
                    p.port = port;
                    p.password = kPassword;
                });
            QTest::newRow(k.name) << (port > 0 ? c : QString())
                                  << QStringLiteral(
                                         "Не удалось подключиться к базе данных (%1, "
                                         "127.0.0.1:%2).")
                                         .arg(c.isEmpty()
                                                  ? QString()
                                                  : engineName(parseConnectionString(c).driver))
                                         .arg(port)
                                  << QString();
        }
        for (const char* driver : {"QPSQL", "QMYSQL", "QIBASE"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 at a closed port").arg(driver)))
                << QStringLiteral("Driver=%1;Host=127.0.0.1;Port=1;Database=x;User=u;Password=%2")
                       .arg(QLatin1String(driver), QStringLiteral("\"Тайна-42;\"\"x\"\"\""))
                << QStringLiteral("Не удалось подключиться к базе данных (%1, 127.0.0.1:1).")
                       .arg(engineName(QLatin1String(driver)))
                << QString();
            QTest::newRow(qPrintable(QStringLiteral("%1 at an unknown host").arg(driver)))
                << QStringLiteral(
                       "Driver=%1;Host=quendral-no-such-host.invalid;Database=x;User=u;"
                       "Password=%2")
                       .arg(QLatin1String(driver), QStringLiteral("\"Тайна-42;\"\"x\"\"\""))
                << QStringLiteral(
                       "Не удалось подключиться к базе данных (%1, quendral-no-such-host.invalid).")
                       .arg(engineName(QLatin1String(driver)))
                << QStringLiteral("Не удалось найти сервер «quendral-no-such-host.invalid»: ");
        }
        // An address of IPv6 is looked up as it is written, not as a name.
        QTest::newRow("postgres at an IPv6 address")
            << QStringLiteral("Driver=QPSQL;Host=::1;Port=1;Database=x;User=u;Password=x")
            << QStringLiteral("Не удалось подключиться к базе данных (PostgreSQL, ::1:1).")
            << QStringLiteral("connection to server at \"::1\", port 1 failed");
        const QString silent = QStringLiteral("Сервер «127.0.0.1:%1» не отвечает");
        QTest::newRow("silent postgres") << QStringLiteral("silent:QPSQL")
                                         << QStringLiteral(
                                                "Не удалось подключиться к базе данных "
                                                "(PostgreSQL, 127.0.0.1:%1).")
                                         << silent;
        QTest::newRow("silent firebird") << QStringLiteral("silent:QIBASE")
                                         << QStringLiteral(
                                                "Не удалось подключиться к базе данных "
                                                "(Firebird, 127.0.0.1:%1).")
                                         << silent;
        QTest::newRow("silent mariadb") << QStringLiteral("silent:QMYSQL")
                                        << QStringLiteral(
                                               "Не удалось подключиться к базе данных "
                                               "(MySQL/MariaDB, 127.0.0.1:%1).")
                                        << silent;
        QTest::newRow("silent postgres cancelled")
            << QStringLiteral("cancel:QPSQL")
            << QStringLiteral("Не удалось подключиться к базе данных (PostgreSQL, 127.0.0.1:%1).")
            << QStringLiteral("Подключение к серверу «127.0.0.1:%1» отменено.");
        QTest::newRow("unknown driver") << QStringLiteral("Driver=QOCI;Host=h;Password=x")
                                        << QStringLiteral(
                                               "Неизвестный драйвер базы данных: "
                                               "\"QOCI\"")
                                        << QString();
        QTest::newRow("malformed") << QStringLiteral("Driver=QPSQL;Host=h;Password=Тайна-42;x")
                                   << QStringLiteral(
                                          "Неверная часть №4 строки соединения: нет "
                                          "имени параметра и знака \"=\" (значение, в "
                                          "котором есть \";\", пишется в двойных "
                                          "кавычках)")
                                   << QString();
    }
    void refusedConnections() {
        QFETCH(QString, connection);
        QFETCH(QString, lead);
        QFETCH(QString, reason);
        SilentPort silent;
        const bool cancel = connection.startsWith(QLatin1String("cancel:"));
        if (cancel || connection.startsWith(QLatin1String("silent:"))) {
            QVERIFY(silent.port > 0);
            connection = QStringLiteral(
                             "Driver=%1;Host=127.0.0.1;Port=%2;Database=x;User=u;"
                             "Password=\"Тайна-42;\"\"x\"\"\"")
                             .arg(connection.mid(7))
                             .arg(silent.port);
            lead = lead.arg(silent.port);
            reason = reason.arg(silent.port);
        }
        SKIP_WITHOUT_SERVER(connection);
        // Turns of the event loop while connecting; the person's click on "Отмена".
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] {
            ++ticks;
            if (!cancel) return;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<QProgressDialog*>(w); progress && w->isVisible())
                    if (auto* button = progress->findChild<QPushButton*>())
                        QTest::mouseClick(button, Qt::LeftButton);
        });
        ticker.start(0);
        logged().clear();
        QElapsedTimer clock;
        clock.start();
        QString said = raised([&] { testConnection(connection); });
        const qint64 tookMs = clock.elapsed();
        QVERIFY2(said.section(QLatin1Char('\n'), 0, 0).startsWith(lead), qPrintable(said));
        if (!reason.isEmpty()) {
            QVERIFY(ticks > 0);
            QVERIFY2(said.section(QLatin1Char('\n'), 1).startsWith(reason), qPrintable(said));
        }
        // Never held past the connect time-out (with some room for a busy machine).
        QVERIFY2(tookMs < (SharedConnection::kConnectTimeoutSec + 10) * 1000,
                 qPrintable(QString::number(tookMs)));
        for (const QString& piece : {kPassword, QStringLiteral("Тайна-42")})
            QVERIFY2(!said.contains(piece), qPrintable(said));
        checkNothingLogged(QStringLiteral("Тайна-42"));
        // The program's own road says the same in its error box, and goes on (the same opening:
        // the rows that wait out the time-out are not waited for twice).
        if (tookMs > 5000) return;
        RegistryIni().writeBool("DB\\Config", "TryToConnectADO", true);
        RegistryIni().writeString("DB\\Config", "ConnectionString", connection);
        ScriptedPrompter prompts;
        ticks = 0;
        QVERIFY(!runGuarded([] { appWindows().paramSet->ReadConfig(); }));
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(prompts.messages.at(0).icon, MsgIcon::Error);
        QVERIFY(prompts.messages.at(0).text.startsWith(lead));
        if (!reason.isEmpty()) QVERIFY(ticks > 0);
        QVERIFY(!sharedConnection()->isConnected());
    }

    // Values that end a literal where quotes are only doubled: each is stored as typed, on every
    // engine and in every quoting mode of MariaDB and PostgreSQL, and the query check shows the
    // SQL that would be sent.
    void valuesStoredVerbatim_data() {
        addBackendRows();
        QTest::newRow("mariadb NO_BACKSLASH_ESCAPES")
            << qEnvironmentVariable("QUENDRAL_TEST_MYSQL_PLAIN");
        QTest::newRow("postgres standard_conforming_strings off")
            << qEnvironmentVariable("QUENDRAL_TEST_PG_PLAIN");
    }
    void valuesStoredVerbatim() {
        QFETCH(QString, connection);
        if (connection.isEmpty()) QSKIP("the server of this row is not set (scripts/test.sh)");
        AdminConnection admin(connection);
        QVERIFY2(admin.ok(), qPrintable(admin.error()));
        const bool scsOff = QByteArray(QTest::currentDataTag()).contains("conforming");
        if (scsOff) {
            QCOMPARE(
                admin.exec("ALTER DATABASE quendral_test SET standard_conforming_strings = off"),
                QString());
            QCOMPARE(admin.exec("ALTER DATABASE quendral_test SET escape_string_warning = off"),
                     QString());
        }
        QVERIFY(connectShared(connection));
        const SqlQuoting quoting = currentSqlQuoting();
        const bool mysql = admin.isMySql();
        const bool noEscapes = QByteArray(QTest::currentDataTag()).contains("NO_BACKSLASH");
        QCOMPARE(quoting.backslashInSingle, (mysql && !noEscapes) || scsOff);

        // (The surname field takes capitals.)
        QStringList values{"\\",
                           "A\\",
                           "\\'",
                           "\\\\'",
                           "'",
                           "''",
                           "X\\'); DROP TABLE T; --",
                           "'); DROP TABLE T; --",
                           "\"",
                           "\\\"",
                           "\\N\\T\\0",
                           "%_*",
                           "Д'АРТАНЬЯН\\",
                           "--",
                           "/*",
                           ";"};
        // Texts that look like dates stay texts.
        values << "15.03"
               << "01.02.2026";
        const QString table = tableName("verbatim");
        admin.drop(table);
        QCOMPARE(admin.exec(
                     QStringLiteral("CREATE TABLE %1 (n INTEGER, v %2)").arg(table, admin.text())),
                 QString());
        entry("{Пациент_Фамилия}", "v", "\x01", QString(), "'");
        entry("{Пациент_Имя}", "n", QString(), QString(), QString());
        setTemplate(tplInsertQuendral,
                    "INSERT INTO " + table + " (n, v) VALUES ({Пациент_Имя}, {Пациент_Фамилия})");
        TfrmMain* form = appWindows().main;
        for (int i = 0; i < values.size(); ++i) {
            main()->ResetFields();
            form->setFieldText("edPatientName", QString::number(i));
            form->setFieldText("edPatientSurName", values.at(i));
            QCOMPARE(form->fieldText("edPatientSurName"), values.at(i));
            QCOMPARE(
                raised([] { ExecAdoQuery(templateText(tplInsertQuendral), shownCertificate()); }),
                QString());
        }
        QSqlQuery stored(admin.db());
        QVERIFY(stored.exec("SELECT n, v FROM " + table + " ORDER BY n"));
        for (int i = 0; i < values.size(); ++i) {
            QVERIFY(stored.next());
            QCOMPARE(stored.value(0).toInt(), i);
            QCOMPARE(stored.value(1).toString(), values.at(i));
        }
        QVERIFY(!stored.next());
        stored.finish();

        // The query check window shows the text as the engine will read it.
        form->setFieldText("edPatientSurName", QStringLiteral("A\\'B"));
        QPlainTextEdit* editor = appWindows().paramSet->templateEditor(tplSelectQuendral);
        editor->setPlainText("SELECT {Пациент_Фамилия}");
        appWindows().paramSet->QueryPageControl->setCurrentIndex(tplSelectQuendral);
        ScriptedPrompter prompts;
        QString shown;
        prompts.modalHandlers.append([&](QDialog* d) {
            shown = static_cast<TfrmCheckQuery*>(d)->memCheckQuery->toPlainText();
            d->accept();
        });
        appWindows().paramSet->btnCheckQuery->click();
        QCOMPARE(shown, quoting.backslashInSingle ? QStringLiteral("SELECT 'A\\\\''B'\n")
                                                  : QStringLiteral("SELECT 'A\\''B'\n"));
        admin.drop(table);
        createSharedConnection().close();
        if (scsOff) {
            admin.exec("ALTER DATABASE quendral_test RESET standard_conforming_strings");
            admin.exec("ALTER DATABASE quendral_test RESET escape_string_warning");
        }
    }
};

QUENDRAL_TEST_MAIN(TestEngines)
#include "tst_engines.moc"
