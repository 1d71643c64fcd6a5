// The certificate register end to end on the real windows: saving, opening "Реестр ЛН",
// searching, reading back, updating, and the register window's grid, navigator and place;
// every case against SQLite and PostgreSQL.

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>
#include <functional>

#include "AppInfo.h"
#include "Commands.h"
#include "Connection.h"
#include "DBGrid.h"
#include "DatabaseWait.h"
#include "DbTestSupport.h"
#include "Errors.h"
#include "FieldCatalogue.h"
#include "LocaleFormats.h"
#include "MainForm.h"
#include "MatchingList.h"
#include "Placeholders.h"
#include "PrintSettings.h"
#include "ProgramWindows.h"
#include "QueryTemplates.h"
#include "Raised.h"
#include "RegisterModel.h"
#include "Registry.h"
#include "ScriptedPrompter.h"
#include "StartUp.h"
#include "TestMain.h"
#include "Typing.h"

namespace {

const QString kNotConnected = QStringLiteral("Не подключена база данных! Проверьте настройки");

QString column(int placeholderIndex) {
    return QStringLiteral("c%1").arg(placeholderIndex);
}

int placeholderIndex(const QString& placeholder) {
    for (int i = 0; i < placeholders().size(); ++i)
        if (placeholders().at(i).placeholder == placeholder) return i;
    return -1;
}

// Clicks the title of a column, scrolled into sight first.
void clickTitle(QTableView* grid, int col) {
    grid->scrollTo(grid->model()->index(0, col));
    QHeaderView* header = grid->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(col) + header->sectionSize(col) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace

class TestRegister : public QObject {
    Q_OBJECT

    TfrmMain* main() const { return appWindows().main; }
    TfrmMain* form() const { return appWindows().main; }
    QString table_;

    // A register table with one column per placeholder (dates as dates) and a key, the
    // matching list for it, and the four register templates.
    void makeRegister(AdminConnection& admin) {
        table_ = tableName("register");
        clearMatchingList();
        QStringList columns{"id " + admin.autoKey()};
        QStringList names;
        QStringList values;
        QStringList sets;
        const QList<PlaceholderDef>& all = placeholders();
        for (int i = 0; i < all.size(); ++i) {
            const PlaceholderDef& p = all.at(i);
            if (p.organisation) continue;
            const bool date = FieldCatalogue::find(p.fieldName)->kind == FieldKind::Date;
            columns << column(i) + (date ? QStringLiteral(" DATE") : " " + admin.text());
            names << column(i);
            values << p.placeholder;
            sets << column(i) + QStringLiteral(" = ") + p.placeholder;
            QString title = p.placeholder.mid(1, p.placeholder.size() - 2);
            if (p.placeholder == QStringLiteral("{Пациент_Фамилия}")) title = "Фамилия";
            if (p.placeholder == QStringLiteral("{История_Номер}")) title = " ";  // hidden
            entry(p.placeholder, column(i), "\x01", QString(), "'", title);
            if (date) entry(p.placeholder, column(i), QString(), "NULL", QString(), title);
        }
        admin.drop(table_);
        QCOMPARE(admin.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table_, columns.join(","))),
                 QString());
        setTemplate(tplInsertQuendral, QStringLiteral("INSERT INTO %1 (%2)\r\nVALUES (%3)\r\n")
                                           .arg(table_, names.join(", "), values.join(", ")));
        setTemplate(tplSelectView,
                    QStringLiteral("SELECT * FROM %1\r\nORDER BY id\r\n").arg(table_));
        setTemplate(
            tplUpdateQuendral,
            QStringLiteral("UPDATE %1 SET %2\r\nWHERE %3 = {ЛН_ЭтотНомер}\r\n")
                .arg(table_, sets.join(",\r\n"), column(placeholderIndex("{ЛН_ЭтотНомер}"))));
    }

    // Every field that has a placeholder, with values of its kind; a continuation of another
    // certificate, and surnames that SQL must survive.
    void fillCertificate(const QString& surname, const QString& number) {
        main()->ResetFields();
        fillPlaceholderFields(form());
        form()->setFieldItemIndex("cbxListType", 3);  // "Продолжение листка №"
        main()->cbxListTypeChange();
        form()->setFieldText("edIsContinuationOfList", "123456789012");
        form()->setFieldText("edListNumber", number);
        form()->setFieldText("edPatientSurName", surname);
        form()->setFieldText("edPatientName", QStringLiteral("'); DROP TABLE x; --"));
        form()->setFieldDate("dtDate2", 0);  // an empty date goes in as NULL
    }

    QMap<QString, QString> formValues() const { return placeholderFieldValues(form()); }

    int rowCount(AdminConnection& admin, const QString& where = QString()) {
        QSqlQuery q(admin.db());
        if (!q.exec("SELECT COUNT(*) FROM " + table_ + (where.isEmpty() ? "" : " WHERE " + where)))
            return -1;
        q.next();
        return q.value(0).toInt();
    }

    static constexpr int kTies = 3000;

    // kTies certificates of one issue date, inserted out of key order, surnames "фамилия<id>";
    // returns the table.
    QString makeTies(AdminConnection& admin) {
        const QString ties = tableName("ties");
        admin.drop(ties);
        const QString made = admin.exec(
            "CREATE TABLE " + ties + " (id INTEGER PRIMARY KEY, surname VARCHAR(40), issued DATE)");
        if (!made.isEmpty()) qWarning("%s", qPrintable(made));
        admin.db().transaction();
        QSqlQuery insert(admin.db());
        insert.prepare("INSERT INTO " + ties + " VALUES (?, ?, ?)");
        for (int i = 0; i < kTies; ++i) {
            const int id = 1 + (i * 7919) % kTies;
            insert.addBindValue(id);
            insert.addBindValue(QStringLiteral("фамилия%1").arg(id));
            insert.addBindValue(QDate(2024, 3, 1));
            insert.exec();
        }
        admin.db().commit();
        return ties;
    }

    // The first column of every row of one plain full read of the statement.
    static QList<int> plainRead(AdminConnection& admin, const QString& sql) {
        QList<int> ids;
        QSqlQuery q(admin.db());
        q.setForwardOnly(true);
        if (q.exec(sql))
            while (q.next()) ids << q.value(0).toInt();
        return ids;
    }

    static TfrmDBGrid* grid(QDialog* d) { return static_cast<TfrmDBGrid*>(d); }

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
        // A connection of a reading is closed on the thread that owns it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("does not belong to the calling")));
    }

    void saveFindAndReadBack_data() { addBackendRows(); }
    void saveFindAndReadBack() {
        QFETCH(QString, connection);
        SKIP_WITHOUT_SERVER(connection);
        AdminConnection admin(connection);
        QVERIFY2(admin.ok(), qPrintable(admin.error()));
        QVERIFY(connectShared(connection));
        makeRegister(admin);
        admin.drop("x");
        QCOMPARE(admin.exec("CREATE TABLE x (a INTEGER)"), QString());

        ScriptedPrompter prompts;
        fillCertificate(QStringLiteral("ПЕТРОВ"), "100000000001");
        main()->btnSave->click();
        fillCertificate(QStringLiteral("ИВАНОВ"), "100000000002");
        const QMap<QString, QString> saved = formValues();
        main()->btnSave->click();
        fillCertificate(QStringLiteral("Д'АРТАНЬЯН"), "100000000003");
        main()->btnSave->click();
        QCOMPARE(prompts.messageTexts(), QStringList());
        SKIP_WITHOUT_TABLE_COLUMNS();
        QCOMPARE(rowCount(admin), 3);
        QVERIFY(admin.tableExists("x"));

        main()->btnReset->click();
        bool shown = false;
        prompts.modalHandlers << [&](QDialog* d) {
            TfrmDBGrid* w = grid(d);
            shown = true;
            QCOMPARE(w->windowTitle(), QStringLiteral("База данных"));
            QCOMPARE(w->dataSet()->rowCount(), 3);
            // Search column 0 is marked; the hidden column is the one titled "*".
            QCOMPARE(w->searchColumn(), 0);
            QCOMPARE(w->statusPanel(0)->text().toLower(), QStringLiteral("столбец: id"));
            const int historyColumn =
                w->dataSet()->record().indexOf(column(placeholderIndex("{История_Номер}")));
            const int surnameColumn =
                w->dataSet()->record().indexOf(column(placeholderIndex("{Пациент_Фамилия}")));
            QCOMPARE(w->dataSet()->headerData(historyColumn, Qt::Horizontal).toString(), "*");
            QVERIFY(w->Grid->isColumnHidden(historyColumn));
            QVERIFY(!w->Grid->isColumnHidden(surnameColumn));
            QCOMPARE(w->dataSet()->headerData(surnameColumn, Qt::Horizontal).toString(),
                     QStringLiteral("Фамилия"));
            // Titles centred, navy and bold; the search column's title coloured apart.
            QCOMPARE(w->dataSet()->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                     int(Qt::AlignCenter));
            QCOMPARE(w->dataSet()->headerData(2, Qt::Horizontal, Qt::ForegroundRole),
                     QVariant(QColor(0, 0, 128)));
            QVERIFY(
                w->dataSet()->headerData(2, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
            const QVariant marked = w->dataSet()->headerData(0, Qt::Horizontal, Qt::BackgroundRole);
            QVERIFY(marked.isValid());
            QVERIFY(w->dataSet()->headerData(2, Qt::Horizontal, Qt::BackgroundRole) != marked);

            clickTitle(w->Grid, surnameColumn);
            QCOMPARE(w->searchColumn(), surnameColumn);
            QCOMPARE(w->statusPanel(0)->text(), QStringLiteral("Столбец: Фамилия"));
            QCOMPARE(w->dataSet()->headerData(surnameColumn, Qt::Horizontal, Qt::BackgroundRole),
                     marked);
            w->edFind->clear();
            w->edFind->setFocus();
            typeText(w->edFind, QStringLiteral("ив"));
            QTest::keyClick(w->edFind, Qt::Key_Return);
            QCOMPARE(w->Grid->currentIndex().row(), 1);
            // Enter searches silently, also for a text that is nowhere.
            w->edFind->setText(QStringLiteral("ЯЯЯ"));
            QTest::keyClick(w->edFind, Qt::Key_Return);
            QCOMPARE(prompts.messages.size(), 0);
            QCOMPARE(w->Grid->currentIndex().row(), 1);
            // The find button names the search and the column.
            w->edFindButton->click();
            QCOMPARE(prompts.messages.size(), 1);
            QCOMPARE(prompts.messages.at(0).text,
                     QStringLiteral("Строка \"ЯЯЯ\" в столбце \"Фамилия\" не найдена!"));
            QCOMPARE(prompts.messages.at(0).caption, applicationTitle());
            QCOMPARE(prompts.messages.at(0).icon, MsgIcon::Warning);
            w->edFind->setText(QStringLiteral("д'"));
            w->edFindButton->click();
            QCOMPARE(prompts.messages.size(), 1);
            QCOMPARE(w->Grid->currentIndex().row(), 2);
            QCOMPARE(w->statusPanel(1)->text(), QStringLiteral("Д'АРТАНЬЯН"));
            w->edFind->setText(QStringLiteral("Ив"));
            w->edFindButton->click();
            QCOMPARE(w->Grid->currentIndex().row(), 1);
            w->btnLoad->click();
        };
        main()->btnLoad->click();
        QVERIFY(shown);
        QCOMPARE(prompts.modalWindows, QStringList{"frmDBGrid"});
        QCOMPARE(prompts.messages.size(), 1);

        // Every field with a placeholder is back as it was saved.
        const QMap<QString, QString> loaded = formValues();
        for (auto it = saved.begin(); it != saved.end(); ++it)
            QVERIFY2(loaded.value(it.key()) == it.value(),
                     qPrintable(it.key() + ": " + loaded.value(it.key()) + " / " + it.value()));
        QCOMPARE(form()->fieldText("edPatientSurName"), QStringLiteral("ИВАНОВ"));
        QCOMPARE(form()->fieldItemIndex("cbxListType"), 3);
        QVERIFY(main()->fieldWidget("edIsContinuationOfList")->isEnabled());
        QCOMPARE(form()->fieldText("edIsContinuationOfList"), QStringLiteral("123456789012"));
        QCOMPARE(main()->listTypeIndex(), 3);

        // "Обновить": No leaves the row, Yes replaces it.
        form()->setFieldText("edPatientSurName", QStringLiteral("ИВАНОВА"));
        prompts.messageAnswers << mbNo;
        main()->btnUpdate->click();
        QCOMPARE(prompts.messages.size(), 2);
        const MessageRequest question = prompts.messages.at(1);
        QCOMPARE(question.caption, QStringLiteral("Подтверждение обновления"));
        QCOMPARE(question.text, QStringLiteral("Запись в базе данных будет заменена текущими "
                                               "данными.\r\n\r\nЗаменить?"));
        QCOMPARE(question.icon, MsgIcon::Question);
        QCOMPARE(question.buttons, mbYes | mbNo);
        QCOMPARE(question.defaultButton, mbNo);
        const QString surname = column(placeholderIndex("{Пациент_Фамилия}"));
        QCOMPARE(rowCount(admin, surname + " = 'ИВАНОВА'"), 0);
        prompts.messageAnswers << mbYes;
        main()->btnUpdate->click();
        QCOMPARE(prompts.messages.size(), 3);
        QCOMPARE(rowCount(admin, surname + " = 'ИВАНОВА'"), 1);
        QCOMPARE(rowCount(admin, surname + " = 'ИВАНОВ'"), 0);
        QCOMPARE(rowCount(admin), 3);
        QVERIFY(admin.tableExists("x"));
        admin.exec("DROP TABLE " + table_);
        admin.exec("DROP TABLE x");
    }

    void notConnectedChangesNothing() {
        createSharedConnection().close();
        ScriptedPrompter prompts;
        main()->btnReset->click();
        form()->setFieldText("edPatientSurName", QStringLiteral("СИДОРОВ"));
        const QMap<QString, QString> before = formValues();
        main()->btnSave->click();
        prompts.messageAnswers << mbYes;
        main()->btnUpdate->click();
        main()->btnLoad->click();
        QCOMPARE(prompts.messageTexts(),
                 (QStringList{kNotConnected,
                              QStringLiteral("Запись в базе данных будет заменена "
                                             "текущими данными.\r\n\r\nЗаменить?"),
                              kNotConnected, kNotConnected}));
        QCOMPARE(prompts.messages.at(0).caption, applicationTitle());
        QCOMPARE(prompts.messages.at(0).icon, MsgIcon::Error);
        QVERIFY(prompts.modalWindows.isEmpty());
        QCOMPARE(formValues(), before);
        // The pick buttons too.
        main()->btnDoctorsDB->click();
        main()->btnEmployerDB2->click();
        QCOMPARE(prompts.messages.size(), 6);
        QCOMPARE(prompts.messages.last().text, kNotConnected);
        QVERIFY(prompts.modalWindows.isEmpty());
    }

    void updateDoesNothingInFileMode() {
        useSaveType(0);
        main()->ActivateTabs();
        QVERIFY(!main()->btnUpdate->isEnabled());
        useSaveType(1);
        main()->ActivateTabs();
        QVERIFY(main()->btnUpdate->isEnabled());
        // Called all the same in file mode, it asks and runs nothing (there is no connection
        // either, so running anything would show an error).
        createSharedConnection().close();
        useSaveType(0);
        ScriptedPrompter prompts;
        prompts.messageAnswers << mbYes;
        main()->btnUpdateClick();
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(prompts.messages.at(0).caption, QStringLiteral("Подтверждение обновления"));
    }

    void brokenListTemplateOpensAnEmptyGrid_data() { addBackendRows(); }
    void brokenListTemplateOpensAnEmptyGrid() {
        QFETCH(QString, connection);
        SKIP_WITHOUT_SERVER(connection);
        QVERIFY(connectShared(connection));
        setTemplate(tplSelectView, QStringLiteral("SELEC * FORM nowhere {Пациент_Фамилия}\r\n"));
        ScriptedPrompter prompts;
        int rows = -1, columns = -1;
        QString status;
        prompts.modalHandlers << [&](QDialog* d) {
            rows = grid(d)->dataSet()->rowCount();
            columns = grid(d)->dataSet()->columnCount();
            QCOMPARE(grid(d)->searchColumn(), -1);
            status = grid(d)->statusPanel(1)->text();
            grid(d)->btnClose->click();
        };
        main()->btnLoad->click();
        QCOMPARE(prompts.modalWindows, QStringList{"frmDBGrid"});
        QCOMPARE(rows, 0);
        QCOMPARE(columns, 0);
        QVERIFY(prompts.messages.isEmpty());
        // No message box, but the status bar names the failure.
        QVERIFY2(status.startsWith(QStringLiteral("Запрос не выполнен: ")) && status.size() > 20,
                 qPrintable(status));
        // The connection goes on working.
        QCOMPARE(queryFieldNames("SELECT 1 AS one" + fromNothing()).join("").toLower(),
                 QStringLiteral("one"));
    }

    // What follows the end of a template (semicolons, comments) is dropped, on every engine;
    // quotes are respected.
    void templateTailIsDropped_data() { addBackendRows(); }
    void templateTailIsDropped() {
        QFETCH(QString, connection);
        SKIP_WITHOUT_SERVER(connection);
        AdminConnection admin(connection);
        QVERIFY(connectShared(connection));
        const QString made = tableName("tail");
        admin.drop(made);
        ExecAdoQuery("CREATE TABLE " + made + " (note VARCHAR(40)); -- made\r\n");
        ExecAdoQuery("INSERT INTO " + made +
                     " VALUES ('-- не комментарий; /*');;\r\n/* end */\r\n");
        setTemplate(tplSelectView, "SELECT note FROM " + made + "; -- one row\r\n");
        ScriptedPrompter prompts;
        QString shown;
        prompts.modalHandlers << [&](QDialog* d) {
            shown = grid(d)->dataSet()->data(grid(d)->dataSet()->index(0, 0)).toString();
            grid(d)->btnClose->click();
        };
        main()->btnLoad->click();
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messageTexts().join(" | ")));
        QCOMPARE(shown, QStringLiteral("-- не комментарий; /*"));
        admin.drop(made);
    }

    void emptyResultMarksNoSearchColumn_data() { addBackendRows(); }
    void emptyResultMarksNoSearchColumn() {
        QFETCH(QString, connection);
        SKIP_WITHOUT_SERVER(connection);
        AdminConnection admin(connection);
        QVERIFY(connectShared(connection));
        makeRegister(admin);
        main()->btnReset->click();
        form()->setFieldText("edPatientSurName", QStringLiteral("ОСТАНЕТСЯ"));
        form()->setFieldItemIndex("cbxListType", 2);
        ScriptedPrompter prompts;
        prompts.modalHandlers << [&](QDialog* d) {
            TfrmDBGrid* w = grid(d);
            QCOMPARE(w->dataSet()->rowCount(), 0);
            QVERIFY(w->dataSet()->columnCount() > 60);
            QCOMPARE(w->searchColumn(), -1);
            QCOMPARE(w->statusPanel(0)->text(), QString());
            for (int c = 0; c < w->dataSet()->columnCount(); ++c)
                QVERIFY(!w->dataSet()->headerData(c, Qt::Horizontal, Qt::BackgroundRole).isValid());
            // Columns titled "*" are hidden on an empty result as well.
            QVERIFY(w->Grid->isColumnHidden(
                w->dataSet()->record().indexOf(column(placeholderIndex("{История_Номер}")))));
            w->edFindButton->click();  // no search column: nothing happens
            w->btnLoad->click();
        };
        main()->btnLoad->click();
        QVERIFY(prompts.messages.isEmpty());
        // "Прочитать" on no row reads nothing and leaves the certificate as it was: only a row
        // the user picked replaces it.
        QCOMPARE(form()->fieldText("edPatientSurName"), QStringLiteral("ОСТАНЕТСЯ"));
        QCOMPARE(form()->fieldItemIndex("cbxListType"), 2);
        admin.exec("DROP TABLE " + table_);
    }

    void navigatorEditsOneTable_data() { addBackendRows(); }
    void navigatorEditsOneTable() {
        QFETCH(QString, connection);
        SKIP_WITHOUT_SERVER(connection);
        SKIP_WITHOUT_TABLE_COLUMNS();
        AdminConnection admin(connection);
        QVERIFY(connectShared(connection));
        const QString people = tableName("people");
        admin.drop(people);
        QCOMPARE(admin.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, surname "
                                           "VARCHAR(40), given VARCHAR(40))")
                                .arg(people)),
                 QString());
        QCOMPARE(admin.insertRows(people, {"1, 'ИВАНОВ', 'ИВАН'", "2, 'ПЕТРОВ', 'ПЁТР'"}),
                 QString());
        clearMatchingList();
        setTemplate(tplSelectView, "SELECT id, surname FROM " + people + " ORDER BY id");
        auto count = [&](const QString& where) {
            QSqlQuery q(admin.db());
            q.exec("SELECT COUNT(*) FROM " + people + " WHERE " + where);
            q.next();
            return q.value(0).toInt();
        };

        ScriptedPrompter prompts;
        prompts.modalHandlers << [&](QDialog* d) {
            TfrmDBGrid* w = grid(d);
            for (int b = 0; b < TfrmDBGrid::kNavButtonCount; ++b)
                QCOMPARE(w->navButton(TfrmDBGrid::NavButton(b))->toolTip(),
                         TfrmDBGrid::navigatorHints().at(b));
            QVERIFY(w->dataSet()->isEditable());
            QVERIFY(!w->editingOn());
            QCOMPARE(w->Grid->editTriggers(), QAbstractItemView::NoEditTriggers);
            QVERIFY(!w->navButton(TfrmDBGrid::nbPost)->isEnabled());

            // Edit: the grid opens for typing; the post writes the row.
            w->Grid->setCurrentIndex(w->dataSet()->index(1, 1));
            w->navButton(TfrmDBGrid::nbEdit)->click();
            QVERIFY(w->editingOn());
            QVERIFY(w->navButton(TfrmDBGrid::nbPost)->isEnabled());
            QVERIFY(w->dataSet()->setData(w->dataSet()->index(1, 1), QStringLiteral("ПЕТРОВА")));
            w->navButton(TfrmDBGrid::nbPost)->click();
            QVERIFY(!w->editingOn());
            QCOMPARE(count("surname = 'ПЕТРОВА' AND given = 'ПЁТР'"), 1);
            QCOMPARE(w->dataSet()->data(w->dataSet()->index(1, 1)).toString(),
                     QStringLiteral("ПЕТРОВА"));

            // Insert: a new row, editable until the current record moves.
            w->Grid->setCurrentIndex(w->dataSet()->index(0, 1));
            w->navButton(TfrmDBGrid::nbInsert)->click();
            QVERIFY(w->editingOn());
            QCOMPARE(w->dataSet()->rowCount(), 3);
            QCOMPARE(w->dataSet()->state(), RegisterModel::State::Insert);
            const int inserted = w->dataSet()->editRow();
            w->dataSet()->setData(w->dataSet()->index(inserted, 0), 3);
            w->dataSet()->setData(w->dataSet()->index(inserted, 1), QStringLiteral("СИДОРОВ"));
            // Moving to another row writes it and ends the editing.
            w->Grid->setCurrentIndex(w->dataSet()->index(inserted == 0 ? 1 : 0, 1));
            QVERIFY(!w->editingOn());
            QCOMPARE(w->Grid->editTriggers(), QAbstractItemView::NoEditTriggers);
            QCOMPARE(count("id = 3 AND surname = 'СИДОРОВ'"), 1);
            QCOMPARE(w->dataSet()->rowCount(), 3);

            // A refused row stays in insert state and the error is the database's.
            w->navButton(TfrmDBGrid::nbInsert)->click();
            const int again = w->dataSet()->editRow();
            w->dataSet()->setData(w->dataSet()->index(again, 0), 1);  // the key is taken
            w->navButton(TfrmDBGrid::nbPost)->click();
            QCOMPARE(prompts.messages.size(), 1);
            QCOMPARE(prompts.messages.at(0).icon, MsgIcon::Error);
            QCOMPARE(w->dataSet()->state(), RegisterModel::State::Insert);
            w->navButton(TfrmDBGrid::nbCancel)->click();
            QCOMPARE(w->dataSet()->state(), RegisterModel::State::Browse);
            QCOMPARE(w->dataSet()->rowCount(), 3);

            // Delete asks first; Cancel keeps the row, OK deletes it.
            w->Grid->setCurrentIndex(w->dataSet()->index(0, 1));
            prompts.messageAnswers << mbCancel;
            w->navButton(TfrmDBGrid::nbDelete)->click();
            QCOMPARE(prompts.messages.size(), 2);
            QCOMPARE(prompts.messages.at(1).text, QStringLiteral("Удалить запись?"));
            QCOMPARE(prompts.messages.at(1).defaultButton, mbCancel);
            QCOMPARE(count("id = 1"), 1);
            prompts.messageAnswers << mbOk;
            w->navButton(TfrmDBGrid::nbDelete)->click();
            QCOMPARE(count("id = 1"), 0);
            QCOMPARE(w->dataSet()->rowCount(), 2);
            // Ctrl+Delete in the grid asks the same.
            w->Grid->setFocus();
            prompts.messageAnswers << mbOk;
            QTest::keyClick(w->Grid, Qt::Key_Delete, Qt::ControlModifier);
            QCOMPARE(prompts.messages.size(), 4);
            QCOMPARE(w->dataSet()->rowCount(), 1);
            w->btnClose->click();
        };
        main()->btnLoad->click();
        QCOMPARE(prompts.modalWindows.size(), 1);

        // A join is read-only: the editing buttons say why they are off.
        const QString other = tableName("other");
        admin.drop(other);
        admin.exec("CREATE TABLE " + other + " (id INTEGER PRIMARY KEY, note VARCHAR(10))");
        setTemplate(tplSelectView,
                    QStringLiteral("SELECT p.surname, o.note FROM %1 p JOIN %2 o ON o.id = p.id")
                        .arg(people, other));
        prompts.modalHandlers << [&](QDialog* d) {
            TfrmDBGrid* w = grid(d);
            QVERIFY(!w->dataSet()->isEditable());
            for (auto b : {TfrmDBGrid::nbInsert, TfrmDBGrid::nbDelete, TfrmDBGrid::nbEdit,
                           TfrmDBGrid::nbPost, TfrmDBGrid::nbCancel}) {
                QVERIFY(!w->navButton(b)->isEnabled());
                QCOMPARE(w->navButton(b)->toolTip(),
                         TfrmDBGrid::navigatorHints().at(b) +
                             QStringLiteral(" (недоступно: столбцы запроса взяты не из одной "
                                            "таблицы)"));
            }
            QVERIFY(w->navButton(TfrmDBGrid::nbRefresh)->isEnabled());
            QVERIFY(!(w->dataSet()->flags(w->dataSet()->index(0, 0)) & Qt::ItemIsEditable));
            w->btnClose->click();
        };
        admin.exec("INSERT INTO " + other + " VALUES (3, 'x')");
        main()->btnLoad->click();
        // A table without a key is read-only too.
        const QString nokey = tableName("nokey");
        admin.drop(nokey);
        admin.exec("CREATE TABLE " + nokey + " (name VARCHAR(10))");
        setTemplate(tplSelectView, "SELECT name FROM " + nokey);
        prompts.modalHandlers << [&](QDialog* d) {
            QVERIFY(!grid(d)->dataSet()->isEditable());
            QVERIFY(grid(d)->dataSet()->readOnlyReason().contains("нет первичного ключа"));
            grid(d)->btnClose->click();
        };
        main()->btnLoad->click();
        QCOMPARE(prompts.modalWindows.size(), 3);
        admin.exec("DROP TABLE " + people);
        admin.exec("DROP TABLE " + other);
        admin.exec("DROP TABLE " + nokey);
    }

    // One day's certificates: every row shares the sort key of the list template. Scrolling,
    // jumps far down and back, searches near the start, the middle and the end: every row is
    // seen once, in the order of a plain full read, with blocks read again from the one
    // reading (the memory holds three blocks here).
    void tiesAreReadInOneOrder_data() { addBackendRows(); }
    void tiesAreReadInOneOrder() {
        QFETCH(QString, connection);
        SKIP_WITHOUT_SERVER(connection);
        AdminConnection admin(connection);
        QVERIFY(connectShared(connection));
        const QString table = makeTies(admin);
        const QString sql = "SELECT id, surname, issued FROM " + table + " ORDER BY issued";
        const QList<int> plain = plainRead(admin, sql);
        QCOMPARE(QSet<int>(plain.begin(), plain.end()).size(), kTies);
        clearMatchingList();
        // The clinic's habit: a closing semicolon and a comment.
        setTemplate(tplSelectView, sql + "; -- the whole day\r\n");
        ScriptedPrompter prompts;
        prompts.modalHandlers << [&](QDialog* d) {
            TfrmDBGrid* w = grid(d);
            RegisterModel* m = w->dataSet();
            m->setCacheLimit(3);
            auto id = [m](int row) { return m->data(m->index(row, 0), Qt::EditRole).toInt(); };
            auto current = [w] { return w->Grid->currentIndex().row(); };
            // One block at first, not the whole result; dates in the form's format.
            QCOMPARE(m->rowCount(), RegisterModel::kBlockRows);
            QVERIFY(!m->atEnd());
            QCOMPARE(m->data(m->index(0, 2)).toString(), QStringLiteral("01.03.2024"));
            // A PostgreSQL server, behind its ODBC driver too, is read through a cursor, not
            // made to send the whole result first.
            if (admin.isPostgres()) {
                QSqlQuery cursors(sharedConnection()->database());
                QVERIFY(
                    cursors.exec("SELECT count(*) FROM pg_cursors WHERE name LIKE "
                                 "'quendral_register_%'"));
                QVERIFY(cursors.next());
                QCOMPARE(cursors.value(0).toInt(), 1);
            }
            // While the reading is unfinished, the connection takes a write (MariaDB's
            // reading, row by row, has a connection of its own).
            m->setSettleDelay(60000);
            m->refresh();
            QVERIFY(!m->readingSettled());
            QSqlQuery write(sharedConnection()->database());
            QVERIFY2(write.exec("UPDATE " + table + " SET surname = surname WHERE id = 2"),
                     qPrintable(write.lastError().text()));
            m->setSettleDelay(RegisterModel::kSettleDelayMs);
            // Searches past the rows read so far read on as far as the row found: the row of
            // the plain read at that place, by the text the grid shows in a column of each
            // kind (a key of four digits names one row).
            auto fourDigitsFrom = [&](int r) {
                while (plain.at(r) < 1000) ++r;
                return r;
            };
            const int byNumber = fourDigitsFrom(1000);
            const int bySurname = fourDigitsFrom(2900);
            clickTitle(w->Grid, 0);
            w->edFind->setText(QString::number(plain.at(byNumber)));
            w->edFindButton->click();
            QCOMPARE(current(), byNumber);
            clickTitle(w->Grid, 1);
            w->edFind->setText(QStringLiteral("ФаМиЛиЯ%1").arg(plain.at(bySurname)));
            w->edFindButton->click();
            QCOMPARE(current(), bySurname);
            QCOMPARE(id(bySurname), plain.at(bySurname));
            clickTitle(w->Grid, 2);
            w->edFind->setText(QStringLiteral("01.03.2024"));
            w->edFindButton->click();
            QCOMPARE(current(), bySurname + 1);
            w->edFind->setText(QStringLiteral("2024-03"));
            w->edFindButton->click();
            QCOMPARE(current(), bySurname + 1);
            QCOMPARE(prompts.messageTexts(),
                     QStringList{QStringLiteral("Строка \"2024-03\" в столбце \"%1\" не найдена!")
                                     .arg(m->headerData(2, Qt::Horizontal).toString())});
            prompts.messages.clear();
            // While the user only looks, the reading lets go of the database: others write.
            QTRY_VERIFY(m->readingSettled());
            QCOMPARE(admin.exec("UPDATE " + table + " SET surname = surname WHERE id = 1"),
                     QString());
            while (m->rowCount() < 700 && m->canFetchMore()) m->fetchMore();
            for (int r = 0; r < 700; ++r) QCOMPARE(id(r), plain.at(r));
            w->navButton(TfrmDBGrid::nbLast)->click();
            QCOMPARE(m->rowCount(), kTies);
            QVERIFY(m->atEnd());
            QCOMPARE(current(), kTies - 1);
            QCOMPARE(id(kTies - 1), plain.last());
            w->navButton(TfrmDBGrid::nbFirst)->click();
            QCOMPARE(current(), 0);
            QCOMPARE(id(0), plain.first());

            // Each search goes on from the row after the current one, then from the first.
            clickTitle(w->Grid, 1);
            auto expected = [&](const QString& text) {
                for (int k = 1; k <= kTies; ++k) {
                    const int r = (current() + k) % kTies;
                    if (QStringLiteral("фамилия%1")
                            .arg(plain.at(r))
                            .startsWith(text, Qt::CaseInsensitive))
                        return r;
                }
                return -1;
            };
            w->Grid->setCurrentIndex(m->index(1500, 1));
            for (const QString& text :
                 {QStringLiteral("ФАМИЛИЯ%1").arg(plain.at(2996)),
                  QStringLiteral("Фамилия%1").arg(plain.at(3)),
                  QStringLiteral("фамилия%1").arg(plain.at(1499)), QStringLiteral("ФАМИЛИЯ1"),
                  QStringLiteral("ФАМИЛИЯ1"), QStringLiteral("фамилия513")}) {
                const int want = expected(text);
                w->edFind->setText(text);
                w->edFindButton->click();
                QCOMPARE(current(), want);
                QVERIFY(w->statusPanel(1)->text().startsWith(text, Qt::CaseInsensitive));
            }
            // Not found: the message, and nothing more held in memory than before.
            const int loaded = m->loadedRows();
            w->edFind->setText(QStringLiteral("НЕТ ТАКОЙ"));
            w->edFindButton->click();
            QCOMPARE(prompts.messages.size(), 1);
            QCOMPARE(m->loadedRows(), loaded);
            prompts.messages.clear();

            // The whole result once more, block after block.
            QList<int> ids;
            for (int r = 0; r < kTies; ++r) ids << id(r);
            QCOMPARE(ids, plain);
            QCOMPARE(m->reopenCount(), 0);
            w->btnClose->click();
        };
        main()->btnLoad->click();
        QCOMPARE(prompts.modalWindows.size(), 1);
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messageTexts().join(" | ")));
        // The reading ends with the window: the connection takes new work.
        QCOMPARE(queryFieldNames("SELECT 1 AS one" + fromNothing()).join("").toLower(),
                 QStringLiteral("one"));
    }

    // The command time-out of the connection stops a write that runs longer, with the
    // program's message, but never a reading of the register, however long the server takes.
    void readingOutlastsTheCommandTimeout_data() { addBackendRows(); }
    void readingOutlastsTheCommandTimeout() {
        QFETCH(QString, connection);
        SKIP_WITHOUT_SERVER(connection);
        const QString driver = parseConnectionString(connection).driver;
        if (driver != "QPSQL" && driver != "QMYSQL")
            QSKIP("the program sets no command time-out on this driver's connection");
        AdminConnection admin(connection);
        QVERIFY(connectShared(connection));
        const QString table = tableName("slow");
        admin.drop(table);
        QCOMPARE(admin.exec("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY)"), QString());
        // A second of the server's for each row: the reading outlasts the time-out. On MariaDB
        // the first row comes later than a read time-out of the connection would wait too.
        QList<int> expected;
        for (int id = 1; id <= SharedConnection::kCommandTimeoutSec + 1; ++id) expected << id;
        for (int id : expected) QCOMPARE(admin.insertRows(table, {QString::number(id)}), QString());
        const QString sleep = admin.isPostgres()
                                  ? QStringLiteral("pg_sleep(1)")
                                  : QStringLiteral("SLEEP(CASE WHEN id = 1 THEN %1 ELSE 1 END)")
                                        .arg(SharedConnection::kConnectTimeoutSec + 1);
        clearMatchingList();
        setTemplate(tplSelectView,
                    QStringLiteral("SELECT id, %1 AS slept FROM %2 ORDER BY id").arg(sleep, table));
        ScriptedPrompter prompts;
        QList<int> ids;
        prompts.modalHandlers << [&](QDialog* d) {
            RegisterModel* m = grid(d)->dataSet();
            m->fetchAll();
            QVERIFY2(m->atEnd(), qPrintable(grid(d)->statusPanel(1)->text()));
            for (int r = 0; r < m->rowCount(); ++r)
                ids << m->data(m->index(r, 0), Qt::EditRole).toInt();
            grid(d)->btnClose->click();
        };
        main()->btnLoad->click();
        QCOMPARE(prompts.modalWindows.size(), 1);
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messageTexts().join(" | ")));
        QCOMPARE(ids, expected);

        setTemplate(tplInsertQuendral,
                    "INSERT INTO " + table +
                        (admin.isPostgres() ? " (id) SELECT 0 FROM pg_sleep(60)"
                                            : " (id) SELECT 0 FROM DUAL WHERE SLEEP(60) = 0"));
        const QString error = raised([] { ExecTemplateWrite(tplInsertQuendral, shownCertificate()); });
        QVERIFY2(
            error.startsWith(QStringLiteral("Сервер базы данных не выполнил запрос шаблона «")),
            qPrintable(error));
        QVERIFY2(error.contains(admin.isPostgres() ? "statement timeout" : "max_statement_time"),
                 qPrintable(error));
        QCOMPARE(plainRead(admin, "SELECT id FROM " + table + " ORDER BY id"), expected);
        admin.drop(table);
    }

    // A row the database cannot give (an error while the rows are computed) is named once; the
    // grid then shows no row rather than rows of a broken reading.
    void unreadableRowIsNamed_data() {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("error");
        QTest::newRow("sqlite") << sqliteConnectionString()
                                << "CASE WHEN id = 2000 THEN abs(-9223372036854775808) END"
                                << "integer overflow";
        QTest::newRow("postgres") << postgresConnectionString() << "1 / (id - 2000)"
                                  << "division by zero";
    }
    void unreadableRowIsNamed() {
        QFETCH(QString, connection);
        QFETCH(QString, failing);
        QFETCH(QString, error);
        SKIP_WITHOUT_SERVER(connection);
        AdminConnection admin(connection);
        QVERIFY(connectShared(connection));
        setTemplate(
            tplSelectView,
            QStringLiteral("SELECT id, %1 AS v FROM %2 ORDER BY id").arg(failing, makeTies(admin)));
        ScriptedPrompter prompts;
        prompts.modalHandlers << [&](QDialog* d) {
            TfrmDBGrid* w = grid(d);
            QCOMPARE(w->dataSet()->rowCount(), RegisterModel::kBlockRows);
            w->navButton(TfrmDBGrid::nbLast)->click();
            QCOMPARE(prompts.messages.size(), 1);
            const QString text = prompts.messages.at(0).text;
            QVERIFY2(
                text.startsWith(QStringLiteral("Не удалось прочитать строки реестра с 257-й: ")),
                qPrintable(text));
            QVERIFY2(text.contains(error), qPrintable(text));
            QCOMPARE(prompts.messages.at(0).icon, MsgIcon::Error);
            QCOMPARE(w->dataSet()->rowCount(), 0);
            QCOMPARE(w->statusPanel(1)->text(), text);
            // Nothing more is read until the user refreshes: the last row gives nothing, and a
            // search finds nothing.
            w->navButton(TfrmDBGrid::nbLast)->click();
            QCOMPARE(prompts.messages.size(), 1);
            w->edFind->setText(QStringLiteral("1"));
            w->edFindButton->click();
            QCOMPARE(prompts.messages.size(), 2);
            QVERIFY(prompts.messages.at(1).text.endsWith(QStringLiteral(" не найдена!")));
            w->btnClose->click();
        };
        main()->btnLoad->click();
        QCOMPARE(prompts.modalWindows.size(), 1);
    }

    // The next block, read as the grid scrolls on, is read off the interface thread: the
    // window goes on with its events while the server computes it.
    void nextBlockIsReadOffTheInterfaceThread() {
        const QString connection = postgresConnectionString();
        if (connection.isEmpty()) QSKIP("QUENDRAL_TEST_PG is not set (scripts/test.sh starts one)");
        AdminConnection admin(connection);
        QVERIFY(connectShared(connection));
        const QString table = tableName("nextblock");
        admin.drop(table);
        QCOMPARE(admin.exec("CREATE TABLE " + table + " AS SELECT generate_series(1, 600) AS id"),
                 QString());
        // The first row of the second block takes the server a second.
        setTemplate(tplSelectView,
                    QStringLiteral("SELECT id, CASE WHEN id = %1 THEN (SELECT 1 FROM pg_sleep(1)) "
                                   "END AS slept FROM %2 ORDER BY id")
                        .arg(RegisterModel::kBlockRows + 1)
                        .arg(table));
        ScriptedPrompter prompts;
        bool eventsWhileReading = false;
        int rows = 0;
        prompts.modalHandlers << [&](QDialog* d) {
            RegisterModel* m = grid(d)->dataSet();
            m->setSettleDelay(600000);
            QTimer::singleShot(0, [&] { eventsWhileReading = databaseBusy(); });
            QVERIFY(m->canFetchMore());
            m->fetchMore();
            rows = m->rowCount();
            grid(d)->btnClose->click();
        };
        main()->btnLoad->click();
        QCOMPARE(prompts.modalWindows.size(), 1);
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messageTexts().join(" | ")));
        QVERIFY(eventsWhileReading);
        QCOMPARE(rows, 2 * RegisterModel::kBlockRows);
        admin.drop(table);
    }

    // The rows read again after a write from the grid are read off the interface thread, with
    // the progress window of an opening; the grid then shows the row as written.
    void rereadAfterAWriteIsOffTheInterfaceThread() {
        const QString connection = postgresConnectionString();
        if (connection.isEmpty()) QSKIP("QUENDRAL_TEST_PG is not set (scripts/test.sh starts one)");
        AdminConnection admin(connection);
        QVERIFY(connectShared(connection));
        const QString people = tableName("reread");
        admin.drop(people);
        QCOMPARE(
            admin.exec("CREATE TABLE " + people + " (id INTEGER PRIMARY KEY, surname VARCHAR(40))"),
            QString());
        QCOMPARE(admin.insertRows(people, {"1, 'ИВАНОВ'", "2, 'ПЕТРОВ'"}), QString());
        clearMatchingList();
        // Each reading of the statement takes the server a second.
        setTemplate(tplSelectView, "SELECT id, surname FROM " + people +
                                       " WHERE (SELECT true FROM pg_sleep(1)) ORDER BY id");
        ScriptedPrompter prompts;
        prompts.modalHandlers << [&](QDialog* d) {
            TfrmDBGrid* w = grid(d);
            RegisterModel* m = w->dataSet();
            QVERIFY(m->isEditable());
            const qsizetype opened = prompts.progressWindows.size();
            w->Grid->setCurrentIndex(m->index(1, 1));
            w->navButton(TfrmDBGrid::nbEdit)->click();
            QVERIFY(m->setData(m->index(1, 1), QStringLiteral("ПЕТРОВА")));
            w->navButton(TfrmDBGrid::nbPost)->click();
            QCOMPARE(prompts.progressWindows.mid(opened),
                     QStringList{QStringLiteral("База данных: Чтение реестра...")});
            QCOMPARE(m->data(m->index(1, 1)).toString(), QStringLiteral("ПЕТРОВА"));
            QCOMPARE(w->Grid->currentIndex().row(), 1);
            w->btnClose->click();
        };
        main()->btnLoad->click();
        QCOMPARE(prompts.modalWindows.size(), 1);
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messageTexts().join(" | ")));
        admin.drop(people);
    }

    // The session is ended by the server (idle_in_transaction_session_timeout, as
    // administrators set it): the window holds no transaction while the user only looks, and a
    // reading lost all the same is opened again at the same row without a message.
    void idleWindowHoldsNoTransaction() {
        const QString connection = postgresConnectionString();
        if (connection.isEmpty()) QSKIP("QUENDRAL_TEST_PG is not set (scripts/test.sh starts one)");
        AdminConnection admin(connection);
        QVERIFY(connectShared(connection));
        const QString sql =
            "SELECT id, surname, issued FROM " + makeTies(admin) + " ORDER BY issued";
        const QList<int> plain = plainRead(admin, sql);
        clearMatchingList();
        setTemplate(tplSelectView, sql);
        auto session = [&] {
            QSqlQuery q(sharedConnection()->database());
            q.exec("SET idle_in_transaction_session_timeout = 1500");
            q.exec("SELECT pg_backend_pid()");
            q.next();
            return q.value(0).toInt();
        };
        auto state = [&](int pid) {
            QSqlQuery q(admin.db());
            q.exec(QStringLiteral("SELECT state FROM pg_stat_activity WHERE pid = %1").arg(pid));
            return q.next() ? q.value(0).toString() : QStringLiteral("(ended)");
        };
        const int pid = session();
        ScriptedPrompter prompts;
        prompts.modalHandlers << [&](QDialog* d) {
            TfrmDBGrid* w = grid(d);
            RegisterModel* m = w->dataSet();
            auto id = [m](int row) { return m->data(m->index(row, 0), Qt::EditRole).toInt(); };
            m->fetchUntil(600);
            QCOMPARE(state(pid), QStringLiteral("idle in transaction"));
            // While the user looks the transaction ends; the cursor stays.
            QTRY_VERIFY(m->readingSettled());
            QCOMPARE(state(pid), QStringLiteral("idle"));
            QTest::qWait(2500);
            QCOMPARE(state(pid), QStringLiteral("idle"));
            QVERIFY(m->fetchUntil(kTies - 1));
            for (int r = 0; r < kTies; ++r) QCOMPARE(id(r), plain.at(r));
            QCOMPARE(m->reopenCount(), 0);

            // A reading that keeps its transaction (the user busy elsewhere, say) loses its
            // session to the server, and is opened again where the grid stands.
            w->navButton(TfrmDBGrid::nbRefresh)->click();
            m->setSettleDelay(60000);
            m->fetchUntil(1200);
            w->Grid->setCurrentIndex(m->index(1200, 1));
            QTRY_COMPARE_WITH_TIMEOUT(state(pid), QStringLiteral("(ended)"), 10000);
            m->fetchUntil(2500);
            QCOMPARE(m->reopenCount(), 1);
            QCOMPARE(w->Grid->currentIndex().row(), 1200);
            QVERIFY(m->rowCount() > 2500);
            QVERIFY(m->fetchUntil(kTies - 1));
            QList<int> ids;
            for (int r = 0; r < kTies; ++r) ids << id(r);
            QCOMPARE(ids, plain);
            w->btnClose->click();
        };
        main()->btnLoad->click();
        QCOMPARE(prompts.modalWindows.size(), 1);
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messageTexts().join(" | ")));
    }

    // Whatever the number of rows, the grid keeps row titles for a window of them only; keys,
    // the wheel, the scroll bar and a click reach every row as before, across the window's edges.
    void gridHoldsAWindowOfRows() {
        AdminConnection admin(sqliteConnectionString());
        QVERIFY(connectShared(sqliteConnectionString()));
        const QString table = makeTies(admin);
        clearMatchingList();
        setTemplate(tplSelectView, "SELECT id, surname FROM " + table + " ORDER BY id");
        ScriptedPrompter prompts;
        prompts.modalHandlers << [&](QDialog* d) {
            TfrmDBGrid* w = grid(d);
            auto* g = w->Grid;
            auto current = [g] { return g->currentIndex().row(); };
            // The row at a height of the grid, by its title.
            auto shownAt = [g](int y) {
                const QModelIndex at = g->indexAt(QPoint(2, y));
                return at.isValid() ? g->model()->headerData(at.row(), Qt::Vertical).toInt() - 1
                                    : -1;
            };
            const int height = g->rowHeight(0);
            const int page = g->viewport()->height() / height;
            auto inSight = [&](int row) {
                return shownAt(1) <= row && row <= shownAt(page * height - 1);
            };
            QVERIFY(page > 3);
            w->navButton(TfrmDBGrid::nbLast)->click();
            QCOMPARE(current(), kTies - 1);
            QVERIFY(inSight(kTies - 1));
            QVERIFY2(g->verticalHeader()->count() <= kTies / 4,
                     qPrintable(QString::number(g->verticalHeader()->count())));
            focusAsClicked(g);
            const int titlesWidth = g->verticalHeader()->width();
            pressKey(g, Qt::Key_Home, Qt::ControlModifier);
            QCOMPARE(current(), 0);
            QCOMPARE(shownAt(1), 0);
            // The row titles keep their width: the columns stay where they are.
            QCOMPARE(g->verticalHeader()->width(), titlesWidth);
            for (int expected = page; expected < 1000; expected += page) {
                pressKey(g, Qt::Key_PageDown);
                QCOMPARE(current(), expected);
                QVERIFY(inSight(expected));
            }
            const int down = current() + 1;
            pressKey(g, Qt::Key_Down);
            QCOMPARE(current(), down);
            for (int row = down - 1; row >= down - 500; --row) {
                pressKey(g, Qt::Key_Up);
                QCOMPARE(current(), row);
            }
            QVERIFY(inSight(current()));
            // PageUp: the row at the current cell's bottom less the grid's height.
            const int cellBottom = (current() - shownAt(1)) * height +
                                   g->visualRect(g->indexAt(QPoint(2, 1))).height() - 1;
            const int above = cellBottom - g->viewport()->height();
            const int up = shownAt(1) + int(std::floor(double(above) / height));
            pressKey(g, Qt::Key_PageUp);
            QCOMPARE(current(), up);
            QVERIFY(inSight(up));
            pressKey(g, Qt::Key_End, Qt::ControlModifier);
            QCOMPARE(current(), kTies - 1);
            QCOMPARE(shownAt(page * height - 1), kTies - 1);
            // Ctrl+End: the last column of the last row.
            QTRY_COMPARE(w->statusPanel(1)->text(), QStringLiteral("фамилия%1").arg(kTies));

            // The wheel: three rows a notch, from the first row past the window.
            pressKey(g, Qt::Key_Home, Qt::ControlModifier);
            for (int notch = 1; notch <= 200; ++notch) {
                QWheelEvent wheel(QPointF(5, 5), g->viewport()->mapToGlobal(QPointF(5, 5)),
                                  QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                QApplication::sendEvent(g->viewport(), &wheel);
                QCOMPARE(shownAt(1), 3 * notch);
            }
            QCOMPARE(current(), 0);
            // The scroll bar, dragged, then a click on the third row in sight.
            QScrollBar* bar = nullptr;
            for (QScrollBar* b : d->findChildren<QScrollBar*>())
                if (b->orientation() == Qt::Vertical && b->isVisible()) bar = b;
            QVERIFY(bar);
            QCOMPARE(bar->value(), 600);
            bar->setValue(2500);
            QCOMPARE(shownAt(1), 2500);
            QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(5, 2 * height + height / 2));
            QCOMPARE(current(), 2502);
            // The block of the row, in sight only now, is read after the click.
            QTRY_COMPARE(w->statusPanel(1)->text(), QStringLiteral("2503"));
            pressKey(g, Qt::Key_Down);
            QCOMPARE(current(), 2503);
            QCOMPARE(shownAt(1), 2500);

            // A block no longer in memory is not read by the paint: its cells show empty until
            // the block, read after it, is said changed.
            RegisterModel* m = w->dataSet();
            m->setCacheLimit(1);
            QCOMPARE(m->data(m->index(1800, 0), Qt::EditRole).toInt(), 1801);
            QCOMPARE(m->loadedRows(), RegisterModel::kBlockRows);
            bar->setValue(1030);
            QCOMPARE(shownAt(1), 1030);
            const QModelIndex shown = g->indexAt(QPoint(2, 1));
            QSignalSpy changed(g->model(), &QAbstractItemModel::dataChanged);
            QCOMPARE(shown.data().toString(), QString());
            QCOMPARE(m->loadedRows(), RegisterModel::kBlockRows);
            QCOMPARE(m->data(m->index(1800, 0), Qt::EditRole).toInt(), 1801);
            QTRY_COMPARE(shown.data().toString(), QStringLiteral("1031"));
            QVERIFY(!changed.isEmpty());
            // Nor by the status bar after a key onto such a row: it shows the row's value when
            // the block, read after the key, is said changed. (Press and release handed over
            // together, as the window system does for a quick key.)
            focusAsClicked(g);
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                qt_handleKeyEvent(keyWindow(g), type, Qt::Key_End, Qt::ControlModifier);
            QCOMPARE(current(), kTies - 1);
            QCOMPARE(w->statusPanel(1)->text(), QString());
            QTRY_COMPARE(w->statusPanel(1)->text(), QStringLiteral("фамилия%1").arg(kTies));
            w->btnClose->click();
        };
        main()->btnLoad->click();
        QCOMPARE(prompts.modalWindows.size(), 1);
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messageTexts().join(" | ")));
    }

    void windowKeepsItsPlace() {
        QVERIFY(connectShared(sqliteConnectionString()));
        setTemplate(tplSelectView, "SELECT 1 AS one" + fromNothing());
        RegistryIni().eraseSection("DBGrid");
        ScriptedPrompter prompts;
        QSize first;
        prompts.modalHandlers << [&](QDialog* d) {
            first = d->size();
            d->resize(900, 500);
            d->move(40, 30);
            grid(d)->btnClose->click();
        };
        main()->btnLoad->click();
        QCOMPARE(first, QSize(870, 640));
        RegistryIni reg;
        QCOMPARE(reg.readInteger("DBGrid", "Width", 0), 900);
        QCOMPARE(reg.readInteger("DBGrid", "Height", 0), 500);
        QSize second;
        prompts.modalHandlers << [&](QDialog* d) {
            second = d->size();
            grid(d)->btnClose->click();
        };
        main()->btnLoad->click();
        QCOMPARE(second, QSize(900, 500));

        // A place remembered from a larger screen comes back onto this one, whole.
        reg.writeInteger("DBGrid", "Width", 3000);
        reg.writeInteger("DBGrid", "Height", 2000);
        reg.writeInteger("DBGrid", "Left", 2500);
        reg.writeInteger("DBGrid", "Top", -300);
        QRect shown;
        prompts.modalHandlers << [&](QDialog* d) {
            shown = d->frameGeometry();
            grid(d)->btnClose->click();
        };
        main()->btnLoad->click();
        QVERIFY2(main()->screen()->availableGeometry().contains(shown),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(shown.x())
                                .arg(shown.y())
                                .arg(shown.width())
                                .arg(shown.height())));
    }
};

QUENDRAL_TEST_MAIN(TestRegister)
#include "tst_register.moc"
