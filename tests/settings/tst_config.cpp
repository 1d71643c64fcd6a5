/*
 * Tests the settings window through Qt Test: its controls and texts, how it fills from and writes
 * to the settings store, the eight save warnings, Cancel leaving the settings in effect untouched,
 * the font, printer, database and test page buttons, how typed millimetres are read, and printer
 * calibration kept by printer name. The helpers in the anonymous namespace type into widgets as a
 * user does and build scripted printer-dialog answers. A ScriptedPrompter records the messages,
 * dialogs and modal windows and supplies the answers queued on it. withSettings opens the window
 * through the main window's button and runs a handler inside it. init empties the store, resets
 * the shared printer and loads settings again before each test, so each test starts from defaults.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTest>
#include <QWindow>
#include <cmath>

#include "AppInfo.h"
#include "CertificateFile.h"
#include "Commands.h"
#include "Config.h"
#include "FieldWidgets.h"
#include "MainForm.h"
#include "MillimetreEdit.h"
#include "PdfReadBack.h"
#include "PrintDriver.h"
#include "PrintSettings.h"
#include "ProgramWindows.h"
#include "RecordingCanvas.h"
#include "Registry.h"
#include "ScriptedPrompter.h"
#include "StartUp.h"
#include "SystemPrinter.h"
#include "TestMain.h"
#include "TestSpooler.h"
#include "Typing.h"

namespace {

// The two shared captions recur across the eight rows of kCaptions: kWrong stands at rows 2, 4, 6,
// 7 and 8, and kDoubtful at rows 3 and 5, the two frame-size limits. Only row 1 has a caption of
// its own.
const QString kWrong = QStringLiteral("Предупреждение: Неправильная настройка!");
const QString kDoubtful = QStringLiteral("Предупреждение: Возможна неправильная настройка!");
// Appended to every text in kTexts, CR LF pairs included, so a recorded message matches a row only
// if its closing question is exactly the same as well.
const QString kQuestion = QStringLiteral("\r\n\r\nВы все равно хотите сохранить настройки?");

// The eight save warnings: caption and text.
const QStringList kCaptions = {QStringLiteral("Предупреждение: Не введены символы"),
                               kWrong,
                               kDoubtful,
                               kWrong,
                               kDoubtful,
                               kWrong,
                               kWrong,
                               kWrong};
// Position i here pairs with kCaptions at i, and warningRows reports i + 1. So the row numbers
// used by the tests are: 1 forbidden symbols, 2 and 3 frame height missing or too large, 4 and 5
// frame width, 6 and 7 cell width, 8 requisites.
const QStringList kTexts = {
    QStringLiteral("Не введены символы, запрещенные ФСС к печати!\r\nИз-за этого бланк листа "
                   "нетрудоспособности может быть признан ИСПОРЧЕННЫМ") +
        kQuestion,
    QStringLiteral("Не введена ВЫСОТА рамки тестовой страницы!\r\nИз-за этого печать бланка "
                   "будет неверной или напечатается ПУСТОЙ ЛИСТ") +
        kQuestion,
    QStringLiteral("ВЫСОТА рамки тестовой страницы равна или превышает 297 мм!\r\nИз-за этого "
                   "печать бланка на многих принтерах может происходить СО СМЕЩЕНИЕМ") +
        kQuestion,
    QStringLiteral("Не введена ШИРИНА рамки тестовой страницы!\r\nИз-за этого печать бланка "
                   "будет неверной или напечатается ПУСТОЙ ЛИСТ") +
        kQuestion,
    QStringLiteral("ШИРИНА рамки тестовой страницы равна или превышает 210 мм!\r\nИз-за этого "
                   "печать бланка на многих принтерах может происходить СО СМЕЩЕНИЕМ") +
        kQuestion,
    QStringLiteral("Не введена ШИРИНА ячейки бланка!\r\nИз-за этого печать бланка будет "
                   "неверной или напечатается ПУСТОЙ ЛИСТ") +
        kQuestion,
    QStringLiteral("ШИРИНА ячейки бланка меньше или превышает 4 мм!\r\nИз-за этого печать "
                   "бланка листа нетрудоспособности будет происходить со смещением") +
        kQuestion,
    QStringLiteral("Не введены один или более реквизитов медицинской организации!\r\nИз-за "
                   "этого соответствующие поля бланка листа нетрудоспособности будут ПУСТЫМИ") +
        kQuestion,
};

// Both accessors read appWindows() at every call instead of keeping a pointer, so after the
// windows are destroyed and created again (as in calibrationRoadThroughTheSpooler) they return the
// new ones.
TfrmMain* mainWindow() {
    return appWindows().main;
}

TfrmConfig* config() {
    return appWindows().config;
}

// The requisites, so that a save finds nothing to warn about.
void typeRequisites(TfrmConfig* c) {
    // The name carries two blanks and lower case. Once saved and loaded it becomes "ГКБ №1" (one
    // blank, upper case), while an unsaved edit keeps both blanks; the tests check for whichever
    // form applies at that point.
    c->edMedOrgName->setText(QStringLiteral("гкб  №1"));
    c->edMedOrgAddress->setText(QStringLiteral("ул ленина 1"));
    c->edLpuOGRN->setText(QStringLiteral("1025900000001"));
}

// Types a number into a numeric edit as the user does.
void typeNumber(MillimetreEdit* e, const QString& text) {
    // Focus, select all and delete come first so the typed text replaces the whole previous value
    // (such as "289 мм") instead of being inserted into it.
    e->setFocus();
    e->selectAll();
    e->del();
    typeText(e, text);
}

// Which of the eight warnings the recorded messages are (1-based rows), checking each one's
// caption, text, icon, buttons and default button.
QList<int> warningRows(const ScriptedPrompter& prompts) {
    QList<int> rows;
    for (const MessageRequest& m : prompts.messages) {
        // A text not found in kTexts, or one whose caption, icon, buttons or default button differ
        // from its row's, is recorded as -1. A comparison with a list of valid rows then fails on
        // any unknown or malformed message instead of passing over it.
        const int i = kTexts.indexOf(m.text);
        if (i < 0 || m.caption != kCaptions.at(i) || m.icon != MsgIcon::Warning ||
            m.buttons != (mbYes | mbNo) || m.defaultButton != mbNo) {
            rows.append(-1);
            continue;
        }
        // Rows are 1-based: a message whose text is kTexts[2] and whose other fields match gives
        // 3. The order of the result follows the order in which the messages were recorded.
        rows.append(i + 1);
    }
    return rows;
}

// Returns a printer-dialog answer that redirects printing into a PDF file at path, on A4 with zero
// millimetre margins, and accepts the dialog by returning true. With zero margins the printable
// area of the file is the whole sheet.
std::function<bool(QPrinter&)> pdfAnswer(const QString& path) {
    return [path](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(path);
        p.setPageSize(QPageSize(QPageSize::A4));
        p.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        return true;
    };
}

// The printer dialog's answer: this queue, A4.
std::function<bool(QPrinter&)> queueAnswer(const QString& queue) {
    return [queue](QPrinter& p) {
        // The file name is cleared before the native format is chosen, so a PDF file name left on
        // the printer by an earlier answer does not redirect this job away from the named queue.
        p.setOutputFileName(QString());
        p.setOutputFormat(QPrinter::NativeFormat);
        p.setPrinterName(queue);
        p.setPageSize(QPageSize(QPageSize::A4));
        return true;
    };
}

// Clicks into an edit and types a text through its window, as the keyboard does; Tab leaves.
void typeThroughWindow(QLineEdit* e, const QString& text) {
    // Arriving with Tab selects the whole text, which the typing replaces (an edit that kept
    // the focus from an earlier opening of its window is left first).
    if (e->hasFocus()) e->clearFocus();
    e->setFocus(Qt::TabFocusReason);
    // Keys are sent to the top-level QWindow rather than to the widget, so they pass through the
    // application's focus routing and reach whichever edit holds the focus, as real keystrokes do.
    QWindow* w = e->window()->windowHandle();
    // QVERIFY returns from this function on failure; no keys are sent then.
    QVERIFY(w);
    for (const QChar c : text) {
        // Letters are sent with the key code of their upper-case form, while the event text keeps
        // the character as typed. Any other character, such as a digit, a comma or a blank, uses
        // its own code point as the key.
        const Qt::Key key = Qt::Key(c.isLetter() ? c.toUpper().unicode() : c.unicode());
        QTest::sendKeyEvent(QTest::Press, w, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, key, QString(c), Qt::NoModifier);
    }
    // The closing Tab moves the focus out of the edit. The callers' checks right after it see the
    // text as the edit shows it once left, for example "6.35" shown as "6,35 мм".
    QTest::keyClick(w, Qt::Key_Tab);
}

// A complete certificate, as a text file of the program (Windows-1251, CR LF).
QString certificateFile() {
    const QString path = testTempDir() + QStringLiteral("/road.txt");
    QFile f(path);
    // If the file cannot be opened, an empty path is returned.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
    // The content is written in Windows-1251 with CR LF line ends. Each line is a field name, a
    // colon and the value: patient names, birth and issue dates, history number, doctor, employer
    // and SNILS.
    QStringEncoder e("windows-1251");
    f.write(
        e.encode(QStringLiteral("edPatientSurName:ПЕТРОВ\r\nedPatientName:ИВАН\r\n"
                                "edPatientSecondName:СЕРГЕЕВИЧ\r\ndtPatientBirthDay:05.03.1980\r\n"
                                "dtGivingDate:12.10.2026\r\nedHistoryNumber:А4512\r\n"
                                "cbxDoctor_Name:СИДОРОВА А.В.\r\ncbxEmployer:ООО ВЕКТОР\r\n"
                                "edSNILS:12345678901\r\n")));
    return path;
}

// Runs the batch tool on the settings store of this test.
int runPrintTool(const QStringList& args, QString* err) {
    QProcess p;
    // The batch tool is looked for in the directory of the test executable.
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quendral-print"), args);
    // Waits two minutes at most. A tool still running then gives -1, a crash gives -2, and
    // otherwise the tool's exit code is returned. err is filled only once the tool has finished,
    // so it must point to a string by then.
    if (!p.waitForFinished(120000)) return -1;
    *err = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

// A pixel counts as ink when its grey level is below 100 on the 0 to 255 scale. It is used on the
// greyscale corner crops rendered from the test page.
bool dark(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y)) < 100;
}

}  // namespace

// Qt Test runs each private slot as a test function, with the _data slots feeding rows to the slot
// of the same name. init runs before every function and every data row, so each one starts from an
// empty store.
class TestConfig : public QObject {
    Q_OBJECT

    TestSpooler spooler;
    // Empty when the run does not use the test spooler, and the tests that need queues then skip.
    // Index 0 is the generic A4 queue and index 1 the Letter queue with uneven margins; both are
    // added in initTestCase.
    QStringList spoolerQueues;  // the generic printer, and one with uneven margins

    // Opens the settings from the main window (no password set) and runs the handler in it.
    void withSettings(ScriptedPrompter& prompts, const std::function<void(TfrmConfig*)>& handler) {
        // The handler is queued on the prompter before the click that opens the window, so it is
        // in place when the modal window appears. Every handler in this class ends by closing the
        // window with OK or Cancel.
        prompts.modalHandlers << [handler](QDialog* d) {
            auto* c = qobject_cast<TfrmConfig*>(d);
            QVERIFY(c);
            // The window is made the active one so its focus widget gets keyboard input, which the
            // key events of typeThroughWindow and QTest::keyClick depend on.
            QApplication::setActiveWindow(c);
            handler(c);
        };
        mainWindow()->btnConfig->click();
    }

private slots:
    void initTestCase() {
        // Queues are added only when the run uses the test spooler. The server must answer first,
        // or the whole test case fails at this point.
        if (TestSpooler::use()) {
            QVERIFY2(TestSpooler::answers(), "the print server of the test run does not answer");
            spoolerQueues << spooler.addQueue("generic", "generic-pdf", "A4")
                          << spooler.addQueue("uneven", "uneven", "Letter");
        }
        // The program is shown as at its first start, giving the main window that withSettings
        // clicks in.
        QVERIFY(showProgramAtFirstStart());
    }
    void cleanupTestCase() { destroyApplicationWindows(); }

    void init() {
        // The store is cleared, the shared printer reset and the canvas recorder removed before
        // settings are loaded again. The load then puts the defaults of an empty store into
        // effect, so no test sees what another one saved or selected.
        clearSettingsStore();
        systemPrinter().reset();
        setPrinterCanvasTap(nullptr);
        LoadSettings(settingsInEffect());
    }

    void controlsLabelsHintsAndFormats() {
        TfrmConfig* c = config();
        // FormShow fills the window object directly, without the modal opening of withSettings, so
        // its controls can be read here with no prompter script.
        c->FormShow();
        QCOMPARE(c->windowTitle(), QStringLiteral("Настройка параметров..."));
        // Each row holds an edit, its object name, its tooltip and the text it shows on a fresh
        // store. The two margins show "(нет)", while the frame and cell sizes show their defaults
        // with the unit.
        const struct {
            MillimetreEdit* edit;
            const char* name;
            QString hint;
            QString shown;
        } edits[] = {
            {c->edPrintArea_LeftMargin, "edPrintArea_LeftMargin",
             "Отступ от левого края бумажного листа \nдо левой границы рамки, мм", "(нет)"},
            {c->edPrintArea_TopMargin, "edPrintArea_TopMargin",
             "Отступ от верхнего края бумажного листа \nдо верхней границы рамки, мм", "(нет)"},
            {c->edTestBoxHeight, "edTestBoxHeight", "Высота рамки вокруг тестовой страницы, мм",
             "289 мм"},
            {c->edTestBoxWidth, "edTestBoxWidth", "Ширина рамки вокруг тестовой страницы, мм",
             "202 мм"},
            {c->edCellWidth, "edCellWidth", "Ширина ячейки бланка ЛН \n(всегда 4 мм)", "4 мм"},
            {c->edCellHeight, "edCellHeight", "Высота ячейки бланка ЛН\n(всегда 5 мм)", "5 мм"},
        };
        for (const auto& e : edits) {
            QCOMPARE(e.edit->objectName(), QLatin1String(e.name));
            QCOMPARE(e.edit->toolTip(), e.hint);
            QCOMPARE(e.edit->text(), e.shown);
        }
        // Finds the first label whose buddy has the given object name and returns its text, or an
        // empty string when no label has that buddy, so the comparison fails.
        auto label = [c](const char* buddy) {
            for (QLabel* l : c->findChildren<QLabel*>())
                if (l->buddy() && l->buddy()->objectName() == QLatin1String(buddy))
                    return l->text();
            return QString();
        };
        QCOMPARE(label("edCellWidth"), QStringLiteral("Ширина"));
        QCOMPARE(label("edCellHeight"), QStringLiteral("Высота"));
        QCOMPARE(label("edMedOrgName"), QStringLiteral("Название:"));
        QCOMPARE(label("edMedOrgAddress"), QStringLiteral("Адрес:"));
        QCOMPARE(label("edLpuOGRN"), QStringLiteral("ОГРН:"));
        QCOMPARE(label("edPrefix"), QStringLiteral("Префикс номера истории болезни / амб.карты:"));
        QCOMPARE(label("edForbiddenSymbols"), QStringLiteral("Символы, запрещенные ФСС к печати:"));
        QCOMPARE(label("cbxSaveType"), QStringLiteral("Сохранение и чтение данных:"));
        QCOMPARE(label("cbxFillType"), QStringLiteral("Заполнение листа нетрудоспособности:"));
        QCOMPARE(label("edPassword"), QStringLiteral("Пароль для настроек:"));
        // The cell width edit sits directly in the group box titled " Ячейка ", with its blanks.
        auto* cell = c->edCellWidth->parentWidget();
        QCOMPARE(qobject_cast<QGroupBox*>(cell)->title(), QStringLiteral(" Ячейка "));
        QStringList groups;
        for (QGroupBox* g : c->findChildren<QGroupBox*>()) groups << g->title();
        QVERIFY(groups.contains(QStringLiteral("Настройка печати")));
        QVERIFY(groups.contains(QStringLiteral("Медицинское учреждение:")));

        QCOMPARE(c->cbNoMarksPrint->text(), QStringLiteral("Не печатать \"галочки\""));
        QCOMPARE(c->cbNoLastLinePrint->text(), QStringLiteral("Не печатать последнюю строку"));
        QCOMPARE(c->cbPrintGrid->text(), QStringLiteral("Печатать технологическую сетку "));
        QCOMPARE(c->cbNoCutOffCouponPrint->text(), QStringLiteral("Не печатать отрезной талон"));
        QCOMPARE(c->btnFont->text(), QStringLiteral("Шрифт"));
        QCOMPARE(c->btnPrinter->text(), QStringLiteral("Принтер"));
        QCOMPARE(c->btnPrintTest->text(), QStringLiteral("Тест"));
        QCOMPARE(c->btnDBConfig->text(), QStringLiteral("Настройка БД"));
        QCOMPARE(c->btnSetPassword->toolTip(), QStringLiteral("Установить / изменить пароль"));
        QCOMPARE(c->btnSave->text(), QStringLiteral("OK"));
        QCOMPARE(c->btnCancel->text(), QStringLiteral("Отмена"));

        auto items = [](QComboBox* box) {
            QStringList l;
            for (int i = 0; i < box->count(); ++i) l << box->itemText(i);
            return l;
        };
        QCOMPARE(items(c->cbxSaveType), (QStringList{"1. Файл на диске", "2. База данных"}));
        QCOMPARE(items(c->cbxFillType),
                 (QStringList{"1. Только ЛН", "2. Только работодатель", "3. ЛН + работодатель"}));
        QVERIFY(!c->cbxSaveType->isEditable());

        // typingLimit gives the most characters each edit accepts from typing: 15 for the OGRN and
        // the prefix, and 256 for the forbidden characters.
        QCOMPARE(typingLimit(c->edLpuOGRN), 15);
        QCOMPARE(typingLimit(c->edPrefix), 15);
        QCOMPARE(typingLimit(c->edForbiddenSymbols), 256);
        // Upper case is forced on the three requisites, the prefix and the password. The forbidden
        // characters keep their case, as the next check shows.
        for (FieldEdit* e :
             {c->edMedOrgName, c->edMedOrgAddress, c->edLpuOGRN, c->edPrefix, c->edPassword})
            QVERIFY2(e->upperCase(), qPrintable(e->objectName()));
        QVERIFY(!c->edForbiddenSymbols->upperCase());
        QCOMPARE(c->edPassword->echoMode(), QLineEdit::Password);
        // Twelve asterisks stand in the edit even though the cleared store holds no password.
        // savingLoadsAgainAndArrangesTheMainWindowsTabs sees the same text after a save.
        QCOMPARE(c->edPassword->text(), QStringLiteral("************"));
    }

    void showingFillsTheControlsFromTheStore() {
        RegistryIni ini;
        // Values are written straight into the store. The opening of the window reads them,
        // although init loaded the defaults before they were written.
        ini.writeFloat("PrinterSettings", "PrintArea_LeftMargin", 3.5);
        ini.writeFloat("PrinterSettings", "PrintArea_TopMargin", 4.25);
        // 1287.5 shows the group separator: the text is "1", a no-break space (U+00A0), then
        // "287,5 мм".
        ini.writeFloat("PrinterSettings", "TestBoxHeight", 1287.5);
        ini.writeBool("PrinterSettings", "PrintGrid", true);
        ini.writeBool("PrinterSettings", "NoCutOffCouponPrint", true);
        // Leading, trailing and repeated blanks are stored; the window shows them trimmed and
        // collapsed to one, as "ГКБ №1".
        ini.writeString("MedOrgSettings", "MedOrgName", "  ГКБ   №1  ");
        ini.writeString("MedOrgSettings", "CardPrefix", "АМБ");
        ini.writeString("MedOrgSettings", "ForbiddenSymbols", "№ ( )");
        // The backslash makes the section "DB\Config". SaveType 1 and FillType 2 select the second
        // and the third item of their combos.
        ini.writeInteger("DB\\Config", "SaveType", 1);
        ini.writeInteger("DB\\Config", "FillType", 2);
        ScriptedPrompter prompts;
        withSettings(prompts, [](TfrmConfig* c) {
            // The top margin, first in Tab order, has the focus: it shows the plain "4,25".
            QVERIFY(c->edPrintArea_TopMargin->hasFocus());
            QCOMPARE(c->edPrintArea_TopMargin->value(), 4.25);
            // Because the focused edit shows the bare number, the formatted form is checked
            // through the static format instead: 4.25 becomes "4,25 мм".
            QCOMPARE(MillimetreEdit::format(4.25), QStringLiteral("4,25 мм"));
            QCOMPARE(c->edPrintArea_LeftMargin->text(), QStringLiteral("3,5 мм"));
            QCOMPARE(c->edTestBoxHeight->text(), QString("1") + QChar(0xA0) + "287,5 мм");
            QCOMPARE(c->edMedOrgName->text(), QStringLiteral("ГКБ №1"));
            QCOMPARE(c->edPrefix->text(), QStringLiteral("АМБ"));
            QCOMPARE(c->edForbiddenSymbols->text(), QStringLiteral("№ ( )"));
            QVERIFY(c->cbPrintGrid->isChecked());
            // The coupon box ran its rule: the last line is left out too.
            QVERIFY(c->cbNoCutOffCouponPrint->isChecked());
            QVERIFY(c->cbNoLastLinePrint->isChecked());
            QVERIFY(!c->cbNoLastLinePrint->isEnabled());
            QCOMPARE(c->cbxSaveType->currentIndex(), 1);
            QCOMPARE(c->cbxFillType->currentIndex(), 2);
            // Arial at 9 pt is what the panel shows when no font is stored.
            QCOMPARE(c->pnlFont->text(), QStringLiteral("Arial, 9 пт"));
            // No printer stored and none the default of this process: none chosen (the
            // default printer is each test process's own, so another one cannot change it).
            QCOMPARE(c->pnlPrinter->text(), QStringLiteral("Принтер не выбран"));
            c->btnCancel->click();
        });
        // The settings window is the only modal window opened: loading these values raised no
        // other one.
        QCOMPARE(prompts.modalWindows, QStringList{"frmConfig"});
    }

    // A stored value out of range is said the first time the window opens, with what is used
    // instead; the other stored values are shown as they are.
    void outOfRangeStoredValuesAreSaidOnce() {
        RegistryIni ini;
        // FillType 3 lies outside the combo's three items (0 to 2) and falls back to 0. SaveType 1
        // and a height of 285 are valid and must be shown as stored.
        ini.writeInteger("DB\\Config", "FillType", 3);
        ini.writeInteger("DB\\Config", "SaveType", 1);
        ini.writeFloat("PrinterSettings", "TestBoxHeight", 285);
        // Two openings, both closed with Cancel. The first must report the replacement and the
        // second must say nothing, while the combos show the same values both times.
        for (int opening = 0; opening < 2; ++opening) {
            ScriptedPrompter prompts;
            withSettings(prompts, [](TfrmConfig* c) {
                QCOMPARE(c->cbxFillType->currentIndex(), 0);
                QCOMPARE(c->cbxSaveType->currentIndex(), 1);
                QCOMPARE(c->edTestBoxHeight->value(), 285.0);
                c->btnCancel->click();
            });
            if (opening == 0) {
                QCOMPARE(prompts.messages.size(), 1);
                QCOMPARE(prompts.messages[0].icon, MsgIcon::Warning);
                QCOMPARE(prompts.messages[0].text,
                         QStringLiteral("Некоторые сохраненные настройки неверны и заменены "
                                        "значениями по умолчанию:\r\n\r\n"
                                        "DB\\Config\\FillType = \"3\": значение вне допустимых "
                                        "пределов, взято значение по умолчанию 0 (\"1. Только "
                                        "ЛН\")\r\n\r\nПроверьте настройки и сохраните их кнопкой "
                                        "\"OK\"."));
            } else {
                // On failure the unexpected texts are joined with '|' into the failure message.
                QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messageTexts().join('|')));
            }
        }
    }

    void frameOfA4SizeWarnsTwiceAndSavesAfterYes() {
        ScriptedPrompter prompts;
        // Two Yes answers, one for each warning expected, rows 3 and 5.
        prompts.messageAnswers << mbYes << mbYes;
        int result = -1;
        withSettings(prompts, [&](TfrmConfig* c) {
            typeRequisites(c);
            // 297 and 210 are exactly the limits. The warnings read "равна или превышает", so
            // equality raises rows 3 and 5 as well.
            typeNumber(c->edTestBoxHeight, QStringLiteral("297"));
            typeNumber(c->edTestBoxWidth, QStringLiteral("210"));
            QTest::mouseClick(c->btnSave, Qt::LeftButton);
            // result() is read inside the handler, right after the click has closed the dialog
            // with Accepted.
            result = c->result();
            QVERIFY(!c->isVisible());
        });
        QCOMPARE(warningRows(prompts), (QList<int>{3, 5}));
        QCOMPARE(result, int(QDialog::Accepted));
        RegistryIni ini;
        // The store holds both limits as typed and the name normalised to one blank and upper
        // case.
        QCOMPARE(ini.readFloat("PrinterSettings", "TestBoxHeight", 0), 297.0);
        QCOMPARE(ini.readFloat("PrinterSettings", "TestBoxWidth", 0), 210.0);
        QCOMPARE(ini.readString("MedOrgSettings", "MedOrgName", QString()),
                 QStringLiteral("ГКБ №1"));
        // Saved and loaded again: memory equals the store.
        QCOMPARE(settingsInEffect().PrintSettings.TestBoxHeight, 297.0);
        QCOMPARE(settingsInEffect().OrganisationRequisites.MedOrgName, QStringLiteral("ГКБ №1"));
    }

    void everyWarningInItsOrder() {
        ScriptedPrompter prompts;
        // Eight Yes answers cover every possible warning, so each save goes on through all its
        // checks and stores.
        for (int i = 0; i < 8; ++i) prompts.messageAnswers << mbYes;
        withSettings(prompts, [](TfrmConfig* c) {
            // Blanks only count as no forbidden characters entered (row 1). A name and OGRN with
            // no address still leave a requisite empty (row 8).
            c->edForbiddenSymbols->setText(QStringLiteral("   "));
            c->edTestBoxHeight->setValue(0);
            c->edTestBoxWidth->setValue(0);
            c->edCellWidth->setValue(0);
            c->edMedOrgName->setText(QStringLiteral("ГКБ"));
            c->edLpuOGRN->setText(QStringLiteral("123"));
            c->btnSave->click();
        });
        // Height 0 and width 0 are below 297 and 210; a width of 0 is also not 4.
        QCOMPARE(warningRows(prompts), (QList<int>{1, 2, 4, 6, 7, 8}));
        // Recorded messages and answers are cleared before the second opening, since warningRows
        // reads every message recorded on the prompter.
        prompts.messages.clear();
        prompts.messageAnswers.clear();
        for (int i = 0; i < 8; ++i) prompts.messageAnswers << mbYes;
        // The first save stored the blank characters, the zero cell and the partial requisites,
        // giving rows 1, 6, 7 and 8 again. Height 300 and width 211 now exceed the limits and give
        // rows 3 and 5 instead of 2 and 4.
        withSettings(prompts, [](TfrmConfig* c) {
            c->edTestBoxHeight->setValue(300);
            c->edTestBoxWidth->setValue(211);
            c->btnSave->click();
        });
        QCOMPARE(warningRows(prompts), (QList<int>{1, 3, 5, 6, 7, 8}));
    }

    void cellWidthWarnings_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("rows");
        // Row 6 is an empty cell width and row 7 a width other than 4. 0 gives both, "3,9" and
        // "4,1" give only row 7, and exactly "4,0" gives none, so the save goes ahead without a
        // message.
        QTest::newRow("0") << "0" << QList<int>{6, 7};
        QTest::newRow("4.0") << "4,0" << QList<int>{};
        QTest::newRow("3.9") << "3,9" << QList<int>{7};
        QTest::newRow("4.1") << "4,1" << QList<int>{7};
    }
    void cellWidthWarnings() {
        QFETCH(QString, typed);
        QFETCH(QList<int>, rows);
        ScriptedPrompter prompts;
        // Two answers cover the most warnings any data row expects.
        prompts.messageAnswers << mbYes << mbYes;
        withSettings(prompts, [&](TfrmConfig* c) {
            typeRequisites(c);
            typeNumber(c->edCellWidth, typed);
            QTest::keyClick(c->edCellWidth, Qt::Key_Return);  // OK is the default button
            QVERIFY(!c->isVisible());
        });
        QCOMPARE(warningRows(prompts), rows);
        QCOMPARE(RegistryIni().readFloat("PrinterSettings", "mmCellWidth", -1),
                 typed.replace(',', '.').toDouble());
    }

    void answeringNoKeepsTheWindowOpenWithTheTypedValues() {
        ScriptedPrompter prompts;
        prompts.messageAnswers << mbYes << mbNo;  // Yes to the height, No to the cell
        bool open = false;
        QString name;
        withSettings(prompts, [&](TfrmConfig* c) {
            typeRequisites(c);
            // Height 300 raises row 3, answered Yes. Cell width "3,5" raises row 7, answered No,
            // which stops the save before anything is written.
            typeNumber(c->edTestBoxHeight, QStringLiteral("300"));
            typeNumber(c->edCellWidth, QStringLiteral("3,5"));
            c->btnSave->click();
            // Read inside the handler while the window is still shown after the No answer, with
            // the typed values still in its edits.
            open = c->isVisible();
            name = c->edMedOrgName->text();
            QCOMPARE(c->edTestBoxHeight->value(), 300.0);
            QCOMPARE(c->edCellWidth->value(), 3.5);
            c->btnCancel->click();
        });
        QCOMPARE(warningRows(prompts), (QList<int>{3, 7}));
        QVERIFY(open);
        // Both blanks remain, because the name is normalised only when it is saved.
        QCOMPARE(name, QStringLiteral("ГКБ  №1"));
        // init cleared the store, so the absence of its file shows that nothing at all was
        // written.
        QVERIFY(!QFile::exists(RegistryIni::storePath()));  // nothing saved
    }

    void cancelSavesNothingAndTheNextOpeningReloads() {
        // A stored prefix "Б" shows that Cancel neither overwrites it nor leaves the typed "В" for
        // the next opening.
        RegistryIni().writeString("MedOrgSettings", "CardPrefix", "Б");
        ScriptedPrompter prompts;
        withSettings(prompts, [](TfrmConfig* c) {
            typeRequisites(c);
            c->edPrefix->setText(QStringLiteral("В"));
            c->edCellWidth->setValue(7);
            c->cbxFillType->setCurrentIndex(1);
            c->btnCancel->click();
            QCOMPARE(c->result(), int(QDialog::Rejected));
        });
        QVERIFY(prompts.messages.isEmpty());
        RegistryIni ini;
        QCOMPARE(ini.readString("MedOrgSettings", "CardPrefix", QString()), QStringLiteral("Б"));
        // mmCellWidth was never written, so the 7 typed was dropped.
        QVERIFY(!ini.valueExists("PrinterSettings", "mmCellWidth"));
        // FillType in effect is still 0, not the 1 chosen in the combo.
        QCOMPARE(dataInEffect().FillType, quint8(0));
        // The requisites typed stay in the edits until the next opening: printing reads them.
        QCOMPARE(mainWindow()->organisationText(QStringLiteral("{ЛПУ_Название}")),
                 QStringLiteral("ГКБ  №1"));
        // The next opening reloads from the store. It shows prefix "Б", the default cell width 4
        // and an empty name, because no name was ever stored.
        withSettings(prompts, [](TfrmConfig* c) {
            QCOMPARE(c->edPrefix->text(), QStringLiteral("Б"));
            QCOMPARE(c->edCellWidth->value(), 4.0);
            QCOMPARE(c->edMedOrgName->text(), QString());
            c->btnCancel->click();
        });
    }

    void atSignIsSwallowedInTheForbiddenCharacters() {
        TfrmConfig* c = config();
        c->FormShow();
        const QString before = c->edForbiddenSymbols->text();
        c->edForbiddenSymbols->setFocus();
        // The cursor goes to the end with no selection (end(false)), so the typed characters are
        // added at the end.
        c->edForbiddenSymbols->end(false);
        // A lone "@" leaves the text as before. In " №@ " only the "@" is dropped and " № " is
        // added.
        typeText(c->edForbiddenSymbols, QStringLiteral("@"));
        QCOMPARE(c->edForbiddenSymbols->text(), before);
        typeText(c->edForbiddenSymbols, QStringLiteral(" №@ "));
        QCOMPARE(c->edForbiddenSymbols->text(), before + QStringLiteral(" № "));
    }

    void couponBoxGreysOutAndTicksTheLastLine() {
        ScriptedPrompter prompts;
        // What the window's controls change stays in the window until "OK": "Отмена" leaves
        // the settings in effect as the opening's load put them.
        ProgramSettings shown;
        withSettings(prompts, [&shown](TfrmConfig* c) {
            // The settings in effect are captured as this opening loaded them, to compare with
            // what is in effect after Cancel.
            shown = settingsInEffect();
            QVERIFY(!c->cbNoCutOffCouponPrint->isChecked());
            QVERIFY(c->cbNoLastLinePrint->isEnabled());
            QVERIFY(!c->cbNoLastLinePrint->isChecked());
            // The click lands 5 pixels from the left edge and at half the height, inside the check
            // box, so it toggles the box just as a user's click would.
            QTest::mouseClick(c->cbNoCutOffCouponPrint, Qt::LeftButton, {},
                              QPoint(5, c->cbNoCutOffCouponPrint->height() / 2));
            QVERIFY(c->cbNoCutOffCouponPrint->isChecked());
            QVERIFY(!c->cbNoLastLinePrint->isEnabled());
            QVERIFY(c->cbNoLastLinePrint->isChecked());
            QVERIFY(!settingsInEffect().PrintSettings.NoCutOffCouponPrint);
            QVERIFY(!settingsInEffect().PrintSettings.NoLastLinePrint);
            QTest::mouseClick(c->cbNoCutOffCouponPrint, Qt::LeftButton, {},
                              QPoint(5, c->cbNoCutOffCouponPrint->height() / 2));
            // Unticking the coupon box enables the last-line box again but leaves it ticked.
            QVERIFY(c->cbNoLastLinePrint->isEnabled());
            QVERIFY(c->cbNoLastLinePrint->isChecked());
            // Further changes to the grid, the coupon box, the height, the prefix, the forbidden
            // characters and the name. Cancel must drop every one of them.
            QTest::mouseClick(c->cbPrintGrid, Qt::LeftButton, {},
                              QPoint(5, c->cbPrintGrid->height() / 2));
            QTest::mouseClick(c->cbNoCutOffCouponPrint, Qt::LeftButton, {},
                              QPoint(5, c->cbNoCutOffCouponPrint->height() / 2));
            c->edTestBoxHeight->setValue(250);
            c->edPrefix->setText(QStringLiteral("Б"));
            c->edForbiddenSymbols->setText(QStringLiteral("#"));
            c->edMedOrgName->setText(QStringLiteral("ПОЛИКЛИНИКА"));
            c->btnCancel->click();
        });
        const ProgramSettings& now = settingsInEffect();
        QCOMPARE(now.PrintSettings.NoCutOffCouponPrint, shown.PrintSettings.NoCutOffCouponPrint);
        QCOMPARE(now.PrintSettings.NoLastLinePrint, shown.PrintSettings.NoLastLinePrint);
        QCOMPARE(now.PrintSettings.PrintGrid, shown.PrintSettings.PrintGrid);
        QCOMPARE(now.PrintSettings.TestBoxHeight, shown.PrintSettings.TestBoxHeight);
        QCOMPARE(now.PrintSettings.CardPrefix, shown.PrintSettings.CardPrefix);
        QVERIFY(now.PrintSettings.ForbiddenSet == shown.PrintSettings.ForbiddenSet);
        QCOMPARE(now.ForbiddenSymbols, shown.ForbiddenSymbols);
        QCOMPARE(now.OrganisationRequisites.MedOrgName, shown.OrganisationRequisites.MedOrgName);
        // NoLastLinePrint never reached the store.
        QVERIFY(!RegistryIni().valueExists("PrinterSettings", "NoLastLinePrint"));
    }

    void fontButtonTakesEffectAtOnce() {
        ScriptedPrompter prompts;
        FontChoice bold;
        // One answer is queued for the font dialogs of this handler. The second click finds none,
        // which the existing comment below treats as a cancelled dialog.
        bold.font = QFont(QStringLiteral("Liberation Sans"));
        bold.font.setPointSize(12);
        bold.font.setBold(true);
        bold.color = QColor(0, 0, 255);
        prompts.fontAnswers << bold;
        QString caption;
        withSettings(prompts, [&](TfrmConfig* c) {
            QCOMPARE(c->pnlFont->text(), QStringLiteral("Arial, 9 пт"));
            c->btnFont->click();
            caption = c->pnlFont->text();
            QCOMPARE(c->pnlFont->font().family(), QStringLiteral("Liberation Sans"));
            QVERIFY(c->pnlFont->font().bold());
            QCOMPARE(c->pnlFontColor->palette().color(QPalette::Window), QColor(0, 0, 255));
            // A cancelled dialog changes nothing.
            c->btnFont->click();
            QCOMPARE(c->pnlFont->text(), caption);
            c->btnCancel->click();
        });
        QCOMPARE(prompts.fontDialogs, 2);
        QCOMPARE(caption, QStringLiteral("Liberation Sans, 12 пт, Жирный"));
        // Although the window was cancelled, the printer's font already holds the first choice:
        // the font button applies it to the printer when chosen, not on OK.
        const PrintFontState& font = systemPrinter().font();
        QCOMPARE(font.name, QStringLiteral("Liberation Sans"));
        QCOMPARE(font.size, 12);
        QVERIFY(font.hasStyle(PrintFontState::Bold));
        QCOMPARE(font.color, 0xFF0000);  // Windows order: blue in the high byte

        FontChoice all;
        all.font = QFont(QStringLiteral("Liberation Serif"));
        all.font.setPointSize(10);
        all.font.setBold(true);
        all.font.setItalic(true);
        all.font.setUnderline(true);
        all.font.setStrikeOut(true);
        all.color = Qt::black;
        prompts.fontAnswers << all;
        prompts.messageAnswers << mbYes;  // the requisites
        withSettings(prompts, [&](TfrmConfig* c) {
            // The opening loaded the stored font again.
            QCOMPARE(c->pnlFont->text(), QStringLiteral("Arial, 9 пт"));
            c->btnFont->click();
            caption = c->pnlFont->text();
            // OK stores the font chosen in this opening; the one Yes queued answers the requisites
            // warning, since no requisites were typed here.
            c->btnSave->click();
        });
        QCOMPARE(
            caption,
            QStringLiteral("Liberation Serif, 10 пт, Жирный, Курсив, Подчеркнутый, Зачеркнутый"));
        RegistryIni ini;
        QCOMPARE(ini.readString("PrinterSettings", "FontName", QString()),
                 QStringLiteral("Liberation Serif"));
        QCOMPARE(ini.readInteger("PrinterSettings", "FontSize", 0), 10);
        // The strike-out style is kept in the store as a boolean of its own.
        QVERIFY(ini.readBool("PrinterSettings", "FontStrikeOut", false));
    }

    void printerButtonShowsTheChosenPrinter() {
        ScriptedPrompter prompts;
        const QString pdf = testTempDir() + QStringLiteral("/printer.pdf");
        // The dialog answer sends output to a PDF file, so the printer panel shows the PDF
        // printer.
        prompts.printerAnswer = pdfAnswer(pdf);
        QString shown;
        withSettings(prompts, [&](TfrmConfig* c) {
            c->btnPrinter->click();
            shown = c->pnlPrinter->text();
            // Replaced inside the handler, which captures prompts by reference. The next printer
            // dialog is then refused, and the panel must keep its text.
            prompts.printerAnswer = [](QPrinter&) { return false; };
            c->btnPrinter->click();
            QCOMPARE(c->pnlPrinter->text(), shown);
            c->btnCancel->click();
        });
        QPrinter& printer = systemPrinter().printer();
        // The panel names the printer with its page size in device pixels, read here from the
        // shared printer after the window closed.
        QCOMPARE(shown, QStringLiteral("Печать в файл PDF (%1x%2 px)")
                            .arg(printer.width())
                            .arg(printer.height()));
        // Over 9000 pixels across an A4 width of about 8.27 inches means more than about 1088 dpi.
        // testPageIntoAPdf finds 1200.
        QVERIFY(printer.width() > 9000);
    }

    void savingLoadsAgainAndArrangesTheMainWindowsTabs() {
        ScriptedPrompter prompts;
        withSettings(prompts, [](TfrmConfig* c) {
            typeRequisites(c);
            // Index 1 selects the second item of each combo: "2. Только работодатель" and "2. База
            // данных".
            c->cbxFillType->setCurrentIndex(1);
            c->cbxSaveType->setCurrentIndex(1);
            // The lower-case "к" is stored upper-cased as "К".
            c->edPrefix->setText(QStringLiteral("к"));
            c->btnSave->click();
            // Filled again from what was loaded.
            QCOMPARE(c->edPassword->text(), QStringLiteral("************"));
            QCOMPARE(c->edMedOrgName->text(), QStringLiteral("ГКБ №1"));
        });
        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(dataInEffect().FillType, quint8(1));
        QCOMPARE(dataInEffect().SaveType, quint8(1));
        QCOMPARE(settingsInEffect().PrintSettings.CardPrefix, QStringLiteral("К"));
        // With FillType 1 only the employer tab is visible and it becomes the current page. Saving
        // FillType 0 below shows the patient tab and hides the employer tab again.
        QTabWidget* pages = mainWindow()->pageControl();
        QVERIFY(!pages->isTabVisible(int(FieldTab::Patient)));
        QVERIFY(pages->isTabVisible(int(FieldTab::Employer)));
        QCOMPARE(pages->currentIndex(), int(FieldTab::Employer));

        withSettings(prompts, [](TfrmConfig* c) {
            typeRequisites(c);
            c->cbxFillType->setCurrentIndex(0);
            c->btnSave->click();
        });
        QVERIFY(pages->isTabVisible(int(FieldTab::Patient)));
        QVERIFY(!pages->isTabVisible(int(FieldTab::Employer)));
    }

    // "OK" with another storage switches where "Сохранить" writes at once, both ways: into the
    // register (here without a database: refused with its message, no file dialog), then into
    // a text file again.
    void savingSwitchesWhereTheCertificateIsSaved() {
        ScriptedPrompter prompts;
        // Each call saves the chosen storage, then clears the recorded messages and file dialogs
        // before the main window's Save, so only what that Save raised is checked.
        const auto storeIn = [&](int saveType) {
            withSettings(prompts, [saveType](TfrmConfig* c) {
                typeRequisites(c);
                c->cbxSaveType->setCurrentIndex(saveType);
                c->btnSave->click();
            });
            prompts.messages.clear();
            prompts.fileDialogs.clear();
            mainWindow()->btnSave->click();
        };
        storeIn(1);
        QCOMPARE(dataInEffect().SaveType, quint8(1));
        QVERIFY(prompts.fileDialogs.isEmpty());
        // SaveType 1 with no database gives the not-connected message and no file dialog, and
        // leaves Update enabled. SaveType 0 opens one save dialog with the certificate caption and
        // disables Update.
        QCOMPARE(prompts.messageTexts(), QStringList{notConnectedMessage()});
        QVERIFY(mainWindow()->btnUpdate->isEnabled());
        storeIn(0);
        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(prompts.fileDialogs.size(), 1);
        QCOMPARE(prompts.fileDialogs.first().caption,
                 QStringLiteral("Сохранить листок нетрудоспособности"));
        QVERIFY(!mainWindow()->btnUpdate->isEnabled());
    }

    void databaseButtonOpensTheDatabaseWindow() {
        ScriptedPrompter prompts;
        withSettings(prompts, [&](TfrmConfig* c) {
            c->btnDBConfig->click();
            c->btnCancel->click();
        });
        // The database window opened modally on top of the settings window, and in that order.
        QCOMPARE(prompts.modalWindows, (QStringList{"frmConfig", "frmParamSet"}));
    }

    void testPageQuestionAnsweredNo() {
        ScriptedPrompter prompts;
        prompts.messageAnswers << mbNo;
        // The button is clicked on the window object without opening it, so the test page question
        // is the first prompt recorded.
        config()->btnPrintTest->click();
        QCOMPARE(prompts.messages.size(), 1);
        const MessageRequest& m = prompts.messages.first();
        QCOMPARE(m.caption, applicationTitle());
        QCOMPARE(m.text, QStringLiteral("Распечатать тестовую страницу для настройки принтера?"));
        QCOMPARE(m.icon, MsgIcon::Question);
        QCOMPARE(m.buttons, mbYes | mbNo);
        // Answering No opens no printer dialog.
        QCOMPARE(prompts.printerDialogs, 0);
    }

    void testPageIntoAPdf() {
        ScriptedPrompter prompts;
        prompts.messageAnswers << mbYes;
        const QString pdf = testTempDir() + QStringLiteral("/test page.pdf");
        // Removed first so readBack cannot read a PDF left by an earlier run.
        QFile::remove(pdf);
        prompts.printerAnswer = pdfAnswer(pdf);
        RecordingCanvas tap;
        // The recorder receives the canvas calls of the print in order and is removed again right
        // after the click.
        setPrinterCanvasTap(&tap);
        // Kept to check that the print font is restored at the end and that the printer's own font
        // is left as it was.
        const PrintFontState fontBefore = systemPrinter().font();
        config()->btnPrintTest->click();
        setPrinterCanvasTap(nullptr);
        QVERIFY2(prompts.messages.size() == 1, qPrintable(prompts.messageTexts().join('|')));
        QCOMPARE(prompts.printerDialogs, 1);

        QPrinter& printer = systemPrinter().printer();
        const int W = printer.width();
        const int H = printer.height();
        // At 1200 dpi, 300 printer pixels are 6.35 mm. All expected positions below are in these
        // pixels.
        QCOMPARE(printer.resolution(), 1200);

        using Call = RecordingCanvas::Call;
        const QList<Call> frames = tap.callsOf(Call::Frame);
        // Two frames: the page border from (0, 0) to (W-1, H-1), and a square from (300, 300) to
        // (4300, 4300), 4000 pixels a side with its centre at (2300, 2300).
        QCOMPARE(frames.size(), 2);
        QCOMPARE(QRect(QPoint(frames[0].x1, frames[0].y1), QPoint(frames[0].x2, frames[0].y2)),
                 QRect(QPoint(0, 0), QPoint(W - 1, H - 1)));
        QCOMPARE(QRect(QPoint(frames[1].x1, frames[1].y1), QPoint(frames[1].x2, frames[1].y2)),
                 QRect(QPoint(300, 300), QPoint(4300, 4300)));
        QCOMPARE(frames[0].color, QColor(Qt::black));

        // The texts at their computed positions, measured as the printer measures them.
        QFont font;
        int angle = 0;
        QMap<QString, QPoint> at;
        QMap<QString, QFont> fontOf;
        QMap<QString, int> angleOf;
        // The calls are replayed in order, and each text is stored with the position, the font and
        // the angle last set before it was drawn. A text drawn twice keeps its last position.
        for (const Call& c : tap.calls) {
            if (c.kind == Call::Font) font = c.font;
            // The angle arrives in the call's width field.
            if (c.kind == Call::Angle) angle = c.width;
            if (c.kind == Call::Text) {
                at[c.text] = QPoint(c.x1, c.y1);
                fontOf[c.text] = font;
                angleOf[c.text] = angle;
            }
        }
        // Widths and heights are measured with QFontMetrics on the printer device, the same
        // measure the drawing uses, so the expected positions can match exactly.
        auto width = [&](const QString& text) {
            return QFontMetrics(QFont(fontOf[text], &printer), &printer).horizontalAdvance(text);
        };
        auto height = [&](const QString& text) {
            return QFontMetrics(QFont(fontOf[text], &printer), &printer).height();
        };
        // std::nearbyint rounds in the current floating-point rounding mode, which is to nearest
        // by default, with halves going to the even neighbour.
        auto r = [](double v) { return int(std::nearbyint(v)); };
        const QString test = QStringLiteral("ТЕСТ");
        // The text is centred on (2300, 2300): its start lies half its width to the left of the
        // centre and half its height above it.
        QCOMPARE(at[test], QPoint(r(2300 - width(test) / 2.0), r(2300 - height(test) / 2.0)));
        QCOMPARE(fontOf[test].pointSize(), 36);
        QVERIFY(fontOf[test].bold());
        QCOMPARE(fontOf[test].family(), QStringLiteral("Courier Cyr"));
        const QString top = QStringLiteral("ВЕРХНЯЯ ГРАНИЦА ПЕЧАТИ");
        // The top line is centred across the width W, at y = H / 300 * 3, which is one hundredth
        // of the page height.
        QCOMPARE(at[top], QPoint(r(W / 2.0 - width(top) / 2.0), r(H / 300.0 * 3)));
        QCOMPARE(fontOf[top].pointSize(), 11);
        QVERIFY(!fontOf[top].bold());
        const QString across = QStringLiteral("ГОРИЗОНТАЛЬНЫЙ РАЗМЕР ПРЯМОУГОЛЬНИКА (В ММ)");
        // The x is clamped at 0, so a text wider than 4600 pixels would start at the page edge.
        // The line sits 300 pixels below the top line.
        QCOMPARE(at[across],
                 QPoint(qMax(0, r(2300 - width(across) / 2.0)), r(H / 300.0 * 3 + 300)));
        const QString left = QStringLiteral("ЛЕВАЯ ГРАНИЦА ПЕЧАТИ");
        QCOMPARE(angleOf[left], 900);
        // An angle of 900 is 90 degrees in tenths. The rotated text starts at x = W / 100, with
        // its start half its width below the page middle, so it is centred along the side.
        QCOMPARE(at[left], QPoint(r(W / 200.0 * 2), r(H / 2.0 + width(left) / 2.0)));
        QVERIFY(qAbs(height(left) - 100) <= 2);  // 100 units of cell height
        const QString down = QStringLiteral("ВЕРТИКАЛЬНЫЙ РАЗМЕР ПРЯМОУГОЛЬНИКА (В ММ)");
        QCOMPARE(angleOf[down], 900);
        QCOMPARE(at[down], QPoint(r(W / 200.0 * 2 + 300), r(2300 + width(down) / 2.0)));
        // The last brush set is Clear, so nothing drawn afterwards is filled.
        QCOMPARE(tap.callsOf(Call::Brush).last().brush, Canvas::BrushStyle::Clear);
        // The print font is restored at the end, and the printer's own font is untouched.
        QCOMPARE(tap.calls.last().kind, Call::Font);
        QCOMPARE(tap.calls.last().font, fontBefore.toFont());
        QCOMPARE(tap.callsOf(Call::Angle).last().width, 0);
        QCOMPARE(systemPrinter().font().name, fontBefore.name);
        QCOMPARE(systemPrinter().font().size, fontBefore.size);

        // The PDF itself: "ТЕСТ" centred on (2300, 2300) printer pixels ...
        const QList<Glyph> words = readBack(pdf);
        // 48.7 mm is 2300 pixels at 1200 dpi: 2300 / 1200 * 25.4 ≈ 48.68. nearest looks for the
        // word closest to that point.
        const Glyph* word = nearest(words, test, 48.7, 48.7);
        QVERIFY(word);
        const double cx = word->xMm / 25.4 * 1200;
        const double cy = word->yMm / 25.4 * 1200;
        // The allowed error is 12 pixels (about 0.25 mm) across and 24 pixels (about 0.51 mm)
        // down.
        QVERIFY2(qAbs(cx - 2300) < 12 && qAbs(cy - 2300) < 24,
                 qPrintable(QStringLiteral("%1, %2").arg(cx).arg(cy)));
        QVERIFY(nearest(words, QStringLiteral("ВЕРХНЯЯ"), 105, 1));

        // ... and the frame on the very edge of the page: the corners rendered at the printer's
        // own resolution.
        const QString corner = testTempDir() + QStringLiteral("/corner");
        // Two 64 by 64 pixel crops, top left and bottom right of the page. The frame lines fall on
        // column and row 0 in the first crop and on 63 in the second.
        for (const QPoint& origin : {QPoint(0, 0), QPoint(W - 64, H - 64)}) {
            QFile::remove(corner + QStringLiteral(".pgm"));
            // pdftoppm renders at the printer's 1200 dpi in grey with vector anti-aliasing off, so
            // a line one pixel wide comes out fully dark. -singlefile writes corner.pgm with no
            // page number in its name.
            runTool(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-r"), QStringLiteral("1200"), QStringLiteral("-x"),
                     QString::number(origin.x()), QStringLiteral("-y"), QString::number(origin.y()),
                     QStringLiteral("-W"), QStringLiteral("64"), QStringLiteral("-H"),
                     QStringLiteral("64"), QStringLiteral("-gray"), QStringLiteral("-aaVector"),
                     QStringLiteral("no"), QStringLiteral("-singlefile"), pdf, corner});
            QImage image(corner + QStringLiteral(".pgm"));
            QVERIFY(!image.isNull());
            const int edge = origin.x() == 0 ? 0 : 63;
            // Positions 8 to 55 along both edge lines must be dark, which leaves 8 pixels at each
            // end unchecked. Column 32 must be paper at every row except 32.
            for (int i = 8; i < 56; ++i) {
                QVERIFY2(dark(image, edge, i) && dark(image, i, edge),
                         qPrintable(QStringLiteral("%1 at %2").arg(edge).arg(i)));
                QVERIFY(!dark(image, 32, i) || i == 32);  // inside the frame: paper
            }
        }
    }

    // Every text of the test page lies on the printable area (a PDF file: the whole sheet),
    // whatever the printer's resolution, read back from the PDF file.
    void testPageTextsStayInsideTheArea_data() {
        // Three fixed resolutions, then whatever the program's own printer and a default QPrinter
        // report in PDF mode. Those two row names carry their numbers.
        QTest::addColumn<int>("dpi");
        QTest::newRow("300 dpi") << 300;
        QTest::newRow("600 dpi") << 600;
        QTest::newRow("1200 dpi") << 1200;
        // The program's own printer object printing into a PDF file, and a PDF printer of
        // Qt's default (screen) resolution.
        QPrinter& own = systemPrinter().printer();
        // The shared printer is switched to PDF output inside the data function, before any row
        // runs. init resets it again before each row.
        own.setOutputFormat(QPrinter::PdfFormat);
        QTest::addRow("program's pdf printer, %d dpi", own.resolution()) << own.resolution();
        QPrinter screen;
        screen.setOutputFormat(QPrinter::PdfFormat);
        QTest::addRow("pdf printer, %d dpi", screen.resolution()) << screen.resolution();
    }
    void testPageTextsStayInsideTheArea() {
        QFETCH(int, dpi);
        ScriptedPrompter prompts;
        prompts.messageAnswers << mbYes;
        const QString pdf = testTempDir() + QStringLiteral("/test page %1.pdf").arg(dpi);
        QFile::remove(pdf);
        // The PDF answer is applied first and the row's resolution after it, so the resolution set
        // last is the one used.
        prompts.printerAnswer = [pdf, dpi](QPrinter& p) {
            pdfAnswer(pdf)(p);
            p.setResolution(dpi);
            return true;
        };
        config()->btnPrintTest->click();
        QCOMPARE(systemPrinter().printer().resolution(), dpi);
        const QList<Glyph> words = readBack(pdf);
        // Each word must occur at least once among the glyphs read back; on failure every word
        // read is listed.
        for (const char* word :
             {"ТЕСТ", "ВЕРХНЯЯ", "ГОРИЗОНТАЛЬНЫЙ", "ЛЕВАЯ", "ВЕРТИКАЛЬНЫЙ", "ОБЛАСТЬ", "ОТ"}) {
            bool found = false;
            QStringList read;
            for (const Glyph& g : words) {
                found = found || g.text == QString::fromUtf8(word);
                read << g.text;
            }
            QVERIFY2(found, qPrintable(QString::fromUtf8(word) + QStringLiteral(" not in: ") +
                                       read.join(QLatin1Char(' '))));
        }
        // The sheet, with 0.3 mm for poppler's boxes, which follow the font's size rather than
        // its ink.
        const QRectF sheet(-0.3, -0.3, 210.6, 297.6);
        for (const Glyph& g : words)
            QVERIFY2(sheet.contains(g.boxMm),
                     qPrintable(QStringLiteral("\"%1\" at %2, %3 - %4, %5 mm")
                                    .arg(g.text)
                                    .arg(g.boxMm.left())
                                    .arg(g.boxMm.top())
                                    .arg(g.boxMm.right())
                                    .arg(g.boxMm.bottom())));
    }

    // --- Calibration a clerk can trust --------------------------------------------------------

    void millimetreEditsTakeWhatIsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        // The columns are the text typed, whether the edit takes it, the value afterwards and the
        // text shown after leaving. A rejected text keeps the stored 3.5 and stays shown as typed.
        QTest::newRow("point") << "6.35" << true << 6.35 << "6,35 мм";
        QTest::newRow("comma") << "6,35" << true << 6.35 << "6,35 мм";
        QTest::newRow("with unit") << "4,5 мм" << true << 4.5 << "4,5 мм";
        QTest::newRow("unit, no blank") << "4.5мм" << true << 4.5 << "4,5 мм";
        QTest::newRow("three decimals") << "288.575" << true << 288.575 << "288,575 мм";
        QTest::newRow("groups") << "1 287,5" << true << 1287.5
                                << QString("1") + QChar(0xA0) + "287,5 мм";
        // A negative value is taken and shown as "- 2 мм".
        QTest::newRow("negative") << "-2" << true << -2.0 << "- 2 мм";
        QTest::newRow("letters") << "abc" << false << 3.5 << "abc";
        QTest::newRow("two separators") << "6,3.5" << false << 3.5 << "6,3.5";
        QTest::newRow("text after the unit") << "12 мм 3" << false << 3.5 << "12 мм 3";
        QTest::newRow("another unit") << "6,35 см" << false << 3.5 << "6,35 см";
    }
    void millimetreEditsTakeWhatIsTyped() {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(double, value);
        QFETCH(QString, shown);
        // 3.5 is stored first, so a rejected input has a known earlier value to keep.
        RegistryIni().writeFloat("PrinterSettings", "PrintArea_LeftMargin", 3.5);
        ScriptedPrompter prompts;
        prompts.messageAnswers << mbYes;  // the requisites, should the save go on
        withSettings(prompts, [&](TfrmConfig* c) {
            typeRequisites(c);
            typeThroughWindow(c->edPrintArea_LeftMargin, typed);
            QCOMPARE(c->edPrintArea_LeftMargin->text(), shown);
            QCOMPARE(c->edPrintArea_LeftMargin->value(), value);
            QCOMPARE(c->edPrintArea_LeftMargin->isValid(), taken);
            // A rejected text marks the edit and shows the explanation label, with the text quoted
            // in it. A taken text does neither.
            QCOMPARE(hasWarningMark(c->edPrintArea_LeftMargin), !taken);
            QCOMPARE(c->lbMillimetreProblem->isVisibleTo(c), !taken);
            if (!taken)
                QCOMPARE(c->lbMillimetreProblem->text(),
                         QStringLiteral("\"%1\" - не число миллиметров: введите число, например "
                                        "6,35 или 6.35 (можно с \"мм\")")
                             .arg(typed));
            // With a taken value OK closes the window. With a rejected one it refuses with a
            // message, the window stays open, and Cancel closes it.
            QTest::mouseClick(c->btnSave, Qt::LeftButton);
            QCOMPARE(c->isVisible(), !taken);
            if (c->isVisible()) c->btnCancel->click();
        });
        if (taken) {
            QVERIFY(prompts.messages.isEmpty());
            QCOMPARE(RegistryIni().readFloat("PrinterSettings", "PrintArea_LeftMargin", -1), value);
        } else {
            QCOMPARE(prompts.messages.size(), 1);
            QCOMPARE(prompts.messages.first().caption, QStringLiteral("Неверное значение"));
            QCOMPARE(prompts.messages.first().text,
                     QStringLiteral("Отступ от левого края бумажного листа: \"%1\" - не число "
                                    "миллиметров: введите число, например 6,35 или 6.35 (можно с "
                                    "\"мм\").\r\n\r\nНастройки не сохранены.")
                         .arg(typed));
            // Nothing saved: the stored value is the one before.
            QVERIFY(!RegistryIni().valueExists("PrinterSettings", "PrinterName"));
            QCOMPARE(RegistryIni().readFloat("PrinterSettings", "PrintArea_LeftMargin", -1), 3.5);
        }
    }

    void storedPrecisionIsShown() {
        RegistryIni ini;
        // Stored with three and with four decimals. The edits show every stored decimal, and a
        // save without editing writes the values back exactly.
        ini.writeFloat("PrinterSettings", "TestBoxHeight", 288.575);
        ini.writeFloat("PrinterSettings", "TestBoxWidth", 197.2098);
        ScriptedPrompter prompts;
        withSettings(prompts, [](TfrmConfig* c) {
            QCOMPARE(c->edTestBoxHeight->text(), QStringLiteral("288,575 мм"));
            QCOMPARE(c->edTestBoxWidth->text(), QStringLiteral("197,2098 мм"));
            // Saved untouched: the value stays what was stored.
            typeRequisites(c);
            c->btnSave->click();
        });
        QCOMPARE(RegistryIni().readFloat("PrinterSettings", "TestBoxHeight", 0), 288.575);
        QCOMPARE(RegistryIni().readFloat("PrinterSettings", "TestBoxWidth", 0), 197.2098);
    }

    // The printer is stored by name beside its index; on load the name wins; a stored printer
    // the system lacks is named in the window and before printing, and kept on saving.
    void printerByName() {
        if (spoolerQueues.isEmpty()) QSKIP("no print server in this run (QUENDRAL_TEST_CUPS)");
        const QString a = spoolerQueues.value(0), b = spoolerQueues.value(1);
        const QStringList names = SystemPrinter::printerNames();
        RegistryIni ini;
        // PrinterIndex points at queue a while PrinterName names queue b. After loading, b is
        // selected, so the name decides.
        ini.writeInteger("PrinterSettings", "PrinterIndex", int(names.indexOf(a)));
        ini.writeString("PrinterSettings", "PrinterName", b);
        LoadSettings(settingsInEffect());
        QCOMPARE(systemPrinter().printerName(), b);
        ScriptedPrompter prompts;
        withSettings(prompts, [](TfrmConfig* c) {
            typeRequisites(c);
            c->btnSave->click();
        });
        // Saving writes the name together with b's current index in the system's printer list.
        QCOMPARE(ini.readString("PrinterSettings", "PrinterName", QString()), b);
        QCOMPARE(ini.readInteger("PrinterSettings", "PrinterIndex", -2),
                 int(SystemPrinter::printerNames().indexOf(b)));

        // A name the system lacks: it appears in the printer panel and in the calibration label,
        // and the next save writes it back unchanged.
        ini.writeString("PrinterSettings", "PrinterName", QStringLiteral("Снятый_принтер"));
        prompts.messages.clear();
        withSettings(prompts, [](TfrmConfig* c) {
            QCOMPARE(c->pnlPrinter->text(),
                     QStringLiteral("Принтер \"Снятый_принтер\" из настроек в системе не найден"));
            QVERIFY(c->lbCalibrationPrinter->text().startsWith(
                QStringLiteral("Калибровка принтера \"Снятый_принтер\", которого нет в системе.")));
            typeRequisites(c);
            c->btnSave->click();
        });
        QCOMPARE(ini.readString("PrinterSettings", "PrinterName", QString()),
                 QStringLiteral("Снятый_принтер"));
        // Before printing: said first, then the dialog.
        prompts.printerAnswer = [](QPrinter&) { return false; };
        config()->btnPrintTest->click();  // the test page question answered with its default
        prompts.messages.clear();
        // On this click the question is answered Yes. Message 0 is the test page question and
        // message 1 the notice of the missing printer, then the printer dialog opens and is
        // refused.
        prompts.messageAnswers = {mbYes};
        config()->btnPrintTest->click();
        QCOMPARE(prompts.messageTexts().value(1),
                 QStringLiteral("Принтер \"Снятый_принтер\", выбранный в настройках программы, в "
                                "системе не найден. Выберите принтер в окне печати и проверьте его "
                                "калибровку."));
        // Counted over both test page clicks: each of them reached the printer dialog.
        QCOMPARE(prompts.printerDialogs, 2);
    }

    // OK with the four values as the window showed them stores no calibration: neither the
    // printer's own nor the values of PrinterSettings, and the window does not then call the
    // printer calibrated. A value typed is stored, as a stored one stays when untouched.
    void okWithoutChangesStoresNoCalibration_data() {
        QTest::addColumn<bool>("stored");    // the store holds values of PrinterSettings already
        QTest::addColumn<QString>("typed");  // into the top margin; empty: nothing typed
        QTest::newRow("fresh, untouched") << false << QString();
        // 5.5 is typed with a decimal comma on a fresh store and with a point on a store that
        // holds a margin.
        QTest::newRow("fresh, measured") << false << QStringLiteral("5,5");
        QTest::newRow("stored, untouched") << true << QString();
        QTest::newRow("stored, measured") << true << QStringLiteral("5.5");
    }
    void okWithoutChangesStoresNoCalibration() {
        QFETCH(bool, stored);
        QFETCH(QString, typed);
        // 3.25 is stored only in the stored rows, then loaded so that the window shows it.
        if (stored) RegistryIni().writeFloat("PrinterSettings", "PrintArea_TopMargin", 3.25);
        LoadSettings(settingsInEffect());
        // The name of the printer in effect. When it is empty there is no printer under which its
        // own calibration could be stored.
        const QString printer = systemPrinter().printerName();
        ScriptedPrompter prompts;
        prompts.messageAnswers << mbYes << mbYes;  // a frame of 210 mm or more, should it come
        QString before;
        withSettings(prompts, [&](TfrmConfig* c) {
            before = c->lbCalibrationPrinter->text();
            typeRequisites(c);
            if (!typed.isEmpty()) typeThroughWindow(c->edPrintArea_TopMargin, typed);
            QTest::mouseClick(c->btnSave, Qt::LeftButton);
            QVERIFY(!c->isVisible());
        });
        RegistryIni ini;
        // The expected top margin: 3.25 stays, or nothing (-1) when untouched, while a typed value
        // stores 5.5.
        const double top = typed.isEmpty() ? (stored ? 3.25 : -1) : 5.5;
        QCOMPARE(ini.readFloat("PrinterSettings", "PrintArea_TopMargin", -1), top);
        // Typing one value stores the whole group, the width included. An untouched OK stores none
        // of the four.
        QCOMPARE(ini.valueExists("PrinterSettings", "TestBoxWidth"), !typed.isEmpty());
        PrinterCalibration own;
        // The printer's own calibration exists only when a value was typed and a printer is
        // selected.
        QCOMPARE(readPrinterCalibration(printer, &own), !typed.isEmpty() && !printer.isEmpty());
        // Opened again: what it says of the calibration is what it said before, unless measured.
        withSettings(prompts, [&](TfrmConfig* c) {
            if (typed.isEmpty())
                QCOMPARE(c->lbCalibrationPrinter->text(), before);
            else if (!printer.isEmpty())
                QCOMPARE(c->lbCalibrationPrinter->text(),
                         QStringLiteral("Калибровка принтера \"%1\" измерена и сохранена.")
                             .arg(printer));
            c->btnCancel->click();
        });
    }

    // At start the stored printer waits for the printer's first use: then it is selected and
    // its own calibration put into effect, as a load selects and applies them at once.
    void storedPrinterSelectedWhenFirstUsed_data() {
        QTest::addColumn<bool>("installed");  // the stored printer is one of the system's
        QTest::newRow("installed") << true;
        QTest::newRow("missing") << false;
    }
    void storedPrinterSelectedWhenFirstUsed() {
        QFETCH(bool, installed);
        if (installed && spoolerQueues.isEmpty())
            QSKIP("no print server in this run (QUENDRAL_TEST_CUPS)");
        const QString name = installed ? spoolerQueues.value(1) : QStringLiteral("Снятый_принтер");
        // Six values in the order of the edits: left 4.25, top 5.5, height 280.125, width 199.75,
        // then 4 and 5.
        writePrinterCalibration(name, {4.25, 5.5, 280.125, 199.75, 4, 5});
        RegistryIni().writeString("PrinterSettings", "PrinterName", name);
        systemPrinter().reset();
        // This loader defers the selection: the printer is not chosen yet, and the default frame
        // width stays in effect until the first use.
        loadSettingsSelectingPrinterWhenUsed(settingsInEffect());
        QVERIFY(systemPrinter().selectionPending());
        QCOMPARE(settingsInEffect().PrintSettings.TestBoxWidth, SettingsDefaults::TestBoxWidth);
        // The first use.
        QCOMPARE(systemPrinter().missingPrinter(), installed ? QString() : name);
        QVERIFY(!systemPrinter().selectionPending());
        if (installed) QCOMPARE(systemPrinter().printerName(), name);
        // A printer the system lacks keeps the stored values until a printer is chosen.
        QCOMPARE(settingsInEffect().PrintSettings.TestBoxWidth,
                 installed ? 199.75 : SettingsDefaults::TestBoxWidth);
    }

    // Picking a printer puts its own stored calibration into the edits, and says so.
    void pickingAPrinterAppliesItsOwnCalibration() {
        if (spoolerQueues.isEmpty()) QSKIP("no print server in this run (QUENDRAL_TEST_CUPS)");
        const QString a = spoolerQueues.value(0), b = spoolerQueues.value(1);
        // Calibration is stored for b only. a is the printer in effect and has never been
        // calibrated.
        writePrinterCalibration(b, {4.25, 5.5, 280.125, 199.75, 4, 5});
        RegistryIni().writeString("PrinterSettings", "PrinterName", a);
        LoadSettings(settingsInEffect());
        ScriptedPrompter prompts;
        withSettings(prompts, [&](TfrmConfig* c) {
            // Never calibrated: the printable area its driver reports, said to be no measurement.
            QVERIFY2(c->lbCalibrationPrinter->text().startsWith(
                         QStringLiteral("Принтер \"%1\" еще не откалиброван: показана область "
                                        "печати, которую сообщает его драйвер (значения не "
                                        "измерены). Чтобы бланк печатался точно, нажмите "
                                        "\"Тест\"")
                             .arg(a)),
                     qPrintable(c->lbCalibrationPrinter->text()));
            // With no calibration the edits show the printable rectangle the driver reports for a,
            // in millimetres.
            const QRectF area = queueTarget(a).printableRectMm();
            QCOMPARE(c->edPrintArea_TopMargin->value(), area.top());
            QCOMPARE(c->edTestBoxWidth->value(), area.width());
            // The printer dialog answers with queue b. Choosing it loads b's stored calibration
            // into the edits and the label.
            prompts.printerAnswer = queueAnswer(b);
            c->btnPrinter->click();
            QCOMPARE(c->edPrintArea_LeftMargin->value(), 4.25);
            QCOMPARE(c->edTestBoxHeight->text(), QStringLiteral("280,125 мм"));
            QCOMPARE(c->lbCalibrationPrinter->text(),
                     QStringLiteral("Применена сохраненная калибровка принтера \"%1\".").arg(b));
            QVERIFY(c->pnlPrinter->text().startsWith(b + " ("));
            c->btnCancel->click();
        });
        // Although the window was cancelled, b's width of 199.75 is in effect.
        QCOMPARE(settingsInEffect().PrintSettings.TestBoxWidth,
                 199.75);  // in effect until the next load
    }

    // The calibration road: the test page to a queue, the frame measured in what the spooler
    // received, the four values typed ("," and "."), saved; then the certificate through the
    // dialog and through quendral-print -p: every character within 0.1 mm of its place. On two
    // queues with other margins, after a restart, with the system's default printer changed.
    void calibrationRoadThroughTheSpooler() {
        if (spoolerQueues.isEmpty()) QSKIP("no print server in this run (QUENDRAL_TEST_CUPS)");
        // The certificate file that both the window and the batch tool print.
        const QString file = certificateFile();
        // Both parts filled, the requisites as typeRequisites types them: the same certificate
        // from the window and from the tool.
        {
            RegistryIni ini;
            // FillType 2 fills both parts. The requisites are stored in the form a save gives the
            // values typeRequisites types.
            ini.writeInteger("DB\\Config", "FillType", 2);
            ini.writeString("MedOrgSettings", "MedOrgName", QStringLiteral("ГКБ №1"));
            ini.writeString("MedOrgSettings", "MedOrgAddress", QStringLiteral("УЛ ЛЕНИНА 1"));
            ini.writeString("MedOrgSettings", "LpuOGRN", QStringLiteral("1025900000001"));
        }
        // FormShow fills the window's edits with the stored requisites, which printing reads from
        // there.
        config()->FormShow();
        ScriptedPrompter prompts;
        // Each print first resets the main window's fields and then shows the certificate read
        // from the file, so every print starts from the same fields.
        auto load = [&] {
            mainWindow()->ResetFields();
            mainWindow()->showFields(LoadQuendral(file));
        };
        // The nominal places: into a PDF file, whose printable area is the whole sheet.
        load();
        // The frame in effect is set to the PDF sheet's printable area, which is the whole A4
        // sheet. This print gives the nominal glyph places that every later print is compared
        // with.
        const QRectF sheet = pdfFileTarget("x.pdf").printableRectMm();
        settingsInEffect().PrintSettings.TestBoxWidth = sheet.width();
        settingsInEffect().PrintSettings.TestBoxHeight = sheet.height();
        const QString nominalPdf = testTempDir() + QStringLiteral("/road-nominal.pdf");
        prompts.printerAnswer = pdfAnswer(nominalPdf);
        prompts.messageAnswers = {mbYes};
        mainWindow()->btnPrint->click();
        const QList<Glyph> nominal = readBack(nominalPdf);
        // More than 60 glyphs are required; on failure the recorded message texts are shown.
        QVERIFY2(nominal.size() > 60, qPrintable(prompts.messageTexts().join('|')));

        auto expectEveryCharacterInPlace = [&](const QString& queue, const QString& how) {
            QVERIFY(TestSpooler::received(queue));
            double worst = 0;
            // misplaced compares every glyph of the queue's output with the nominal list. It
            // returns a description of those out of place, and the largest deviation through
            // worst.
            const QString wrong = misplaced(readBack(TestSpooler::output(queue)), nominal, &worst);
            QVERIFY2(wrong.isEmpty(), qPrintable(queue + ", " + how + ": " + wrong));
            qInfo("%s, %s: every character within %.3f mm", qPrintable(queue), qPrintable(how),
                  worst);
        };
        auto printBoth = [&](const QString& queue, const QString& when) {
            // Through the dialog (the generic margins cut the last rows: printed anyway) ...
            load();
            QFile::remove(TestSpooler::output(queue));
            prompts.printerAnswer = queueAnswer(queue);
            prompts.messageAnswers = {mbYes, mbYes};
            mainWindow()->btnPrint->click();
            expectEveryCharacterInPlace(queue, "dialog " + when);
            // ... and through the batch tool.
            QFile::remove(TestSpooler::output(queue));
            QString err;
            // The tool prints the same file to the queue with -p and --force, and must exit with
            // 0.
            QCOMPARE(runPrintTool({file, "-p", queue, "--force"}, &err), 0);
            expectEveryCharacterInPlace(queue, "quendral-print " + when);
        };

        // For each queue the other one is made the system default, so the stored name, not the
        // default printer, must pick the queue.
        const struct {
            QString queue;
            QString systemDefault;
            // How the clerk types the four values read off the ruler: left, top, height, width.
            QString left, top, height, width;
        } queues[] = {
            {spoolerQueues.value(0), spoolerQueues.value(1), "%1", "%1", "%1 мм", "%1мм"},
            {spoolerQueues.value(1), spoolerQueues.value(0), "%1", "%1 мм", "%1", "%1"},
        };
        // The typing forms mix a unit with and without a blank and bare numbers, so every accepted
        // form goes through a real calibration.
        for (const auto& q : queues) {
            spooler.setDefault(q.systemDefault);
            // The test page from the settings window; the printer panel follows it.
            QRectF frame;
            prompts.messageAnswers = {mbYes};
            prompts.printerAnswer = queueAnswer(q.queue);
            withSettings(prompts, [&](TfrmConfig* c) {
                QFile::remove(TestSpooler::output(q.queue));
                c->btnPrintTest->click();
                QVERIFY(c->pnlPrinter->text().startsWith(q.queue + " ("));
                QVERIFY(TestSpooler::received(q.queue));
                frame = measuredFrameMm(TestSpooler::output(q.queue));
                QVERIFY(!frame.isEmpty());
                // pdftotext reads the spooled test page, which must name the queue whose printable
                // area it prints.
                const QString page = runTool("pdftotext", {TestSpooler::output(q.queue), "-"});
                QVERIFY2(
                    page.contains(QStringLiteral("ОБЛАСТЬ ПЕЧАТИ ПРИНТЕРА \"%1\": ").arg(q.queue)),
                    qPrintable(page));
                // Typed as read, with a decimal comma and with a decimal point.
                auto typed = [](const QString& form, double mm, QChar point) {
                    // Three decimals, with the point swapped for the given character: 4.2333 with
                    // ',' becomes "4,233", and in the form "%1 мм" gives "4,233 мм".
                    return form.arg(QString::number(mm, 'f', 3).replace('.', point));
                };
                typeThroughWindow(c->edPrintArea_LeftMargin, typed(q.left, frame.left(), ','));
                typeThroughWindow(c->edPrintArea_TopMargin, typed(q.top, frame.top(), '.'));
                typeThroughWindow(c->edTestBoxHeight, typed(q.height, frame.height(), ','));
                typeThroughWindow(c->edTestBoxWidth, typed(q.width, frame.width(), '.'));
                typeRequisites(c);
                QTest::mouseClick(c->btnSave, Qt::LeftButton);
                // On failure the window's millimetre problem text is shown.
                QVERIFY2(!c->isVisible(), qPrintable(c->lbMillimetreProblem->text()));
            });
            qInfo("%s: frame measured at %.3f, %.3f mm, %.3f x %.3f mm", qPrintable(q.queue),
                  frame.left(), frame.top(), frame.width(), frame.height());
            QCOMPARE(RegistryIni().readString("PrinterSettings", "PrinterName", QString()),
                     q.queue);
            printBoth(q.queue, "after calibrating");
        }

        // A restart: the store alone; the default printer another one again.
        destroyApplicationWindows();
        systemPrinter().reset();
        createApplicationWindows();
        appWindows().main->show();
        QVERIFY(QTest::qWaitForWindowExposed(appWindows().main));
        // The last queue calibrated is the stored printer, selected by its name.
        QCOMPARE(systemPrinter().printerName(), queues[1].queue);  // by its name
        // Queue 1 becomes the default again; after the loop the default was queue 0.
        spooler.setDefault(queues[1].queue);
        // Each queue prints with its own calibration, the first one too.
        printBoth(queues[0].queue, "after a restart");
        printBoth(queues[1].queue, "after a restart");
    }
};

QUENDRAL_TEST_MAIN(TestConfig)
#include "tst_config.moc"
