// The register as an administrator sets it up and a clerk uses it, through the real windows:
// writes that change no row or several are said, the row read keeps its key for the update,
// empty dates reach the server as NULL, server errors name the template and the field, a row's
// values without a matching entry are named on loading and never written over unasked.
// Every case on SQLite and on each server engine.

#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include "DBGrid.h"
#include "DbTestSupport.h"
#include "MainForm.h"
#include "PrintSettings.h"
#include "ProgramWindows.h"
#include "RegisterModel.h"
#include "ScriptedPrompter.h"
#include "StartUp.h"
#include "TestMain.h"

namespace {

const QString kNaiveUpdate = QStringLiteral(
    "UPDATE %1 SET num = {ЛН_ЭтотНомер}, surname = {Пациент_Фамилия},\r\n"
    "  given = {ЛН_ДатаВыдачи}\r\nWHERE num = {ЛН_ЭтотНомер}\r\n");

}  // namespace

class TestAdminRoad : public QObject {
    Q_OBJECT

    TfrmMain* main() const { return appWindows().main; }
    TfrmMain* form() const { return appWindows().main; }
    QString table_;

    // A register of five columns, the matching list an administrator makes for it in the
    // window (an empty date and an empty surname go in as NULL) and the templates.
    void makeRegister(AdminConnection& admin) {
        table_ = tableName("road");
        admin.drop(table_);
        QCOMPARE(admin.exec(QStringLiteral("CREATE TABLE %1 (id %2, num %3, surname %3 NOT NULL, "
                                           "given DATE, note %3)")
                                .arg(table_, admin.autoKey(), admin.text())),
                 QString());
        clearMatchingList();
        entry("{ЛН_ЭтотНомер}", "num", QString(), QString(), "'");
        entry("{Пациент_Фамилия}", "surname", QString(), "NULL", "'", "Фамилия");
        entry("{ЛН_ДатаВыдачи}", "given", QString(), "NULL", "'");
        setTemplate(tplInsertQuendral,
                    QStringLiteral("INSERT INTO %1 (num, surname, given)\r\n"
                                   "VALUES ({ЛН_ЭтотНомер}, {Пациент_Фамилия}, {ЛН_ДатаВыдачи})")
                        .arg(table_));
        setTemplate(tplSelectView, QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table_));
        setTemplate(tplUpdateQuendral, kNaiveUpdate.arg(table_));
    }

    int rows(AdminConnection& admin, const QString& where) {
        QSqlQuery q(admin.db());
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table_, where)))
            return -1;
        q.next();
        return q.value(0).toInt();
    }

    // "Реестр ЛН", the first row chosen, "Прочитать".
    void readFirstRow(ScriptedPrompter& prompts) {
        prompts.modalHandlers << [](QDialog* d) {
            auto* grid = static_cast<TfrmDBGrid*>(d);
            grid->Grid->setCurrentIndex(grid->dataSet()->index(0, 1));
            grid->btnLoad->click();
        };
        main()->btnLoad->click();
    }

    // "Обновить" answered with Yes; the messages it gave after the question.
    QStringList update(ScriptedPrompter& prompts, QList<MsgButton> laterAnswers = {}) {
        const int before = prompts.messages.size();
        prompts.messageAnswers << mbYes << laterAnswers;
        main()->btnUpdate->click();
        return prompts.messageTexts().mid(before + 1);
    }

private slots:
    void initTestCase() { QVERIFY(showProgramAtFirstStart()); }
    void cleanupTestCase() {
        destroyApplicationWindows();
        destroySharedConnection();
        useSaveType(0);
    }
    void init() {
        useSaveType(1);
        main()->ActivateTabs();
        main()->ResetFields();
    }

    void saveReadCorrectAndUpdate_data() { addBackendRows(); }
    void saveReadCorrectAndUpdate() {
        QFETCH(QString, connection);
        SKIP_WITHOUT_SERVER(connection);
        AdminConnection admin(connection);
        QVERIFY2(admin.ok(), qPrintable(admin.error()));
        QVERIFY(connectShared(connection));
        makeRegister(admin);
        ScriptedPrompter prompts;

        // A certificate without a date of issue: the date goes in as NULL.
        form()->setFieldText("edListNumber", "100000000001");
        form()->setFieldText("edPatientSurName", QStringLiteral("ИВАНОВ"));
        main()->btnSave->click();
        QCOMPARE(prompts.messageTexts(), QStringList());
        QCOMPARE(rows(admin, "num = '100000000001' AND given IS NULL"), 1);
        QCOMPARE(admin.exec(QStringLiteral("UPDATE %1 SET note = 'ЗАМЕТКА'").arg(table_)),
                 QString());

        // Read back: the value of "note" has no field in the form, and that is said.
        SKIP_WITHOUT_TABLE_COLUMNS();
        readFirstRow(prompts);
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(prompts.messages.at(0).icon, MsgIcon::Warning);
        // Firebird names its fields in capitals.
        QVERIFY2(prompts.messages.at(0).text.toLower().contains(
                     QStringLiteral("их значения не перенесены в лн:\r\n  note\r\n")),
                 qPrintable(prompts.messages.at(0).text));
        QCOMPARE(form()->fieldText("edPatientSurName"), QStringLiteral("ИВАНОВ"));

        // The number corrected: the update's condition finds no row, and says so.
        form()->setFieldText("edListNumber", "100000000002");
        QStringList said = update(prompts);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.at(0).startsWith(QStringLiteral(
                     "Шаблон «Обновление ЛН в БД» не изменил ни одной строки базы данных "
                     "(изменено строк: 0), а должен был изменить ровно одну. Условие запроса не "
                     "нашло обновляемую запись")),
                 qPrintable(said.at(0)));
        QCOMPARE(rows(admin, "num = '100000000001'"), 1);

        // Addressed by the key of the row read, the update finds it.
        setTemplate(tplUpdateQuendral,
                    QStringLiteral("UPDATE %1 SET num = {ЛН_ЭтотНомер}, surname = "
                                   "{Пациент_Фамилия}\r\nWHERE id = {Загружено_id}")
                        .arg(table_));
        QCOMPARE(update(prompts), QStringList());
        QCOMPARE(rows(admin, "num = '100000000002' AND note = 'ЗАМЕТКА'"), 1);
        QCOMPARE(rows(admin, "1 = 1"), 1);

        // A condition that meets two rows changes neither of them.
        QCOMPARE(admin.exec(QStringLiteral("INSERT INTO %1 (num, surname) VALUES "
                                           "('100000000002', 'ПЕТРОВ')")
                                .arg(table_)),
                 QString());
        setTemplate(tplUpdateQuendral, kNaiveUpdate.arg(table_));
        form()->setFieldText("edPatientSurName", QStringLiteral("СИДОРОВ"));
        said = update(prompts);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.at(0).startsWith(QStringLiteral(
                     "Шаблон «Обновление ЛН в БД» изменил бы строк: 2, а должен изменять ровно "
                     "одну: условие запроса подходит к нескольким записям. Изменение отменено, "
                     "данные в базе остались прежними.")),
                 qPrintable(said.at(0)));
        QCOMPARE(rows(admin, "surname = 'СИДОРОВ'"), 0);
        QCOMPARE(rows(admin, "surname = 'ПЕТРОВ'"), 1);

        // A field of the update that the row did not give and the clerk did not type: asked
        // first, and No writes nothing.
        setTemplate(tplUpdateQuendral,
                    QStringLiteral("UPDATE %1 SET surname = {Пациент_Фамилия}, note = "
                                   "'{Пациент_Имя}'\r\nWHERE id = {Загружено_id}")
                        .arg(table_));
        said = update(prompts, {mbNo});
        QCOMPARE(said.size(), 1);
        QCOMPARE(prompts.messages.last().defaultButton, mbNo);
        QVERIFY2(said.at(0).contains(QStringLiteral("{Пациент_Имя}")) &&
                     !said.at(0).contains(QStringLiteral("{Пациент_Фамилия}")),
                 qPrintable(said.at(0)));
        QCOMPARE(rows(admin, "note = 'ЗАМЕТКА'"), 1);
        // Typed, it is the clerk's value and is written without a question.
        form()->setFieldText("edPatientName", QStringLiteral("ИВАН"));
        QCOMPARE(update(prompts), QStringList());
        QCOMPARE(rows(admin, "surname = 'СИДОРОВ' AND note = 'ИВАН'"), 1);
        // Written again unchanged, the row still counts as the one changed (MariaDB too).
        QCOMPARE(update(prompts), QStringList());

        // Saved as a new row, the form is no longer the row read: {Загружено_id} is NULL, the
        // update finds nothing. The same for a new certificate.
        main()->btnSave->click();
        QCOMPARE(rows(admin, "surname = 'СИДОРОВ'"), 2);
        said = update(prompts);
        QCOMPARE(said.size(), 1);
        QVERIFY(said.at(0).contains(QStringLiteral("(изменено строк: 0)")));
        main()->btnReset->click();
        form()->setFieldText("edPatientSurName", QStringLiteral("НОВЫЙ"));
        said = update(prompts);
        QCOMPARE(said.size(), 1);
        QVERIFY(said.at(0).contains(QStringLiteral("(изменено строк: 0)")));

        // An insert that adds nothing is said too.
        setTemplate(tplInsertQuendral,
                    QStringLiteral("INSERT INTO %1 (num, surname) SELECT num, surname FROM %1 "
                                   "WHERE 1 = 0")
                        .arg(table_));
        const int before = prompts.messages.size();
        main()->btnSave->click();
        QCOMPARE(prompts.messages.size(), before + 1);
        QVERIFY(prompts.messages.last().text.startsWith(QStringLiteral(
            "Шаблон «Внесение нового ЛН в БД» не изменил ни одной строки базы данных")));
        admin.drop(table_);
    }

    void serverErrorsNameTemplateAndField_data() { addBackendRows(); }
    void serverErrorsNameTemplateAndField() {
        QFETCH(QString, connection);
        SKIP_WITHOUT_SERVER(connection);
        AdminConnection admin(connection);
        QVERIFY2(admin.ok(), qPrintable(admin.error()));
        QVERIFY(connectShared(connection));
        makeRegister(admin);
        ScriptedPrompter prompts;

        // No surname: NULL, which the column refuses.
        form()->setFieldText("edListNumber", "100000000001");
        main()->btnSave->click();
        QCOMPARE(prompts.messages.size(), 1);
        const QString text = prompts.messages.at(0).text;
        QVERIFY2(text.startsWith(QStringLiteral(
                     "Сервер базы данных не выполнил запрос шаблона «Внесение нового ЛН в БД»: он "
                     "не принял значение поля {Пациент_Фамилия} (")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("подставленное как NULL")), qPrintable(text));
        const int server = text.indexOf(QStringLiteral("\n\nСообщение сервера:\n"));
        QVERIFY(server > 0);
        QVERIFY2(text.mid(server).toLower().contains(QStringLiteral("surname")), qPrintable(text));
        QCOMPARE(rows(admin, "1 = 1"), 0);

        // PostgreSQL's own driver tells where in the text the value it refused stands.
        if (admin.driver() != QLatin1String("QPSQL")) return;
        // An empty date written as '' (an entry without NULL): the server points at the value.
        clearMatchingList();
        entry("{ЛН_ЭтотНомер}", "num", QString(), QString(), "'");
        entry("{Пациент_Фамилия}", "surname", QString(), QString(), "'");
        entry("{ЛН_ДатаВыдачи}", "given", "-", QString(), "'");
        form()->setFieldText("edPatientSurName", QStringLiteral("ИВАНОВ"));
        main()->btnSave->click();
        QCOMPARE(prompts.messages.size(), 2);
        const QString date = prompts.messages.at(1).text;
        QVERIFY2(date.contains(QStringLiteral("не принял значение поля {ЛН_ДатаВыдачи}")) &&
                     date.contains(QStringLiteral("подставленное как ''")) &&
                     date.contains(QStringLiteral("invalid input syntax for type date")),
                 qPrintable(date));
        admin.drop(table_);
    }
};

QUENDRAL_TEST_MAIN(TestAdminRoad)
#include "tst_adminroad.moc"
