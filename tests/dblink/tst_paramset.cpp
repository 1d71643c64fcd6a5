/*
 * Drives the database settings window (TfrmParamSet) through Qt Test slots. It checks how stored
 * configuration becomes a live connection, how the match list and query templates are edited,
 * saved or discarded, and how the connection-string builder, the insertion menu and the query
 * check behave. Every test reaches the one shared window through appWindows() and writes settings
 * with writeConfig. A ScriptedPrompter records each message box, modal dialog and file or folder
 * chooser, and supplies queued answers to them. init() clears the store and closes the shared
 * connection before each slot, while the window object lives from initTestCase to cleanupTestCase.
 * Calls expected to fail are wrapped in runGuarded, which returns false for them and true when the
 * call completes.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "AppInfo.h"
#include "CheckQuery.h"
#include "Commands.h"
#include "Connection.h"
#include "ConnectionDialog.h"
#include "Data.h"
#include "DbTestSupport.h"
#include "Errors.h"
#include "MainForm.h"
#include "MatchingList.h"
#include "ParamSet.h"
#include "PlaceholderMenu.h"
#include "Placeholders.h"
#include "PrintSettings.h"
#include "ProgramWindows.h"
#include "QueryTemplates.h"
#include "Registry.h"
#include "ScriptedPrompter.h"
#include "StartUp.h"
#include "TestMain.h"
#include "Typing.h"

namespace {

// Status label text after a failed connection attempt, compared against both the ADO and the BDE
// labels.
const QString kFailed = QStringLiteral("Подключение к БД не выполнено!");
// Status label text after a successful connection; the label is also green then.
const QString kSucceeded = QStringLiteral("Подключение к БД выполнено успешно");
// Message expected when an operation needs the database while nothing is connected, as with
// ExecAdoQuery or FillFieldList on a closed link.
const QString kNotConnected = QStringLiteral("Не подключена база данных! Проверьте настройки");

// The colour is read from the label's style sheet text, so this matches only while the window
// writes exactly the fragment "color: red".
bool isRed(const QLabel* label) {
    return label->styleSheet().contains(QLatin1String("color: red"));
}
// Counterpart of isRed for the success colour, with the same exact-fragment rule.
bool isGreen(const QLabel* label) {
    return label->styleSheet().contains(QLatin1String("color: green"));
}

// Writes one value under DB\Config in the settings store, which is the section ReadConfig reads
// its connection options from.
void writeConfig(const char* name, const QString& value) {
    RegistryIni().writeString("DB\\Config", QLatin1String(name), value);
}
// Boolean overload, used for the mode switches such as TryToConnectADO; savingTrimsAndReconnects
// shows such switches read back as the integers 1 and 0.
void writeConfig(const char* name, bool value) {
    RegistryIni().writeBool("DB\\Config", QLatin1String(name), value);
}

}  // namespace

// Each private slot is one test case, and a slot ending in _data feeds rows to the slot of the
// same name. The window and the shared connection outlive single slots, so state one slot leaves
// in the window can reach the next; slots that depend on it reset it first with setMatchRows,
// ResetFields or clearMatchingList.
class TestParamSet : public QObject {
    Q_OBJECT

    TfrmParamSet* w() const { return appWindows().paramSet; }
    // The main window, used by the query check and by the incomplete-configuration slot to press
    // its Save and Load buttons.
    TfrmMain* main() const { return appWindows().main; }
    // Message texts collected while the windows were created in initTestCase, before any settings
    // existed; firstRunConnectsNothing expects this list to be empty.
    QStringList startMessages;

    // Shows the window modally; the handler runs while it is open. Returns the dialog result.
    int showWindow(ScriptedPrompter& prompts, std::function<void(TfrmParamSet*)> handler) {
        // The handler is queued for the next modal dialog the prompter opens, so it runs inside
        // that dialog's event loop while its widgets are live.
        prompts.modalHandlers.append([handler](QDialog* d) {
            // The cast holds because the dialog opened below is w() itself.
            handler(static_cast<TfrmParamSet*>(d));
            // Closed as by the window system, past the question about unsaved changes.
            if (d->isVisible()) d->QDialog::reject();
        });
        // Returns the dialog's result code: QDialog::Accepted when Save closed the window,
        // QDialog::Rejected when the handler left it open and the forced reject ran.
        return prompts.execModal(w());
    }

    // Rows in display order, which is sorted by placeholder (see addUpdateAndDuplicates) and is
    // not the order in which rows were added.
    QTreeWidgetItem* row(int i) const { return w()->lvParams->topLevelItem(i); }
    // Finds a row by its exact column-0 caption. Case counts, the first of equal captions wins,
    // and nullptr comes back when there is none.
    QTreeWidgetItem* rowOf(const QString& caption) const {
        const QList<QTreeWidgetItem*> found = w()->lvParams->findItems(caption, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }

    // Fills the six editors of the match tab without pressing a button. Callers then click Add or
    // Update, so the window's own trimming and quoting are what get tested. Field and title
    // default to empty.
    void typeRow(const QString& param, const QString& value1, const QString& value2,
                 const QString& quote, const QString& field = QString(),
                 const QString& title = QString()) {
        w()->cbxParamName->setEditText(param);
        w()->cbxParamValue->setEditText(value1);
        w()->edNewValue->setText(value2);
        // The quote typed here wraps value2 in the list: quote " ' " with value " НЕТ " ends up
        // shown as 'НЕТ', both parts trimmed.
        w()->cbxPrefixSuffix->setEditText(quote);
        w()->cbxFieldName->setEditText(field);
        w()->edFieldTitle->setText(title);
    }

private slots:
    // The store is cleared before the windows exist, so start-up sees no configuration. The
    // prompter is local, so only messages raised while the windows were being created are kept.
    void initTestCase() {
        clearSettingsStore();
        ScriptedPrompter prompts;
        createApplicationWindows();
        startMessages = prompts.messageTexts();
    }
    // Tears down in the reverse order of creation: first the windows, then the shared connection
    // that init creates.
    void cleanupTestCase() {
        destroyApplicationWindows();
        destroySharedConnection();
    }
    // Runs before each slot: no stored settings and a closed link, so a connection opened by one
    // slot cannot satisfy the checks of the next.
    void init() {
        clearSettingsStore();
        createSharedConnection().close();
    }

    // --- Connection sequence

    void firstRunConnectsNothing() {
        // With an empty store no message appeared at start, none of the three mode buttons is
        // checked, and both driver groups stay disabled.
        QVERIFY(startMessages.isEmpty());
        QVERIFY(!w()->rbTryToConnectADO->isChecked());
        QVERIFY(!w()->rbTryToConnectBDE->isChecked());
        QVERIFY(!w()->rbDoNotConnect->isChecked());
        QVERIFY(!w()->gbADO->isEnabled() && !w()->gbBDE->isEnabled());
        QVERIFY(!w()->edConnectionString->isEnabled() && !w()->edSQLDBDir->isEnabled());
        QCOMPARE(w()->lbADOConnection->text(), QStringLiteral("Не выполнено!"));
        QCOMPARE(w()->lbBDEConnection->text(), QStringLiteral("Не выполнено!"));
        QVERIFY(isRed(w()->lbADOConnection) && isRed(w()->lbBDEConnection));
        // The shared connection object exists even when nothing connects; only its state is
        // closed.
        QVERIFY(sharedConnection() && !sharedConnection()->isConnected());
        QVERIFY(!frmData()->Database.connected);
        // The window keeps its designed size and opens on the third tab, the match list, with the
        // first template selected in the tree.
        QCOMPARE(w()->size(), QSize(664, 476));
        QCOMPARE(w()->PageControl->currentIndex(), 2);
        QCOMPARE(w()->PageControl->tabText(2), QStringLiteral("Соответствия..."));
        QCOMPARE(w()->treeQuery->currentItem(), w()->treeQuery->topLevelItem(0));
        QCOMPARE(w()->QueryPageControl->currentIndex(), 0);
        // The config-file path is shown only for save type 1; see savingTrimsAndReconnects and
        // choosingFolderAndConfigFile.
        QVERIFY(w()->edConfigFile->isHidden());
    }

    void adoWithBlankString() {
        // A string of spaces counts as no string at all. ReadConfig reports it and leaves only the
        // ADO group enabled.
        writeConfig("TryToConnectADO", true);
        writeConfig("ConnectionString", QStringLiteral("   "));
        ScriptedPrompter prompts;
        // ReadConfig signals the failure to its caller as well as through the message box, so
        // runGuarded returns false.
        QVERIFY(!runGuarded([this] { w()->ReadConfig(); }));
        QCOMPARE(prompts.messageTexts(),
                 QStringList{QStringLiteral("Не задана строка соединения с сервером!")});
        // Validation messages carry the application title alone; duplicate errors add a suffix to
        // it (see addUpdateAndDuplicates).
        QCOMPARE(prompts.messages.at(0).caption, applicationTitle());
        QCOMPARE(w()->lbADOConnection->text(), kFailed);
        QVERIFY(isRed(w()->lbADOConnection));
        QVERIFY(w()->gbADO->isEnabled() && !w()->gbBDE->isEnabled());
        QVERIFY(!sharedConnection()->isConnected());
    }

    void bdeWithBlankOrMissingFolder() {
        // Two failures in turn: first no LocalSQLPath at all, then a path that does not exist,
        // whose message names the path.
        writeConfig("TryToConnectBDE", true);
        writeConfig("LocalDriver", QStringLiteral("Paradox"));
        ScriptedPrompter prompts;
        QVERIFY(!runGuarded([this] { w()->ReadConfig(); }));
        QCOMPARE(prompts.messageTexts(),
                 QStringList{QStringLiteral("Не задан каталог для локальных баз данных!")});
        QCOMPARE(w()->lbBDEConnection->text(), kFailed);
        QVERIFY(isRed(w()->lbBDEConnection));
        QVERIFY(w()->gbBDE->isEnabled() && !w()->gbADO->isEnabled());

        // The folder is never created, so the existence check fails.
        const QString missing = testTempDir() + "/missing";
        writeConfig("LocalSQLPath", missing);
        QVERIFY(!runGuarded([this] { w()->ReadConfig(); }));
        QCOMPARE(prompts.messageTexts().last(),
                 QStringLiteral("Каталог локальных баз данных не найден: %1").arg(missing));
    }

    void bdeOpensTheLocalFolder() {
        // mkpath creates the folder so the BDE branch can succeed. The folder becomes the path of
        // the Quendral_Files alias with the stored driver, and the session's net file folder is
        // the program folder.
        const QString folder = testTempDir() + "/local";
        QDir().mkpath(folder);
        writeConfig("TryToConnectBDE", true);
        writeConfig("LocalSQLPath", folder);
        writeConfig("LocalDriver", QStringLiteral("DBASE"));
        ScriptedPrompter prompts;
        QVERIFY(runGuarded([this] { w()->ReadConfig(); }));
        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(w()->lbBDEConnection->text(), kSucceeded);
        QVERIFY(isGreen(w()->lbBDEConnection));
        QVERIFY(frmData()->Database.connected);
        QCOMPARE(frmData()->Session1.alias("Quendral_Files").path, folder);
        QCOMPARE(frmData()->Session1.alias("Quendral_Files").driver, QStringLiteral("DBASE"));
        QCOMPARE(frmData()->Session1.netFileDir, programFolder());
        // The stored driver name is also put back into the driver combo.
        QCOMPARE(w()->cbxDriver->currentText(), QStringLiteral("DBASE"));
    }

    void adoOpensTheStringsDatabase() {
        // No file is prepared, since the SQLite driver creates the database file when it opens.
        const QString file = testTempDir() + "/sequence.sqlite";
        writeConfig("TryToConnectADO", true);
        writeConfig("ConnectionString", "Driver=QSQLITE;Database=" + file);
        ScriptedPrompter prompts;
        QVERIFY(runGuarded([this] { w()->ReadConfig(); }));
        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(w()->lbADOConnection->text(), kSucceeded);
        QVERIFY(isGreen(w()->lbADOConnection));
        QVERIFY(sharedConnection()->isConnected());
        QCOMPARE(sharedConnection()->currentDatabase(), file);

        // A default database given: the connection selects it.
        const QString other = testTempDir() + "/other.sqlite";
        // DefaultDatabase overrides the database named in the string: other.sqlite replaces
        // sequence.sqlite.
        writeConfig("DefaultDatabase", other);
        QVERIFY(runGuarded([this] { w()->ReadConfig(); }));
        QCOMPARE(sharedConnection()->currentDatabase(), other);
        // "Подключить" selects what the field says now.
        w()->edDefaultDatabase->setText(" ");
        // The button reconnects from the window's fields, not from the store, which still holds
        // other.sqlite.
        w()->btnTurnOnServer->click();
        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(sharedConnection()->currentDatabase(), file);
    }

    // The window's controls wait until it is first shown or read: either way they show the link
    // as the program started it, the stored string connected.
    void startedLinkShownWhenFirstOpenedOrRead_data() {
        // Two rows: open the window before reading its state, or read the state without ever
        // showing it.
        QTest::addColumn<bool>("readFirst");
        QTest::newRow("shown first") << false;
        QTest::newRow("read first") << true;
    }
    void startedLinkShownWhenFirstOpenedOrRead() {
        QFETCH(bool, readFirst);
        const QString connection = "Driver=QSQLITE;Database=" + testTempDir() + "/started.sqlite";
        writeConfig("TryToConnectADO", true);
        writeConfig("ConnectionString", connection);
        ScriptedPrompter prompts;
        // The windows are recreated after the settings are written, so start-up connects with
        // them, and the settings window has not built its controls yet.
        createApplicationWindows();
        QVERIFY(!w()->controlsBuilt());
        QStringList shown;
        // Captures the string, the ADO label and the ADO button as "1" or "0", so both rows
        // compare one three-item list.
        const auto read = [&shown](TfrmParamSet* d) {
            shown = QStringList{d->connectionText(), d->lbADOConnection->text(),
                                QString::number(d->rbTryToConnectADO->isChecked())};
        };
        // Reading connectionText() straight away must build the controls and fill them from the
        // started link too.
        if (readFirst)
            read(w());
        else
            showWindow(prompts, read);
        QCOMPARE(shown, (QStringList{connection, kSucceeded, "1"}));
        QVERIFY(isGreen(w()->lbADOConnection));
        QVERIFY(prompts.messages.isEmpty());
    }

    void refusedConnections_data() {
        QTest::addColumn<QString>("connection");
        // Nothing listens on the port just after the test server's one... or on port 1.
        QTest::newRow("unreachable")
            << QStringLiteral("Driver=QPSQL;Host=127.0.0.1;Port=1;Database=x;User=u;Password=p");
        // When no server string is available, this row carries an empty string, which the test
        // slot passes to SKIP_WITHOUT_SERVER.
        QString wrong = postgresConnectionString();
        if (!wrong.isEmpty()) {
            // A round trip through the parsed form changes only the password and rebuilds the rest
            // of the string, quoting included.
            ConnectionParams p = parseConnectionString(wrong);
            p.password += QStringLiteral("-wrong");
            wrong = buildConnectionString(p);
        }
        QTest::newRow("wrong password") << wrong;
    }
    void refusedConnections() {
        QFETCH(QString, connection);
        SKIP_WITHOUT_SERVER(connection);
        writeConfig("TryToConnectADO", true);
        writeConfig("ConnectionString", connection);
        ScriptedPrompter prompts;
        // A refused connection gives exactly one error box, titled with the application title, and
        // a non-empty text.
        QVERIFY(!runGuarded([this] { w()->ReadConfig(); }));
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(prompts.messages.at(0).caption, applicationTitle());
        QCOMPARE(prompts.messages.at(0).icon, MsgIcon::Error);
        QVERIFY(!prompts.messages.at(0).text.isEmpty());
        QCOMPARE(w()->lbADOConnection->text(), kFailed);
        QVERIFY(!sharedConnection()->isConnected());
        // The program goes on: the next operation says there is no connection.
        QVERIFY(!runGuarded([] { ExecAdoQuery("SELECT 1"); }));
        QCOMPARE(prompts.messages.last().text, kNotConnected);
    }

    // Values typed with surrounding spaces are stored trimmed, and a blank default database is
    // stored empty. Save connects with the new string before the window closes as accepted.
    void savingTrimsAndReconnects() {
        const QString file = testTempDir() + "/saved.sqlite";
        ScriptedPrompter prompts;
        const int result = showWindow(prompts, [file](TfrmParamSet* d) {
            d->rbTryToConnectADO->click();
            QVERIFY(d->gbADO->isEnabled());
            d->edConnectionString->setText("  Driver=QSQLITE;Database=" + file + "  ");
            d->edDefaultDatabase->setText("   ");
            d->cbNetFile->setChecked(true);
            d->cbSpecDateTimeFormat->setChecked(true);
            // Save type 1 is the one that reveals the config-file field, checked after the window
            // closes.
            d->cbxSaveConfigType->setCurrentIndex(1);
            d->btnSave->click();
        });
        QCOMPARE(result, int(QDialog::Accepted));
        // Opening with nothing connected is an incomplete configuration, not an error.
        QCOMPARE(prompts.messageTexts(), QStringList());
        RegistryIni reg;
        QCOMPARE(reg.readString("DB\\Config", "ConnectionString", "x"),
                 "Driver=QSQLITE;Database=" + file);
        QCOMPARE(reg.readString("DB\\Config", "DefaultDatabase", "x"), QString());
        // The default 9 lies outside 0 and 1, so a missing key cannot pass for a stored switch.
        QCOMPARE(reg.readInteger("DB\\Config", "TryToConnectADO", 9), 1);
        QCOMPARE(reg.readInteger("DB\\Config", "DoNotConnect", 9), 0);
        QCOMPARE(reg.readInteger("DB\\Config", "NetFileDir", 9), 1);
        QCOMPARE(reg.readInteger("DB\\Config", "SaveConfigType", 9), 1);
        QVERIFY(sharedConnection()->isConnected());
        QCOMPARE(sharedConnection()->currentDatabase(), file);
        QVERIFY(!w()->edConfigFile->isHidden());
    }

    // A blank string fails validation on Save. The window stays open, and the prompter's forced
    // reject closes it, so the result is Rejected.
    void failedSaveStaysOpen() {
        ScriptedPrompter prompts;
        bool stillOpen = false;
        const int result = showWindow(prompts, [&stillOpen](TfrmParamSet* d) {
            d->rbTryToConnectADO->click();
            d->edConnectionString->setText(" ");
            d->btnSave->click();
            stillOpen = d->isVisible();
        });
        QVERIFY(stillOpen);
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(prompts.messageTexts().last(),
                 QStringLiteral("Не задана строка соединения с сервером!"));
        // The store was empty when the slot began, so the switch found here was written by Save
        // before the validation failed.
        QCOMPARE(RegistryIni().readInteger("DB\\Config", "TryToConnectADO", 9), 1);
    }

    // --- Tab "Соответствия..."

    void addUpdateAndDuplicates() {
        ScriptedPrompter prompts;
        // Starts from an empty list, so the three rows below are the only ones.
        w()->setMatchRows({});
        // Add trims the editors: " Первичный " is stored as Первичный, " LT " as LT and " 1 " as
        // 1.
        typeRow("{ЛН_Вид}", " Первичный ", " 1 ", "", " LT ", " Вид ");
        w()->btnAddParam->click();
        typeRow("{Пациент_Фамилия}", "", " НЕТ ", " ' ", "FAM", "");
        w()->btnAddParam->click();
        // The same placeholder with a different value1 is not a duplicate, so this row is added.
        typeRow("{ЛН_Вид}", "Дубликат", "2", "", "LT", "Вид");
        w()->btnAddParam->click();
        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(w()->lvParams->topLevelItemCount(), 3);
        // Sorted by the placeholder; equal placeholders keep the order they came in.
        QCOMPARE(row(0)->text(3), QStringLiteral("Первичный"));
        QCOMPARE(row(1)->text(3), QStringLiteral("Дубликат"));
        QCOMPARE(row(2)->text(0), QStringLiteral("{Пациент_Фамилия}"));
        QCOMPARE(row(0)->text(1), QStringLiteral("LT"));
        QCOMPARE(row(0)->text(2), QStringLiteral("Вид"));
        QCOMPARE(row(0)->text(4), QStringLiteral("1"));
        // Quote ' wraps value2: " НЕТ " becomes 'НЕТ'.
        QCOMPARE(row(2)->text(4), QStringLiteral("'НЕТ'"));
        QCOMPARE(row(2)->text(5), QStringLiteral("'"));
        QVERIFY(w()->lvParams->isColumnHidden(5));

        // The duplicate test ignores case and spaces on both the placeholder and value1, so
        // {лн_вид} with ПЕРВИЧНЫЙ matches {ЛН_Вид} with Первичный even though value2 differs.
        typeRow(" {лн_вид} ", "  ПЕРВИЧНЫЙ ", "3", "", "", "");
        w()->btnAddParam->click();
        QCOMPARE(w()->lvParams->topLevelItemCount(), 3);
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(prompts.messages.at(0).text,
                 QStringLiteral("Такой параметр уже существует в списке!"));
        // Duplicate errors add " - Ошибка" to the application title and use the error icon.
        QCOMPARE(prompts.messages.at(0).caption, applicationTitle() + " - Ошибка");
        QCOMPARE(prompts.messages.at(0).icon, MsgIcon::Error);

        // Update: no duplicate test, the caption trimmed.
        w()->lvParams->setCurrentItem(row(2));
        typeRow("  {ЛН_Вид}  ", "Первичный", "9", "\"", "", "");
        w()->btnUpdateParam->click();
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(w()->lvParams->topLevelItemCount(), 3);
        QList<MatchRow> rows = w()->matchRows();
        QCOMPARE(rows.at(2).caption, QStringLiteral("{ЛН_Вид}"));
        QCOMPARE(rows.at(2).value2Shown, QStringLiteral("\"9\""));
        // With nothing selected Update does nothing.
        w()->lvParams->setCurrentItem(nullptr);
        w()->lvParams->clearSelection();
        typeRow("{Дата1}", "", "", "", "", "");
        w()->btnUpdateParam->click();
        QCOMPARE(w()->matchRows(), rows);
    }

    void selectingARowFillsTheEditors() {
        main()->ResetFields();
        // Arguments are caption, field, title, value1, value2 and quote. The rows cover a list
        // placeholder with a chosen value, a NULL value, a quoted string, and a caption that is
        // not a known placeholder.
        w()->setMatchRows({makeMatchRow("{Пациент_Пол}", "SEX", "Пол", "Женский", "2", ""),
                           makeMatchRow("{Пациент_Отчество}", "", "", "", "NULL", ""),
                           makeMatchRow("{Пациент_Фамилия}", "FAM", "", "", "O'", "'"),
                           MatchRow{"{Свой}", "", "", "", "x", "x"}});
        w()->lvParams->setCurrentItem(rowOf("{Пациент_Пол}"));
        QCOMPARE(w()->cbxParamName->currentText(), QStringLiteral("{Пациент_Пол}"));
        // The value combo lists the choices of that placeholder, and the stored value1 becomes the
        // current choice.
        QCOMPARE(w()->cbxParamValue->count(), 3);
        QCOMPARE(w()->cbxParamValue->itemText(2), QStringLiteral("Женский"));
        QCOMPARE(w()->cbxParamValue->currentText(), QStringLiteral("Женский"));
        QCOMPARE(w()->edNewValue->text(), QStringLiteral("2"));
        QCOMPARE(w()->cbxFieldName->currentText(), QStringLiteral("SEX"));
        QCOMPARE(w()->edFieldTitle->text(), QStringLiteral("Пол"));
        // lbDescr names the kind of value2: a number for a list code, NULL for NULL, and a string
        // when a quote is set.
        QCOMPARE(w()->lbDescr->text(), QStringLiteral("(Число)"));
        QVERIFY(w()->cbxParamValue->view()->minimumWidth() >= dropDownWidth(w()->cbxParamValue));

        w()->lvParams->setCurrentItem(rowOf("{Пациент_Отчество}"));
        QCOMPARE(w()->lbDescr->text(), QStringLiteral("(NULL)"));
        QCOMPARE(w()->cbxParamValue->count(), 0);  // not a list field
        w()->lvParams->setCurrentItem(rowOf("{Пациент_Фамилия}"));
        QCOMPARE(w()->lbDescr->text(), QStringLiteral("(Строка)"));
        // The shown value O' with quote ' is loaded into the editor as O, with the quote taken
        // off.
        QCOMPARE(w()->edNewValue->text(), QStringLiteral("O"));
        QCOMPARE(w()->cbxPrefixSuffix->currentText(), QStringLiteral("'"));
        w()->lvParams->setCurrentItem(rowOf("{Свой}"));
        // An unknown caption is put in as edit text with no index selected, and its value2 is not
        // loaded.
        QCOMPARE(w()->cbxParamName->currentText(), QStringLiteral("{Свой}"));
        QCOMPARE(w()->cbxParamName->currentIndex(), -1);
        QCOMPARE(w()->edNewValue->text(), QString());

        // Choosing a placeholder loads the items of its list.
        w()->cbxParamName->setCurrentIndex(w()->cbxParamName->findText("{Нетруд_Причина}"));
        w()->LoadChoices(w()->cbxParamName->currentText());
        QCOMPARE(w()->cbxParamValue->count(), 16);
        QCOMPARE(w()->cbxParamValue->itemText(1), QStringLiteral("01. Заболевание"));
        w()->LoadChoices("{нетруд_причина}");
        QCOMPARE(w()->cbxParamValue->count(), 0);
    }

    // A column click copies the current row's cell into the row below and moves the current row
    // down, so repeated clicks fill a column downward.
    void columnClickFillsDown() {
        w()->setMatchRows({makeMatchRow("{Дата1}", "D1", "Дата", "", "", "'"),
                           makeMatchRow("{Дата2}", "", "", "", "", ""),
                           makeMatchRow("{Иное_Дата}", "", "", "", "", "")});
        w()->lvParams->setCurrentItem(row(0));
        // Field D1 of {Дата1} is copied to {Дата2}.
        w()->lvParamsColumnClick(1);
        QCOMPARE(row(1)->text(1), QStringLiteral("D1"));
        QCOMPARE(w()->lvParams->currentItem(), row(1));
        // This copies from row 1, which has no title, so row 2 gets an empty title.
        w()->lvParamsColumnClick(2);
        QCOMPARE(row(2)->text(2), QString());  // row 1 had no title
        QCOMPARE(w()->lvParams->currentItem(), row(2));
        // On the last row there is no row below, so nothing is copied and the current row stays.
        w()->lvParamsColumnClick(1);  // the last row: nothing
        QCOMPARE(w()->lvParams->currentItem(), row(2));
        w()->lvParams->setCurrentItem(row(0));
        // Column 0 holds the placeholder and is never copied.
        w()->lvParamsColumnClick(0);  // "Параметр": nothing
        QCOMPARE(row(1)->text(0), QStringLiteral("{Дата2}"));
        QCOMPARE(w()->lvParams->currentItem(), row(0));
        // Row 0 has an empty value2 with quote ', shown as '', and row 1 takes that shown text.
        w()->lvParamsColumnClick(4);
        QCOMPARE(row(1)->text(4), QStringLiteral("''"));
    }

    // Deletion works on checked rows, not on the current one. With none checked a warning appears;
    // with rows checked a Yes/No question decides.
    void deleteAsksFirst() {
        w()->setMatchRows({makeMatchRow("{Дата1}", "", "", "", "", ""),
                           makeMatchRow("{Дата2}", "", "", "", "", ""),
                           makeMatchRow("{Иное_Дата}", "", "", "", "", "")});
        ScriptedPrompter prompts;
        w()->btnDeleteParam->click();
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(prompts.messages.at(0).caption, QStringLiteral("Подтверждение удаления"));
        QCOMPARE(prompts.messages.at(0).text, QStringLiteral("Не выбрано ни одного параметра"));
        QCOMPARE(prompts.messages.at(0).icon, MsgIcon::Warning);

        row(0)->setCheckState(0, Qt::Checked);
        row(2)->setCheckState(0, Qt::Checked);
        // The first question is answered No and the second Yes, so the first click keeps all three
        // rows and the second removes the two checked ones.
        prompts.messageAnswers = {mbNo, mbYes};
        w()->btnDeleteParam->click();
        QCOMPARE(w()->lvParams->topLevelItemCount(), 3);
        QCOMPARE(prompts.messages.at(1).text,
                 QStringLiteral("Вы хотите удалить выбранные параметры?"));
        QCOMPARE(prompts.messages.at(1).caption, QStringLiteral("Подтверждение удаления"));
        QCOMPARE(prompts.messages.at(1).buttons, mbYes | mbNo);
        w()->btnDeleteParam->click();
        QCOMPARE(w()->lvParams->topLevelItemCount(), 1);
        QCOMPARE(row(0)->text(0), QStringLiteral("{Дата2}"));
    }

    void saveStoresListAndTemplatesCancelDoesNot() {
        ScriptedPrompter prompts;
        // Two rows with the same placeholder and different values, plus an edited insert template,
        // then Save.
        showWindow(prompts, [this](TfrmParamSet* d) {
            typeRow("{Пациент_Пол}", "Мужской", "1", "", "SEX", "Пол");
            d->btnAddParam->click();
            typeRow("{Пациент_Пол}", "Женский", "2", "", "SEX", "Пол");
            d->btnAddParam->click();
            d->templateEditor(tplInsertQuendral)
                ->setPlainText("INSERT INTO T\nVALUES ({Пациент_Пол})");
            d->btnSave->click();
        });
        RegistryIni reg;
        // Subkeys are prefixed with the list position, so equal captions stay distinct keys.
        QCOMPARE(reg.readSubKeys("QueryMatch"),
                 (QStringList{"0. {Пациент_Пол}", "1. {Пациент_Пол}"}));
        // The insert template is stored under key 2, with CRLF line ends and a final line break
        // added.
        QCOMPARE(reg.readString("DB\\Queries", "2", "x"),
                 QStringLiteral("INSERT INTO T\r\nVALUES ({Пациент_Пол})\r\n"));
        // Templates left empty are stored as empty text; 13 is the last of the fourteen templates.
        QCOMPARE(reg.readString("DB\\Queries", "13", "x"), QString());
        // Save also updates the in-memory template and the matching list, not only the store.
        QCOMPARE(templateText(tplInsertQuendral),
                 QStringLiteral("INSERT INTO T\r\nVALUES ({Пациент_Пол})\r\n"));
        QCOMPARE(matchingList().size(), 2);

        // Cancel: nothing stored, and the next showing brings back what is stored.
        showWindow(prompts, [this](TfrmParamSet* d) {
            typeRow("{Дата1}", "", "", "", "", "");
            d->btnAddParam->click();
            d->templateEditor(tplInsertQuendral)->setPlainText("DELETE FROM T");
            d->btnCancel->click();
        });
        QCOMPARE(reg.readSubKeys("QueryMatch").size(), 2);
        QCOMPARE(matchingList().size(), 2);
        QCOMPARE(templateText(tplInsertQuendral),
                 QStringLiteral("INSERT INTO T\r\nVALUES ({Пациент_Пол})\r\n"));
        // Reopening reloads from the store; the editor shows LF line ends and no trailing break.
        showWindow(prompts, [](TfrmParamSet* d) {
            QCOMPARE(d->lvParams->topLevelItemCount(), 2);
            QCOMPARE(d->templateEditor(tplInsertQuendral)->toPlainText(),
                     QStringLiteral("INSERT INTO T\nVALUES ({Пациент_Пол})"));
            d->btnCancel->click();
        });
    }

    void fieldListLookup() {
        const QString connection = sqliteConnectionString("fields.sqlite");
        ScriptedPrompter prompts;
        // No connection: the error box, and no items.
        w()->cbxFieldName->addItem("stale");
        QVERIFY(!runGuarded([this] { w()->FillFieldList(tplSelectDoctors); }));
        QCOMPARE(prompts.messageTexts(), QStringList{kNotConnected});
        QCOMPARE(w()->cbxFieldName->count(), 0);
        // The button caption follows the template that was asked for, even though the read failed.
        QCOMPARE(w()->btnFieldListName->text(), QStringLiteral("Чтение списка врачей"));

        writeConfig("TryToConnectADO", true);
        writeConfig("ConnectionString", connection);
        QVERIFY(runGuarded([this] { w()->ReadConfig(); }));
        // Two columns in the posts template give two field names, in select order.
        w()->templateEditor(tplSelectPosts)->setPlainText("SELECT 1 AS post_id,\n'x' AS post_name");
        // The menu action is found by its object name; triggering it runs the same lookup for the
        // posts template.
        QAction* item = w()->popFieldList->findChild<QAction*>("itemPostsRead");
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("Чтение списка должностей"));
        item->trigger();
        QCOMPARE(w()->btnFieldListName->text(), QStringLiteral("Чтение списка должностей"));
        QCOMPARE(w()->cbxFieldName->count(), 2);
        QCOMPARE(w()->cbxFieldName->itemText(0), QStringLiteral("post_id"));
        QCOMPARE(w()->cbxFieldName->itemText(1), QStringLiteral("post_name"));
        QStringList names;
        // The popup holds five actions, in this fixed order.
        for (QAction* a : w()->popFieldList->actions()) names << a->objectName();
        QCOMPARE(names, (QStringList{"itemListViewRead", "itemListRead", "itemDoctorsRead",
                                     "itemPostsRead", "itemEmployersRead"}));
        // A query the database refuses: its text in the error box.
        w()->templateEditor(tplSelectView)->setPlainText("SELECT * FROM no_such_table");
        QVERIFY(!runGuarded([this] { w()->FillFieldList(tplSelectView); }));
        QVERIFY(prompts.messageTexts().last().startsWith(
            QStringLiteral("Список имён полей из шаблона «Чтение списка ЛН» не получен")));
        QVERIFY(prompts.messageTexts().last().contains("no_such_table"));
        QCOMPARE(w()->cbxFieldName->count(), 0);
    }

    // --- Tab "Запросы..."

    void treeAndPagesGoTogether() {
        // Tree item i, tab i and editor i describe the same template from templateDefs(), and
        // every editor uses Courier New.
        QCOMPARE(w()->treeQuery->topLevelItemCount(), 14);
        for (int i = 0; i < 14; ++i) {
            QCOMPARE(w()->treeQuery->topLevelItem(i)->text(0), templateDefs().at(i).caption);
            QCOMPARE(w()->QueryPageControl->tabText(i), templateDefs().at(i).caption);
            QCOMPARE(w()->templateEditor(i)->objectName(), templateDefs().at(i).editorName);
            QCOMPARE(w()->templateEditor(i)->font().family(), QStringLiteral("Courier New"));
        }
        // Selection is mirrored both ways: from the tree to the tab and from the tab back to the
        // tree.
        w()->treeQuery->setCurrentItem(w()->treeQuery->topLevelItem(5));
        QCOMPARE(w()->QueryPageControl->currentIndex(), 5);
        QCOMPARE(w()->QueryPageControl->currentWidget()->findChild<QPlainTextEdit*>(),
                 w()->templateEditor(5));
        w()->QueryPageControl->setCurrentIndex(12);
        QCOMPARE(w()->treeQuery->currentItem(), w()->treeQuery->topLevelItem(12));
    }

    void insertionMenuReachesEveryPlaceholder() {
        QPlainTextEdit* editor = w()->templateEditor(tplSelectQuendral);
        editor->setPlainText("SELECT * FROM T WHERE A=XXX AND B=1");
        QTextCursor cursor = editor->textCursor();
        // Positions 24 to 27 select XXX in "SELECT * FROM T WHERE A=XXX", which the chosen
        // placeholder will replace.
        cursor.setPosition(24);
        cursor.setPosition(27, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        w()->showInsertionMenu(editor, QPoint(10, 10));
        PlaceholderMenu* menu = w()->popupMenu;
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->items().mid(0, 64), placeholderMenuOrder());
        // No menu is taller than a screen of 1024 x 768, and the window's own screen.
        QList<QMenu*> menus{menu};
        // The top menu and all of its submenus are checked, 17 menus in all.
        menus << menu->findChildren<QMenu*>();
        QCOMPARE(menus.size(), 17);
        for (QMenu* m : menus) {
            // Each menu must fit a 1024 by 768 screen and the window's own screen; the menu title
            // is printed on failure.
            QVERIFY2(m->sizeHint().height() <= 768 && m->sizeHint().width() <= 1024,
                     qPrintable(m->title()));
            QVERIFY(m->sizeHint().height() <= w()->screen()->availableGeometry().height());
        }
        QVERIFY(menu->geometry().bottom() <= w()->screen()->availableGeometry().bottom());

        // The last placeholder by the arrow keys: up past "Прочитанная строка" to "МСЭ", into
        // it, down to its last item, Enter.
        pressKey(menu, Qt::Key_Up);
        pressKey(menu, Qt::Key_Up);
        QCOMPARE(menu->activeAction()->text(), QStringLiteral("МСЭ"));
        // Right opens the submenu of the active item.
        pressKey(menu, Qt::Key_Right);
        QMenu* sub = menu->activeAction()->menu();
        QVERIFY(sub->isVisible());
        for (int i = 0; i < 3; ++i) pressKey(sub, Qt::Key_Down);
        QCOMPARE(sub->activeAction()->text(), QStringLiteral("{МСЭ_Инвалидность}"));
        // Enter inserts the placeholder in place of the selected XXX and closes the whole menu
        // chain.
        pressKey(sub, Qt::Key_Return);
        QVERIFY(!menu->isVisible());
        QCOMPARE(editor->toPlainText(),
                 QStringLiteral("SELECT * FROM T WHERE A={МСЭ_Инвалидность} AND B=1"));

        // One alone in its group stands in the menu itself; the row read has its submenu.
        w()->showInsertionMenu(editor, QPoint(10, 10));
        // A placeholder with no group mates is an action of the top menu itself, not of a submenu.
        QAction* history = menu->itemAction("{История_Номер}");
        QVERIFY(history && menu->actions().contains(history));
        history->trigger();
        // With nothing selected, the placeholder goes in at the cursor, right after the previous
        // one.
        QVERIFY(editor->toPlainText().contains("{МСЭ_Инвалидность}{История_Номер}"));
        QVERIFY(menu->findChild<QMenu*>("popup_loaded"));
        menu->hide();
    }

    // --- Query check

    void queryCheckWithoutConnection() {
        // Substitution needs no database: placeholders come from the main window's fields and from
        // the matching list.
        QVERIFY(!sharedConnection()->isConnected());
        main()->ResetFields();
        appWindows().main->setFieldText("edHistoryNumber", "А77");
        clearMatchingList();
        // A list row with Value2 NULL replaces {Пациент_Фамилия} with NULL, unquoted.
        TParamObject surname;
        surname.ParamName = "{Пациент_Фамилия}";
        surname.Value2 = "NULL";
        matchingList().append(surname);
        QPlainTextEdit* editor = w()->templateEditor(tplDeleteQuendral);
        editor->setPlainText(
            "DELETE FROM T\nWHERE H={История_Номер} AND F={Пациент_Фамилия} AND D='{Дата1}'");
        // The check runs on the template of the current tab.
        w()->QueryPageControl->setCurrentIndex(tplDeleteQuendral);

        ScriptedPrompter prompts;
        QString shown;
        QString title;
        prompts.modalHandlers.append([&](QDialog* d) {
            auto* check = static_cast<TfrmCheckQuery*>(d);
            shown = check->memCheckQuery->toPlainText();
            title = check->windowTitle();
            check->btnClose->click();
        });
        // The check opens frmCheckQuery modally, and the queued handler reads its text and closes
        // it.
        w()->btnCheckQuery->click();
        QCOMPARE(prompts.modalWindows, QStringList{"frmCheckQuery"});
        QCOMPARE(title, QStringLiteral("Результат обработки текста запроса"));
        // Every line of a template ends with a line break, the last one too.
        QCOMPARE(shown, QStringLiteral("DELETE FROM T\nWHERE H=А77 AND F=NULL AND D=''\n"));
        QVERIFY(prompts.messages.isEmpty());

        // An empty template gives an empty result; text without placeholders comes back as is.
        editor->setPlainText(QString());
        prompts.modalHandlers.append([&](QDialog* d) {
            shown = static_cast<TfrmCheckQuery*>(d)->memCheckQuery->toPlainText();
            d->accept();
        });
        w()->btnCheckQuery->click();
        QCOMPARE(shown, QString());
        // Empty braces and a lower-case spelling are not placeholders, so they pass through
        // unchanged.
        editor->setPlainText("SELECT 1\n\n  FROM {} T -- {пациент_пол}");
        prompts.modalHandlers.append([&](QDialog* d) {
            shown = static_cast<TfrmCheckQuery*>(d)->memCheckQuery->toPlainText();
            d->accept();
        });
        w()->btnCheckQuery->click();
        QCOMPARE(shown, QStringLiteral("SELECT 1\n\n  FROM {} T -- {пациент_пол}\n"));
        // The list is cleared so later slots start without this row.
        clearMatchingList();
    }

    // --- An administrator's first configuration

    void incompleteConfigurationIsShownAsSuch() {
        const QString file = testTempDir() + "/first.sqlite";
        setTemplate(tplSelectView, QString());  // every template stored empty
        ScriptedPrompter prompts;
        // Save type 1 is used while the window is open here and set back to 0 at the end of the
        // slot.
        useSaveType(1);
        showWindow(prompts, [&](TfrmParamSet* d) {
            // The state label lists everything missing: no connection, three empty templates and
            // an empty match list.
            QCOMPARE(d->lbConfigState->text(),
                     QStringLiteral("Настройка не завершена: база данных не подключена; пусты "
                                    "шаблоны «Чтение списка ЛН», «Внесение нового ЛН в БД», "
                                    "«Обновление ЛН в БД»; список соответствий пуст."));
            QVERIFY(d->lbConfigState->toolTip().contains(QStringLiteral("«Запросы...»")));
            // Connected with the list template still empty: the template is named.
            prompts.modalHandlers.append([file](QDialog* c) {
                auto* dialog = static_cast<TfrmConnectionString*>(c);
                dialog->edFile->setText(file);
                dialog->btnOk->click();
            });
            d->btnMakeConnectionString->click();
            QCOMPARE(prompts.messages.size(), 1);
            QCOMPARE(prompts.messages.at(0).icon, MsgIcon::Information);
            QVERIFY(prompts.messages.at(0).text.startsWith(
                QStringLiteral("Подключение к базе данных выполнено. Шаблон «Чтение списка ЛН» "
                               "пока пуст, поэтому список имён полей БД не получен")));
            QVERIFY(!d->lbConfigState->text().contains(QStringLiteral("не подключена")));
            // The label follows the editors as they change, naming the one template that is still
            // empty.
            d->templateEditor(tplSelectView)->setPlainText("SELECT 1 AS a");
            d->templateEditor(tplUpdateQuendral)->setPlainText("UPDATE t SET a = 1");
            QVERIFY(d->lbConfigState->text().contains(
                QStringLiteral("пуст шаблон «Внесение нового ЛН в БД»")));
            typeRow("{Пациент_Фамилия}", "", "", "'", "a");
            d->btnAddParam->click();
            d->templateEditor(tplInsertQuendral)->setPlainText("INSERT INTO t VALUES (1)");
            QCOMPARE(d->lbConfigState->text(), QStringLiteral("Настройка реестра завершена."));
        });
        // The main window names the empty template instead of sending an empty command, and
        // opens no empty register.
        setTemplateLines(tplInsertQuendral, {});
        main()->btnSave->click();
        QCOMPARE(prompts.messages.last().text,
                 QStringLiteral("Настройка базы данных не завершена: шаблон «Внесение нового ЛН "
                                "в БД» пуст. Впишите запрос в окне «Настройка БД» на вкладке "
                                "«Запросы...»."));
        setTemplateLines(tplSelectView, {});
        // An empty list template stops Load before any grid window opens.
        main()->btnLoad->click();
        QVERIFY(prompts.messages.last().text.startsWith(
            QStringLiteral("Настройка базы данных не завершена: шаблон «Чтение списка ЛН» пуст.")));
        QVERIFY(!prompts.modalWindows.contains("frmDBGrid"));
        useSaveType(0);
    }

    void cancelAsksAndKeepsNothingUnsaved_data() {
        QTest::addColumn<QString>("connection");
        QTest::newRow("sqlite") << sqliteConnectionString("unsaved.sqlite");
        QTest::newRow("postgres") << postgresConnectionString();
    }
    void cancelAsksAndKeepsNothingUnsaved() {
        QFETCH(QString, connection);
        SKIP_WITHOUT_SERVER(connection);
        const QString stored = sqliteConnectionString("stored.sqlite");
        writeConfig("ConnectionString", stored);
        writeConfig("TryToConnectADO", true);
        setTemplate(tplSelectView, "SELECT 1 AS a" + fromNothing());
        // Starts connected with the stored SQLite string, so there is something to restore after
        // the cancel.
        w()->ReadConfig();
        QVERIFY(sharedConnection()->isConnected());
        const QString question = QStringLiteral(
            "Настройки базы данных изменены и не сохранены.\r\n\r\nСохранить "
            "изменения?");
        ScriptedPrompter prompts;
        bool stayed = false;
        const int result = showWindow(prompts, [&](TfrmParamSet* d) {
            // Just after it is shown, the window counts as unchanged.
            QVERIFY(!d->hasUnsavedChanges());
            d->PageControl->setCurrentIndex(1);
            d->treeQuery->setCurrentItem(d->treeQuery->topLevelItem(tplInsertQuendral));
            typeText(d->templateEditor(tplInsertQuendral), "INSERT INTO t VALUES (1)");
            // Escape asks; "Отмена" of the question keeps the window and the text.
            prompts.messageAnswers << mbCancel;
            // Escape closes through the unsaved-changes question, whose default is Cancel; Cancel
            // keeps the window and the typed text.
            pressKey(d, Qt::Key_Escape);
            QCOMPARE(prompts.messages.size(), 1);
            QCOMPARE(prompts.messages.at(0).text, question);
            QCOMPARE(prompts.messages.at(0).buttons, mbYes | mbNo | mbCancel);
            QCOMPARE(prompts.messages.at(0).defaultButton, mbCancel);
            stayed = d->isVisible();
            QCOMPARE(d->templateEditor(tplInsertQuendral)->toPlainText(),
                     QStringLiteral("INSERT INTO t VALUES (1)"));
            // A connection built and not saved, then "Отмена" and "Нет".
            prompts.modalHandlers.append([connection](QDialog* c) {
                auto* dialog = static_cast<TfrmConnectionString*>(c);
                dialog->setConnectionString(connection);
                dialog->btnOk->click();
            });
            d->btnMakeConnectionString->click();
            QVERIFY(parseConnectionString(sharedConnection()->connectionString()) ==
                    parseConnectionString(connection));
            // No on the question closes the window without saving.
            prompts.messageAnswers << mbNo;
            d->btnCancel->click();
            QVERIFY(!d->isVisible());
        });
        QVERIFY(stayed);
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(prompts.messageTexts(), (QStringList{question, question}));
        // The stored connection is back, in the window and connected; nothing was written.
        QCOMPARE(sharedConnection()->connectionString(), stored);
        QVERIFY(sharedConnection()->isConnected());
        QCOMPARE(w()->connectionText(), stored);
        QCOMPARE(RegistryIni().readString("DB\\Queries", "2", "none"), QStringLiteral("none"));
        QCOMPARE(w()->templateEditor(tplInsertQuendral)->toPlainText(), QString());
        QCOMPARE(templateText(tplInsertQuendral), QString());
    }

    void passwordIsMasked_data() {
        QTest::addColumn<QString>("connection");
        QTest::newRow("sqlite") << sqliteConnectionString("masked.sqlite");
        QTest::newRow("postgres") << postgresConnectionString();
    }
    void passwordIsMasked() {
        QFETCH(QString, connection);
        SKIP_WITHOUT_SERVER(connection);
        const QString password = parseConnectionString(connection).password;
        w()->setConnectionText(connection);
        QCOMPARE(w()->connectionText(), connection);
        // Without a password the field shows the full string and stays editable. With one, it
        // shows Password=******** and stays read-only until the show button is pressed.
        if (password.isEmpty()) {
            QCOMPARE(w()->edConnectionString->text(), connection);
            QVERIFY(!w()->edConnectionString->isReadOnly());
        } else {
            QVERIFY(!w()->edConnectionString->text().contains(password));
            QVERIFY(w()->edConnectionString->text().contains("Password=********"));
            QVERIFY(w()->edConnectionString->isReadOnly());
            // btnShowPassword toggles: the first click reveals the password and unlocks the field,
            // the second masks it again.
            w()->btnShowPassword->click();
            QCOMPARE(w()->edConnectionString->text(), connection);
            QVERIFY(!w()->edConnectionString->isReadOnly());
            w()->btnShowPassword->click();
            QVERIFY(!w()->edConnectionString->text().contains(password));
        }
        // The builder hides the password as typed and shows it on request.
        TfrmConnectionString dialog;
        dialog.setConnectionString(connection);
        QCOMPARE(dialog.edPassword->echoMode(), QLineEdit::Password);
        dialog.actShowPassword->trigger();
        QCOMPARE(dialog.edPassword->echoMode(), QLineEdit::Normal);
        QCOMPARE(dialog.edPassword->text(), password);
        // Messages never repeat it: a refused connection with this password.
        ConnectionParams wrong = parseConnectionString(connection);
        // Only a server login can be refused. User nobody makes the login fail, and the error text
        // must not contain the password.
        if (wrong.driver == "QPSQL") {
            wrong.user = "nobody";
            ScriptedPrompter prompts;
            w()->setConnectionText(buildConnectionString(wrong));
            writeConfig("ConnectionString", buildConnectionString(wrong));
            writeConfig("TryToConnectADO", true);
            runGuarded([this] { w()->ReadConfig(); });
            QCOMPARE(prompts.messages.size(), 1);
            QVERIFY(!prompts.messages.at(0).text.contains(password));
        }
        // Clears the window's string so the next slot starts without it.
        w()->setConnectionText(QString());
    }

    // --- Connection string dialog and the choosers

    void buildingAConnectionString() {
        const QString file = testTempDir() + "/built.sqlite";
        // The list template selects two columns, so a successful connection fills the field combo
        // with two names.
        w()->templateEditor(tplSelectView)->setPlainText("SELECT 1 AS ln_number, 2 AS ln_date");
        ScriptedPrompter prompts;
        prompts.modalHandlers.append([file](QDialog* d) {
            auto* dialog = static_cast<TfrmConnectionString*>(d);
            // Choosing SQLite enables the file field and disables the host field.
            dialog->cbxDriver->setCurrentIndex(dialog->cbxDriver->findData("QSQLITE"));
            QVERIFY(dialog->edFile->isEnabled() && !dialog->edHost->isEnabled());
            dialog->edFile->setText(file);
            // Test reports success in an information box; OK then writes the string into the
            // window and connects.
            dialog->btnTest->click();
            dialog->btnOk->click();
        });
        w()->btnMakeConnectionString->click();
        QCOMPARE(prompts.modalWindows, QStringList{"frmConnectionString"});
        QCOMPARE(prompts.messageTexts(),
                 QStringList{QStringLiteral("Проверка подключения выполнена успешно.")});
        QCOMPARE(w()->edConnectionString->text(), "Driver=QSQLITE;Database=" + file);
        QVERIFY(sharedConnection()->isConnected());
        // The database file also becomes the default database.
        QCOMPARE(w()->edDefaultDatabase->text(), file);
        QCOMPARE(w()->cbxFieldName->count(), 2);
        QCOMPARE(w()->cbxFieldName->itemText(0), QStringLiteral("ln_number"));
        // The fields of the list are the loaded row's placeholders of the insertion menu.
        w()->BuildInsertionMenu();
        QVERIFY(w()->popupMenu->itemAction(QStringLiteral("{Загружено_ln_number}")));
        QVERIFY(w()->popupMenu->itemAction(QStringLiteral("{Загружено_ln_date}")));

        // Cancelled: the string stays, nothing reconnects.
        prompts.modalHandlers.append([](QDialog* d) {
            auto* dialog = static_cast<TfrmConnectionString*>(d);
            QCOMPARE(dialog->cbxDriver->currentData().toString(), QStringLiteral("QSQLITE"));
            dialog->cbxDriver->setCurrentIndex(dialog->cbxDriver->findData("QPSQL"));
            dialog->btnCancel->click();
        });
        w()->btnMakeConnectionString->click();
        QCOMPARE(w()->edConnectionString->text(), "Driver=QSQLITE;Database=" + file);

        // A server string built in the dialog; its test reports the refusal.
        prompts.modalHandlers.append([](QDialog* d) {
            auto* dialog = static_cast<TfrmConnectionString*>(d);
            dialog->cbxDriver->setCurrentIndex(dialog->cbxDriver->findData("QPSQL"));
            dialog->edHost->setText("127.0.0.1");
            dialog->edPort->setValue(1);
            dialog->edDatabase->setText("reg");
            dialog->edUser->setText("clerk");
            // A password containing ; is quoted in the built string, so it does not end the pair.
            dialog->edPassword->setText("p;w");
            QCOMPARE(dialog->connectionString(),
                     QStringLiteral("Driver=QPSQL;Host=127.0.0.1;Port=1;Database=reg;User=clerk;"
                                    "Password=\"p;w\""));
            dialog->btnTest->click();
            dialog->btnOk->click();
        });
        const int before = prompts.messages.size();
        w()->btnMakeConnectionString->click();
        // Two errors, from the dialog's test and from the reconnection after OK; the string is
        // taken anyway.
        QCOMPARE(prompts.messages.size(), before + 2);  // the test, then the reconnection
        QCOMPARE(prompts.messages.at(before).icon, MsgIcon::Error);
        QCOMPARE(prompts.messages.at(before + 1).icon, MsgIcon::Error);
        QVERIFY(w()->edConnectionString->text().startsWith("Driver=QPSQL;Host=127.0.0.1;Port=1"));
        // The default database keeps the old file, because the steps after a failed reconnection
        // do not run.
        QCOMPARE(w()->edDefaultDatabase->text(), file);  // the steps after the failure not done
    }

    void choosingFolderAndConfigFile() {
        const QString folder = testTempDir() + "/chosen";
        QDir().mkpath(folder);
        ScriptedPrompter prompts;
        // Starts from the cleared store, with both mode switches off.
        w()->ReadConfig();
        w()->rbTryToConnectBDE->click();
        QVERIFY(w()->edSQLDBDirButton->isEnabled());
        w()->cbxDriver->setEditText("Paradox");
        // No folder answer is queued, so the chooser returns nothing and the path stays empty.
        w()->edSQLDBDirButton->click();  // cancelled
        QCOMPARE(w()->edSQLDBDir->text(), QString());
        prompts.folderAnswers << folder;
        // A chosen folder is written to the field and connected to at once.
        w()->edSQLDBDirButton->click();
        QCOMPARE(prompts.folderDialogs.size(), 2);
        QCOMPARE(w()->edSQLDBDir->text(), folder);
        QVERIFY(frmData()->Database.connected);
        QCOMPARE(frmData()->Session1.alias("Quendral_Files").path, folder);
        QVERIFY(prompts.messages.isEmpty());
        // A folder that does not exist gives one message and drops the connection.
        prompts.folderAnswers << testTempDir() + "/gone";
        w()->edSQLDBDirButton->click();
        QCOMPARE(prompts.messages.size(), 1);
        QVERIFY(!frmData()->Database.connected);

        w()->cbxSaveConfigType->setCurrentIndex(1);
        QVERIFY(!w()->edConfigFile->isHidden());
        prompts.fileAnswers << folder + "/site.cfg";
        // The config-file chooser starts in the program folder, filters .cfg files and adds cfg as
        // the default suffix.
        w()->edConfigFileButton->click();
        QCOMPARE(w()->edConfigFile->text(), folder + "/site.cfg");
        QCOMPARE(prompts.fileDialogs.at(0).directory, programFolder());
        QCOMPARE(prompts.fileDialogs.at(0).filter, QStringLiteral("Файлы конфигурации (*.cfg)"));
        QCOMPARE(prompts.fileDialogs.at(0).defaultSuffix, QStringLiteral("cfg"));
        // On the second use it starts in the folder of the current file; no answer is queued, so
        // the path is kept.
        w()->edConfigFileButton->click();
        QCOMPARE(prompts.fileDialogs.at(1).directory, folder);
        QCOMPARE(w()->edConfigFile->text(), folder + "/site.cfg");
        w()->cbxSaveConfigType->setCurrentIndex(0);
        QVERIFY(w()->edConfigFile->isHidden());
    }
};

// Expands to the test runner's entry point for this class. The moc include below is needed because
// the class declares Q_OBJECT in a .cpp file.
QUENDRAL_TEST_MAIN(TestParamSet)
#include "tst_paramset.moc"
