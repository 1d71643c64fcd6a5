// The lookup lists of the main window (doctors' names, posts, employers) kept in the settings
// store and in the database, their loading at start, and the pick buttons.

#include <QAbstractItemView>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "Config.h"
#include "Connection.h"
#include "DBGrid.h"
#include "DbTestSupport.h"
#include "Errors.h"
#include "FieldWidgets.h"
#include "MainForm.h"
#include "MatchingList.h"
#include "PrintSettings.h"
#include "ProgramWindows.h"
#include "QueryTemplates.h"
#include "RegisterModel.h"
#include "Registry.h"
#include "ScriptedPrompter.h"
#include "StartUp.h"
#include "TestMain.h"
#include "Typing.h"

namespace {

// The seven boxes that share the doctors' list. Every loop below expects each of them to show the
// same entries after any load, add or delete. pickButtonsFillOnlyTheirTarget compares their texts
// by position, so the order here matters.
const QStringList kDoctorBoxes{"cbxWorkFree_1_Doctor_1", "cbxWorkFree_1_Doctor_2",
                               "cbxWorkFree_2_Doctor_1", "cbxWorkFree_2_Doctor_2",
                               "cbxWorkFree_3_Doctor_1", "cbxWorkFree_3_Doctor_2",
                               "cbxDoctor_Name"};
// The six boxes that share the posts' list, with no counterpart for cbxDoctor_Name.
// pickButtonsFillOnlyTheirTarget also compares these by position, so this order matters too.
const QStringList kPostBoxes{"cbxWorkFree_1_DoctorSpec_1", "cbxWorkFree_1_DoctorSpec_2",
                             "cbxWorkFree_2_DoctorSpec_1", "cbxWorkFree_2_DoctorSpec_2",
                             "cbxWorkFree_3_DoctorSpec_1", "cbxWorkFree_3_DoctorSpec_2"};

QString stored(const char* value) {
    return RegistryIni().readString("MedOrgSettings", QLatin1String(value), "<none>");
}

}  // namespace

// Every test drives the one shared main window with keys and button clicks. init brings the window
// to the front and resets it before each test. Tests that switch the storage type put it back to 0
// at their end, so the next test starts from lists kept in the settings store.
class TestLookupLists : public QObject {
    Q_OBJECT

    TfrmMain* m() const { return appWindows().main; }

    // Makes current the tab page that holds the field before focusing it, so the keys sent next
    // reach a field on a shown page. processEvents lets the focus change take effect before any
    // key is sent.
    void focusField(const QString& name) {
        // A window shown modally before may still hold the activation.
        QApplication::setActiveWindow(m());
        QWidget* w = m()->fieldWidget(name);
        for (int t = 0; t < m()->pageControl()->count(); ++t)
            if (m()->pageControl()->widget(t)->isAncestorOf(w))
                m()->pageControl()->setCurrentIndex(t);
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    EditableCombo* box(const QString& name) const { return m()->fieldAs<EditableCombo>(name); }
    // Types a text into a list and presses Enter there.
    // Keys go to the window, as the clerk's keyboard sends them.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { pressKey(m(), k, mods); }
    // Ctrl+A and Delete clear whatever the box held, so the typed text replaces it instead of
    // being appended. Return is the key that adds the text to the list, or runs the insert
    // template when the lists come from the database.
    void enter(const QString& name, const QString& text) {
        focusField(name);
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_Delete);
        typeText(box(name), text);
        key(Qt::Key_Return);
    }
    // Opens the drop-down with Alt+Down, highlights an entry with the arrow keys and presses
    // Delete in it, then closes it with Escape.
    void deleteHighlighted(const QString& name, int entry) {
        focusField(name);
        EditableCombo* b = box(name);
        key(Qt::Key_Down, Qt::AltModifier);
        // Confirms that Alt+Down opened the popup. With the list closed, Delete does nothing, as
        // registryDoctorsGrowSortedInEveryBox shows.
        QVERIFY(b->view()->isVisible());
        key(Qt::Key_Home);
        for (int i = 0; i < entry; ++i) key(Qt::Key_Down);
        QCOMPARE(b->view()->currentIndex().row(), entry);
        key(Qt::Key_Delete);
        key(Qt::Key_Escape);
        // Escape must have closed the popup, otherwise the keys of the next step would go to the
        // list instead of the window.
        QVERIFY(!QApplication::activePopupWidget());
    }
    QStringList entries(const QString& name) const { return m()->fieldItems(name); }

private slots:
    // Every test relies on the window this step shows. In initTestCase a failed QVERIFY stops the
    // whole test case.
    void initTestCase() { QVERIFY(showProgramAtFirstStart()); }
    // The windows are destroyed before the shared connection, and the storage type is left at 0.
    void cleanupTestCase() {
        destroyApplicationWindows();
        destroySharedConnection();
        useSaveType(0);
    }
    // An earlier test may have left another window active, and the key helpers send to the main
    // window, so activation is requested and awaited. btnReset puts the fields back to the
    // window's reset state before each test.
    void init() {
        m()->windowHandle()->requestActivate();
        QApplication::setActiveWindow(m());
        QVERIFY(QTest::qWaitForWindowActive(m()));
        useSaveType(0);
        m()->btnReset->click();
    }

    void helpLabelAndButtons() {
        auto* help = m()->findChild<QLabel*>("lbListHelp");
        QVERIFY(help);
        QCOMPARE(help->text(),
                 QStringLiteral("1. Чтобы добавить запись в списки \"Должность врача\" и \"ФИО "
                                "врача\", введите текст в поле списка и нажмите Enter.\n2. Чтобы "
                                "удалить запись, откройте список (мышью или \"Alt + Стрелка "
                                "вниз\"), выделите ненужную запись и нажмите \"Alt + Delete\"."));
        // The help text must be drawn in pure blue, RGB 0, 0, 255.
        QCOMPARE(help->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        const QList<QPair<QToolButton*, QString>> buttons{
            {m()->btnEmployerDB, "Открыть базу данных предприятий"},
            {m()->btnEmployerDB2, "Открыть базу данных предприятий"},
            {m()->btnPostsDB, "Открыть базу данных должностей"},
            {m()->btnDoctorsDB, "Открыть базу данных врачей"},
            {m()->btnDoctor, "Открыть базу данных врачей"}};
        for (const auto& b : buttons) QCOMPARE(b.first->toolTip(), b.second);
        // Each stands beside its combo box, on the combo box's page.
        auto beside = [this](QWidget* button, const char* field) {
            // Making the field's page current first means both rectangles are measured on a shown
            // page.
            focusField(QLatin1String(field));
            QWidget* f = m()->fieldWidget(QLatin1String(field));
            const QRect r(f->mapTo(m(), QPoint()), f->size());
            const QRect b(button->mapTo(m(), QPoint()), button->size());
            return b.left() >= r.right() && b.left() - r.right() < 12 && b.center().y() > r.top() &&
                   b.center().y() < r.bottom();
        };
        QVERIFY(beside(m()->btnEmployerDB, "cbxPatientWorkPlaceName"));
        QVERIFY(beside(m()->btnEmployerDB2, "cbxEmployer"));
        QVERIFY(beside(m()->btnDoctor, "cbxDoctor_Name"));
        // These two buttons are checked only for their page, not for their position.
        QVERIFY(m()->tabPage(FieldTab::WorkFree)->isAncestorOf(m()->btnPostsDB));
        QVERIFY(m()->tabPage(FieldTab::WorkFree)->isAncestorOf(m()->btnDoctorsDB));
        // Buttons that would do nothing are not there.
        QVERIFY(!m()->findChild<QWidget*>("btnDirector"));
        QVERIFY(!m()->findChild<QWidget*>("btnAccountantGeneral"));
    }

    void registryDoctorsGrowSortedInEveryBox() {
        // The stored form ends each entry with CRLF, the last one included.
        RegistryIni().writeString("MedOrgSettings", "Doctors", "ПЕТРОВ П.П.\r\nСИДОРОВ С.С.\r\n");
        m()->LoadLookupLists();
        for (const QString& name : kDoctorBoxes)
            QCOMPARE(entries(name), (QStringList{"ПЕТРОВ П.П.", "СИДОРОВ С.С."}));

        // Lowercase input is stored uppercased and in sorted place. Every box gets the new list,
        // not only the one typed into, and the typed box shows the uppercased text.
        enter("cbxWorkFree_2_Doctor_1", QStringLiteral("андреев а.а."));
        QCOMPARE(stored("Doctors"),
                 QStringLiteral("АНДРЕЕВ А.А.\r\nПЕТРОВ П.П.\r\nСИДОРОВ С.С.\r\n"));
        for (const QString& name : kDoctorBoxes)
            QCOMPARE(entries(name), (QStringList{"АНДРЕЕВ А.А.", "ПЕТРОВ П.П.", "СИДОРОВ С.С."}));
        QCOMPARE(m()->fieldText("cbxWorkFree_2_Doctor_1"), QStringLiteral("АНДРЕЕВ А.А."));

        // A duplicate (letter case aside) changes nothing.
        enter("cbxDoctor_Name", QStringLiteral("петров п.п."));
        QCOMPARE(stored("Doctors"),
                 QStringLiteral("АНДРЕЕВ А.А.\r\nПЕТРОВ П.П.\r\nСИДОРОВ С.С.\r\n"));

        // Enter on an empty text adds one empty entry, once.
        enter("cbxWorkFree_3_Doctor_2", QString());
        enter("cbxWorkFree_3_Doctor_2", QString());
        QCOMPARE(stored("Doctors"),
                 QStringLiteral("\r\nАНДРЕЕВ А.А.\r\nПЕТРОВ П.П.\r\nСИДОРОВ С.С.\r\n"));
        QCOMPARE(entries("cbxWorkFree_1_Doctor_1").size(), 4);

        // Delete with the drop-down closed does nothing; open, it removes the highlighted one.
        focusField("cbxWorkFree_1_Doctor_2");
        key(Qt::Key_Delete);
        QCOMPARE(entries("cbxDoctor_Name").size(), 4);
        // The list is "", АНДРЕЕВ, ПЕТРОВ, СИДОРОВ, so row 2 is ПЕТРОВ, and that is the entry
        // removed.
        deleteHighlighted("cbxWorkFree_1_Doctor_2", 2);
        QCOMPARE(stored("Doctors"), QStringLiteral("\r\nАНДРЕЕВ А.А.\r\nСИДОРОВ С.С.\r\n"));
        for (const QString& name : kDoctorBoxes)
            QCOMPARE(entries(name), (QStringList{"", "АНДРЕЕВ А.А.", "СИДОРОВ С.С."}));
        // Other keys do nothing.
        focusField("cbxDoctor_Name");
        typeText(box("cbxDoctor_Name"), QStringLiteral("a"));
        QCOMPARE(stored("Doctors"), QStringLiteral("\r\nАНДРЕЕВ А.А.\r\nСИДОРОВ С.С.\r\n"));
        // A name that begins an entry of the list is a name of its own: typed and stored as it
        // is, not completed to the longer entry.
        enter("cbxWorkFree_1_Doctor_1", QStringLiteral("сидоров"));
        QCOMPARE(m()->fieldText("cbxWorkFree_1_Doctor_1"), QStringLiteral("СИДОРОВ"));
        QCOMPARE(stored("Doctors"),
                 QStringLiteral("\r\nАНДРЕЕВ А.А.\r\nСИДОРОВ\r\nСИДОРОВ С.С.\r\n"));
    }

    void registryPostsAndEmployers() {
        // With both keys removed, loading gives empty post and employer lists.
        RegistryIni().deleteValue("MedOrgSettings", "DoctorPositions");
        RegistryIni().deleteValue("MedOrgSettings", "Employers");
        m()->LoadLookupLists();
        QVERIFY(entries("cbxWorkFree_2_DoctorSpec_2").isEmpty());
        enter("cbxWorkFree_3_DoctorSpec_1", QStringLiteral("ТЕРАПЕВТ"));
        enter("cbxWorkFree_1_DoctorSpec_2", QStringLiteral("ХИРУРГ"));
        QCOMPARE(stored("DoctorPositions"), QStringLiteral("ТЕРАПЕВТ\r\nХИРУРГ\r\n"));
        for (const QString& name : kPostBoxes)
            QCOMPARE(entries(name), (QStringList{"ТЕРАПЕВТ", "ХИРУРГ"}));
        // Posts and names are lists of their own.
        QVERIFY(!entries("cbxDoctor_Name").contains("ХИРУРГ"));

        // The two employer boxes share one list, whichever box the entry was typed into.
        enter("cbxEmployer", QStringLiteral("ООО \"РОМАШКА\""));
        QCOMPARE(stored("Employers"), QStringLiteral("ООО \"РОМАШКА\"\r\n"));
        QCOMPARE(entries("cbxPatientWorkPlaceName"), QStringList{"ООО \"РОМАШКА\""});
        QCOMPARE(entries("cbxEmployer"), QStringList{"ООО \"РОМАШКА\""});
        // Deleting the only entry leaves the key holding an empty string, not missing: stored()
        // returns QString() here, not its fallback.
        deleteHighlighted("cbxPatientWorkPlaceName", 0);
        QCOMPARE(stored("Employers"), QString());
        QVERIFY(entries("cbxEmployer").isEmpty());
    }

    // ActivateTabs is called after each change of storage type, and only after that call does
    // btnUpdate follow it: disabled for 0, enabled for 1.
    void updateFollowsTheStorageType() {
        useSaveType(0);
        m()->ActivateTabs();
        QVERIFY(!m()->btnUpdate->isEnabled());
        useSaveType(1);
        m()->ActivateTabs();
        QVERIFY(m()->btnUpdate->isEnabled());
        useSaveType(0);
        m()->ActivateTabs();
    }

    // Each row gives a connection string. SKIP_WITHOUT_SERVER skips the rows whose server cannot
    // be reached.
    void databaseLists_data() { addBackendRows(); }
    void databaseLists() {
        QFETCH(QString, connection);
        SKIP_WITHOUT_SERVER(connection);
        AdminConnection admin(connection);
        QVERIFY2(admin.ok(), qPrintable(admin.error()));
        QVERIFY(connectShared(connection));
        const QString doctors = tableName("doctors");
        const QString posts = tableName("posts");
        const QString employers = tableName("employers");
        // Each table is dropped and made again, so rows from an earlier run do not change the
        // counts checked below.
        for (const QString& t : {doctors, posts, employers}) {
            admin.drop(t);
            QCOMPARE(admin.exec("CREATE TABLE " + t + " (name VARCHAR(100))"), QString());
        }
        QCOMPARE(admin.insertRows(doctors, {"'ПЕТРОВ'", "'АНДРЕЕВ'"}), QString());
        // The matching list is cleared first, so entries from earlier tests do not linger. Then
        // each of the four placeholders used by the templates below gets an entry whose
        // PrefixSuffix is a single quote. The templates therefore write the placeholders bare.
        clearMatchingList();
        TParamObject quote;
        for (const char* p : {"{ЛН_ФИОВрача}", "{Освобождение1_ДолжВрача1}",
                              "{МестоРаботы_Название}", "{Освобождение2_ФИОВрача2}"}) {
            quote.ParamName = QString::fromUtf8(p);
            quote.Value1 = "\x01";
            quote.PrefixSuffix = "'";
            matchingList().append(quote);
        }
        setTemplate(tplSelectDoctors, "SELECT name FROM " + doctors + " ORDER BY name");
        setTemplate(tplInsertDoctor, "INSERT INTO " + doctors + " VALUES ({ЛН_ФИОВрача})");
        setTemplate(tplDeleteDoctor,
                    "DELETE FROM " + doctors + " WHERE name = {Освобождение2_ФИОВрача2}");
        setTemplate(tplSelectPosts, "SELECT name FROM " + posts + " ORDER BY name");
        setTemplate(tplInsertDoctorPost,
                    "INSERT INTO " + posts + " VALUES ({Освобождение1_ДолжВрача1})");
        setTemplate(tplSelectEmployers, "SELECT name FROM " + employers);
        setTemplate(tplInsertEmployer,
                    "INSERT INTO " + employers + " VALUES ({МестоРаботы_Название})");
        // This template would empty the table, yet after a delete from cbxEmployer the check below
        // expects the employer row still there.
        setTemplate(tplDeleteEmployer, "DELETE FROM " + employers);
        useSaveType(1);

        // Posts' select gives no rows: the boxes keep what they had.
        RegistryIni().writeString("MedOrgSettings", "DoctorPositions", "ОКУЛИСТ\r\n");
        useSaveType(0);
        m()->LoadLookupLists();
        useSaveType(1);
        m()->LoadLookupLists();
        for (const QString& name : kDoctorBoxes)
            QCOMPARE(entries(name), (QStringList{"АНДРЕЕВ", "ПЕТРОВ"}));
        for (const QString& name : kPostBoxes) QCOMPARE(entries(name), QStringList{"ОКУЛИСТ"});

        // Enter runs the insert template and reloads from the database.
        ScriptedPrompter prompts;
        enter("cbxDoctor_Name", QStringLiteral("БОРИСОВ"));
        for (const QString& name : kDoctorBoxes)
            QCOMPARE(entries(name), (QStringList{"АНДРЕЕВ", "БОРИСОВ", "ПЕТРОВ"}));
        // An entry picked with Enter in the open drop-down is taken, not inserted again: the
        // key goes down in the list and comes up in the box, as the window system sends it.
        focusField("cbxWorkFree_1_Doctor_1");
        key(Qt::Key_Down, Qt::AltModifier);
        QVERIFY(box("cbxWorkFree_1_Doctor_1")->view()->isVisible());
        // End highlights the last row, ПЕТРОВ.
        key(Qt::Key_End);
        // Press and release go to the key window of the open popup, so the list takes the press
        // and the box gets the release. The list must stay at three entries, which shows no second
        // insert ran.
        for (const QTest::KeyAction action : {QTest::Press, QTest::Release})
            QTest::sendKeyEvent(action, keyWindow(m()), Qt::Key_Return, QStringLiteral("\r"),
                                Qt::NoModifier);
        QCOMPARE(m()->fieldText("cbxWorkFree_1_Doctor_1"), QStringLiteral("ПЕТРОВ"));
        for (const QString& name : kDoctorBoxes)
            QCOMPARE(entries(name), (QStringList{"АНДРЕЕВ", "БОРИСОВ", "ПЕТРОВ"}));
        // After the insert the posts come from the database, which holds only ЛОР, so ОКУЛИСТ from
        // the settings is gone.
        enter("cbxWorkFree_1_DoctorSpec_1", QStringLiteral("ЛОР"));
        for (const QString& name : kPostBoxes) QCOMPARE(entries(name), QStringList{"ЛОР"});
        enter("cbxPatientWorkPlaceName", QStringLiteral("ЗАВОД"));
        QCOMPARE(entries("cbxEmployer"), QStringList{"ЗАВОД"});
        QCOMPARE(prompts.messages.size(), 0);

        // Delete runs the delete template for the highlighted entry.
        m()->setFieldText("cbxWorkFree_2_Doctor_2", QStringLiteral("ПЕТРОВ"));
        deleteHighlighted("cbxWorkFree_2_Doctor_2", 0);
        for (const QString& name : kDoctorBoxes)
            QCOMPARE(entries(name), (QStringList{"БОРИСОВ", "ПЕТРОВ"}));
        // Queries through the admin connection. finish() ends each result before the next exec or
        // drop.
        QSqlQuery left(admin.db());
        QVERIFY(left.exec("SELECT COUNT(*) FROM " + doctors + " WHERE name = 'АНДРЕЕВ'"));
        QVERIFY(left.next());
        QCOMPARE(left.value(0).toInt(), 0);
        left.finish();
        // Employers have no delete: the database keeps the row.
        deleteHighlighted("cbxEmployer", 0);
        QCOMPARE(entries("cbxEmployer"), QStringList{"ЗАВОД"});
        QVERIFY(left.exec("SELECT COUNT(*) FROM " + employers));
        QVERIFY(left.next());
        QCOMPARE(left.value(0).toInt(), 1);
        left.finish();
        QCOMPARE(prompts.messages.size(), 0);

        // A failing insert shows the database's error and keeps the typed text.
        setTemplate(tplInsertDoctor, "INSERT INTO nowhere VALUES ({ЛН_ФИОВрача})");
        enter("cbxDoctor_Name", QStringLiteral("ВАСИЛЬЕВ"));
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(prompts.messages.at(0).icon, MsgIcon::Error);
        QCOMPARE(m()->fieldText("cbxDoctor_Name"), QStringLiteral("ВАСИЛЬЕВ"));

        // Not connected: the error box, and the lists stay.
        createSharedConnection().close();
        enter("cbxWorkFree_1_Doctor_1", QStringLiteral("ГРИГОРЬЕВ"));
        QCOMPARE(prompts.messages.last().text,
                 QStringLiteral("Не подключена база данных! Проверьте настройки"));
        QCOMPARE(entries("cbxWorkFree_1_Doctor_1"), (QStringList{"БОРИСОВ", "ПЕТРОВ"}));

        // The tables are dropped and the storage type goes back to 0 for the tests that follow.
        for (const QString& t : {doctors, posts, employers}) admin.exec("DROP TABLE " + t);
        useSaveType(0);
    }

    void pickButtonsFillOnlyTheirTarget() {
        QVERIFY(connectShared(sqliteConnectionString("lookups.sqlite")));
        AdminConnection admin(sqliteConnectionString("lookups.sqlite"));
        admin.exec("DROP TABLE IF EXISTS people");
        admin.exec("CREATE TABLE people (name VARCHAR(40), post VARCHAR(40))");
        admin.exec("INSERT INTO people VALUES ('ИВАНОВ И.И.', 'ТЕРАПЕВТ'), ('ЮРЬЕВ Ю.Ю.', 'ЛОР')");
        clearMatchingList();
        // Each select returns two columns, in opposite order for doctors and posts. The picked
        // text is the first column: doctors' row 1 gives ЮРЬЕВ Ю.Ю. and posts' row 1 gives ЛОР.
        setTemplate(tplSelectDoctors, "SELECT name, post FROM people");
        setTemplate(tplSelectPosts, "SELECT post, name FROM people");
        setTemplate(tplSelectEmployers, "SELECT 'ЗАВОД' AS name UNION SELECT 'ФАБРИКА'");
        ScriptedPrompter prompts;
        // Queues a handler for the next modal grid. The handler makes the given row current and
        // clicks btnLoad. Handlers are queued in the order the buttons below open their dialogs.
        auto pickRow = [&](int row) {
            prompts.modalHandlers << [row](QDialog* d) {
                auto* w = static_cast<TfrmDBGrid*>(d);
                w->Grid->setCurrentIndex(w->dataSet()->index(row, 0));
                w->btnLoad->click();
            };
        };
        auto texts = [this](const QStringList& names) {
            QStringList t;
            for (const QString& n : names) t << m()->fieldText(n);
            return t;
        };
        // A surname set only to prove that no pick overwrites it.
        m()->setFieldText("edPatientSurName", QStringLiteral("ОСТАЁТСЯ"));

        // After "Реестр ЛН" the target is the whole window; a doctor picked then goes to the
        // master list and the certificate stays.
        useSaveType(1);
        // With WHERE 1 = 0 the register opens with no rows. The queued handler closes it, which
        // leaves the register's target on the certificate.
        setTemplate(tplSelectView, "SELECT name FROM people WHERE 1 = 0");
        prompts.modalHandlers << [](QDialog* d) { static_cast<TfrmDBGrid*>(d)->btnClose->click(); };
        m()->btnLoad->click();
        QVERIFY(m()->registerTargetIsCertificate());
        pickRow(1);
        m()->btnDoctorsDB->click();
        QCOMPARE(m()->fieldText("edPatientSurName"), QStringLiteral("ОСТАЁТСЯ"));
        // Only the first doctors' box, the master of the list, gets the pick.
        QCOMPARE(texts(kDoctorBoxes), (QStringList{"ЮРЬЕВ Ю.Ю.", "", "", "", "", "", ""}));

        // The list entered last is the target of its own list's button.
        focusField("cbxWorkFree_2_Doctor_2");
        pickRow(0);
        m()->btnDoctor->click();
        QCOMPARE(texts(kDoctorBoxes),
                 (QStringList{"ЮРЬЕВ Ю.Ю.", "", "", "ИВАНОВ И.И.", "", "", ""}));
        // A doctors' list entered last is no target for the posts' button: its master is.
        pickRow(1);
        // The last entered box is a doctors' box, so the posts' button fills the first post box,
        // which becomes ЛОР.
        m()->btnPostsDB->click();
        QCOMPARE(texts(kPostBoxes), (QStringList{"ЛОР", "", "", "", "", ""}));
        QCOMPARE(m()->fieldText("cbxWorkFree_2_Doctor_2"), QStringLiteral("ИВАНОВ И.И."));
        // cbxWorkFree_3_DoctorSpec_2 is index 5, so ТЕРАПЕВТ lands last in the list.
        focusField("cbxWorkFree_3_DoctorSpec_2");
        pickRow(0);
        m()->btnPostsDB->click();
        QCOMPARE(texts(kPostBoxes), (QStringList{"ЛОР", "", "", "", "", "ТЕРАПЕВТ"}));

        // Employers: each button fills its own box only.
        pickRow(1);
        m()->btnEmployerDB2->click();
        QCOMPARE(m()->fieldText("cbxEmployer"), QStringLiteral("ФАБРИКА"));
        QCOMPARE(m()->fieldText("cbxPatientWorkPlaceName"), QString());
        pickRow(0);
        m()->btnEmployerDB->click();
        QCOMPARE(m()->fieldText("cbxPatientWorkPlaceName"), QStringLiteral("ЗАВОД"));
        QCOMPARE(m()->fieldText("cbxEmployer"), QStringLiteral("ФАБРИКА"));
        // Seven modal windows: the register grid opened by btnLoad, plus six grids for the six
        // pickRow calls.
        QCOMPARE(prompts.modalWindows.size(), 7);
        QVERIFY(prompts.messages.isEmpty());

        // "Закрыть" picks nothing.
        prompts.modalHandlers << [](QDialog* d) { static_cast<TfrmDBGrid*>(d)->btnClose->click(); };
        m()->btnEmployerDB->click();
        QCOMPARE(m()->fieldText("cbxPatientWorkPlaceName"), QStringLiteral("ЗАВОД"));
        useSaveType(0);
    }

    // The storage switched to the database in the settings window: saving them reads the lists
    // from the database at once.
    void savedStorageTypeReloadsLists_data() {
        QTest::addColumn<QString>("connection");
        QTest::newRow("sqlite") << sqliteConnectionString("switched.sqlite");
        QTest::newRow("postgres") << postgresConnectionString();
    }
    void savedStorageTypeReloadsLists() {
        QFETCH(QString, connection);
        SKIP_WITHOUT_SERVER(connection);
        AdminConnection admin(connection);
        QVERIFY2(admin.ok(), qPrintable(admin.error()));
        QVERIFY(connectShared(connection));
        const QString doctors = tableName("switched");
        admin.drop(doctors);
        QCOMPARE(admin.exec("CREATE TABLE " + doctors + " (name VARCHAR(100))"), QString());
        QCOMPARE(admin.insertRows(doctors, {"'ИЗ БАЗЫ'"}), QString());
        setTemplate(tplSelectDoctors, "SELECT name FROM " + doctors);
        // With type 0, loading shows the settings' list, not the table's row.
        RegistryIni().writeString("MedOrgSettings", "Doctors", "ИЗ РЕЕСТРА\r\n");
        m()->LoadLookupLists();
        QCOMPARE(entries("cbxDoctor_Name"), QStringList{"ИЗ РЕЕСТРА"});

        ScriptedPrompter prompts;
        // The calibration left empty: its warnings are answered "Да".
        for (int i = 0; i < 8; ++i) prompts.messageAnswers << mbYes;
        // The handler switches the storage type to index 1 in the settings window and saves. After
        // that, every doctors' box must hold the table's row.
        prompts.modalHandlers << [](QDialog* d) {
            auto* config = static_cast<TfrmConfig*>(d);
            config->cbxSaveType->setCurrentIndex(1);
            config->btnSave->click();
        };
        m()->btnConfig->click();
        QCOMPARE(int(dataInEffect().SaveType), 1);
        for (const QString& name : kDoctorBoxes) QCOMPARE(entries(name), QStringList{"ИЗ БАЗЫ"});
        admin.exec("DROP TABLE " + doctors);
        useSaveType(0);
    }

    void unreachableDatabaseAtStartGivesEmptyLists() {
        RegistryIni().writeString("MedOrgSettings", "Doctors", "ПЕТРОВ\r\n");
        // The settings say to use the database, but the connection is closed before the windows
        // are made again. Start-up must show no message, leave every list empty rather than
        // falling back to the settings' ПЕТРОВ, and still enable btnUpdate.
        RegistryIni().writeInteger("DB\\Config", "SaveType", 1);
        destroyApplicationWindows();
        createSharedConnection().close();
        ScriptedPrompter prompts;
        createApplicationWindows();
        QCOMPARE(int(dataInEffect().SaveType), 1);
        m()->show();
        QVERIFY(QTest::qWaitForWindowExposed(m()));
        QVERIFY(prompts.messages.isEmpty());
        for (const QString& name : kDoctorBoxes) QVERIFY(entries(name).isEmpty());
        QVERIFY(entries("cbxEmployer").isEmpty());
        QVERIFY(m()->btnUpdate->isEnabled());
        useSaveType(0);
    }
};

QUENDRAL_TEST_MAIN(TestLookupLists)
#include "tst_lookuplists.moc"
