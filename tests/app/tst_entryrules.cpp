#include <QAbstractItemView>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QValidator>
#include <QWindow>

#include "FieldCatalogue.h"
#include "FieldWidgets.h"
#include "LocaleFormats.h"
#include "MainForm.h"
#include "PrintSettings.h"
#include "ProgramWindows.h"
#include "Registry.h"
#include "ScriptedPrompter.h"
#include "StartUp.h"
#include "TestMain.h"
#include "Typing.h"

class TestEntryRules : public QObject {
    Q_OBJECT

    TfrmMain* m() const { return appWindows().main; }

    // Focus a field on its page, as a clerk does.
    void focusField(const QString& name) {
        QWidget* w = m()->fieldWidget(name);
        for (int t = 0; t < m()->pageControl()->count(); ++t)
            if (m()->pageControl()->widget(t)->isAncestorOf(w))
                m()->pageControl()->setCurrentIndex(t);
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // Types into a field through the window, as the clerk's keyboard does.
    void type(const QString& name, const QString& text) {
        focusField(name);
        typeText(m()->fieldWidget(name), text);
    }
    // A key on the window, with the focus where the clerk left it.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { pressKey(m(), k, mods); }
    int day(int y, int mo, int d) { return dayNumberFromDate(QDate(y, mo, d)); }
    // A stored list (day counts, doctors, posts, employers) with these items, loaded into its
    // boxes as at start-up; no items removes it.
    void storeList(const QString& value, const QStringList& items) {
        if (items.isEmpty())
            RegistryIni().deleteValue("MedOrgSettings", value);
        else
            RegistryIni().writeString("MedOrgSettings", value,
                                      items.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        m()->LoadSickDays();
        m()->LoadNamesFromRegistry();
        m()->LoadPositionsFromRegistry();
        m()->LoadEmployersFromRegistry();
    }
    // No field of the window carries the warning mark of the check.
    QStringList markedFields() const {
        QStringList marked;
        for (const FieldDef& def : FieldCatalogue::fields())
            if (hasWarningMark(m()->fieldWidget(def.name))) marked << def.name;
        return marked;
    }

private slots:
    void initTestCase() {
        QVERIFY(showProgramAtFirstStart());
        QApplication::setActiveWindow(m());
        QVERIFY(QTest::qWaitForWindowActive(m()));
    }
    void cleanupTestCase() { destroyApplicationWindows(); }
    void init() {
        // A drop-down list shown by an earlier case may still hold the activation.
        m()->windowHandle()->requestActivate();
        QApplication::setActiveWindow(m());
        QVERIFY(QTest::qWaitForWindowActive(m()));
        useFillType(0);
        m()->ActivateTabs();
        m()->btnReset->click();
    }

    void sexFollowsThePatronymicAsTyped() {
        type("edPatientSecondName", QStringLiteral("ивановн"));
        QCOMPARE(m()->fieldText("cbxSex"), QStringLiteral("Мужской"));
        typeText(m()->fieldWidget("edPatientSecondName"), QStringLiteral("а"));
        QCOMPARE(m()->fieldText("edPatientSecondName"), QStringLiteral("ИВАНОВНА"));
        QCOMPARE(m()->fieldText("cbxSex"), QStringLiteral("Женский"));
        m()->setFieldText("edPatientSecondName", QString());  // cleared: the sex stays
        QCOMPARE(m()->fieldText("cbxSex"), QStringLiteral("Женский"));
        m()->setFieldText("edPatientSecondName", QStringLiteral("ИВАНОВИЧ"));
        QCOMPARE(m()->fieldText("cbxSex"), QStringLiteral("Мужской"));
        m()->setFieldText("edPatientSecondName", QStringLiteral("Н"));
        QCOMPARE(m()->fieldItemIndex("cbxSex"), 1);
        m()->setFieldText("edPatientSecondName", QStringLiteral("  КУЗЬМИНИЧНА  "));
        QCOMPARE(m()->fieldItemIndex("cbxSex"), 2);
    }

    void caseHistoryPrefix() {
        QCOMPARE(settingsInEffect().PrintSettings.CardPrefix, QStringLiteral("А"));
        type("edHistoryNumber", "123");
        auto* e = m()->fieldAs<QLineEdit>("edHistoryNumber");
        QCOMPARE(e->text(), QStringLiteral("А123"));
        QCOMPARE(e->cursorPosition(), 4);
        m()->setFieldText("edHistoryNumber", QStringLiteral("12А3"));
        QCOMPARE(e->text(), QStringLiteral("12А3"));
        settingsInEffect().PrintSettings.CardPrefix.clear();
        m()->setFieldText("edHistoryNumber", QStringLiteral("77"));
        QCOMPARE(e->text(), QStringLiteral("77"));
        // A prefix the field changes (a small letter) is never found in the field's text: the
        // rule puts it in front once, not again from within itself. A watchdog counts the
        // texts the field takes (its validator sees each before the rules do) and ends a loop
        // by taking the prefix away.
        struct Watchdog : QValidator {
            const QValidator* inner = nullptr;
            mutable int texts = 0;
            State validate(QString& text, int& pos) const override {
                if (++texts == 200) settingsInEffect().PrintSettings.CardPrefix.clear();
                return inner ? inner->validate(text, pos) : Acceptable;
            }
        } watchdog;
        m()->btnReset->click();
        watchdog.inner = e->validator();
        e->setValidator(&watchdog);
        settingsInEffect().PrintSettings.CardPrefix = QStringLiteral("а");
        type("edHistoryNumber", "1");
        e->setValidator(watchdog.inner);
        settingsInEffect().PrintSettings.CardPrefix = QStringLiteral("А");
        QVERIFY2(watchdog.texts < 10, qPrintable(QString::number(watchdog.texts)));
        QCOMPARE(e->text(), QStringLiteral("А1"));
    }

    void typingFilters() {
        type("edPatientSurName", QStringLiteral("ив@нов"));
        QCOMPARE(m()->fieldText("edPatientSurName"), QStringLiteral("ИВНОВ"));
        // "@" is discarded in every editable list, the lookup lists and the day counts alike.
        type("cbxDoctor_Name", QStringLiteral("петров@"));
        QCOMPARE(m()->fieldText("cbxDoctor_Name"), QStringLiteral("ПЕТРОВ"));
        type("cbxWorkFree_3_DoctorSpec_2", QStringLiteral("@лор"));
        QCOMPARE(m()->fieldText("cbxWorkFree_3_DoctorSpec_2"), QStringLiteral("ЛОР"));
        type("cbxPatientWorkPlaceName", QStringLiteral("ооо @ромашка"));
        QCOMPARE(m()->fieldText("cbxPatientWorkPlaceName"), QStringLiteral("ООО РОМАШКА"));
        type("edListNumber", QStringLiteral("12a3б4 5"));
        QCOMPARE(m()->fieldText("edListNumber"), QStringLiteral("12345"));
        // Backspace is not a digit either; deleting is done with Delete.
        key(Qt::Key_Backspace);
        QCOMPARE(m()->fieldText("edListNumber"), QStringLiteral("12345"));
        key(Qt::Key_Home);
        key(Qt::Key_Delete);
        QCOMPARE(m()->fieldText("edListNumber"), QStringLiteral("2345"));
        type("edSNILS", QStringLiteral("123-456"));
        QCOMPARE(m()->fieldText("edSNILS"), QStringLiteral("123456"));
        // Forbidden characters are not filtered while typing; the renderer takes care of them.
        type("edPatientName", QStringLiteral("анна-мария"));
        QCOMPARE(m()->fieldText("edPatientName"), QStringLiteral("АННА-МАРИЯ"));
    }

    // The standard shortcuts work in the digit-only fields, and pasted text passes unfiltered.
    void shortcutsInDigitFields() {
        type("edListNumber", QStringLiteral("2345"));
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("2345"));
        key(Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(m()->fieldText("edListNumber"), QString());
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m()->fieldText("edListNumber"), QStringLiteral("2345"));
        QApplication::clipboard()->setText(QStringLiteral("12-34 5"));
        type("edINN", QString());
        key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m()->fieldText("edINN"), QStringLiteral("12-34 5"));
        key(Qt::Key_End);
        key(Qt::Key_Backspace);  // still discarded after a paste
        QCOMPARE(m()->fieldText("edINN"), QStringLiteral("12-34 5"));
        key(Qt::Key_Home);
        key(Qt::Key_Right);
        key(Qt::Key_Right);
        key(Qt::Key_Delete);
        QCOMPARE(m()->fieldText("edINN"), QStringLiteral("1234 5"));
    }

    // A date edit refuses letters as typed, reads ".", "/" and "-", and never keeps an impossible
    // date quietly: it stays as typed, marked, and saving or printing names it.
    void datesAreReadOrRefused_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("invalid");
        QTest::newRow("points") << "26.04.2011"
                                << "26.04.2011" << false;
        QTest::newRow("slashes") << "26/04/2011"
                                 << "26.04.2011" << false;
        QTest::newRow("dashes") << "26-04-2011"
                                << "26.04.2011" << false;
        QTest::newRow("short") << "1.3.12"
                               << "01.03.2012" << false;
        QTest::newRow("letters refused") << "a1b.c3.2012"
                                         << "01.03.2012" << false;
        QTest::newRow("31 February") << "31.02.2012"
                                     << "31.02.2012" << true;
        QTest::newRow("month 13") << "01.13.2012"
                                  << "01.13.2012" << true;
        QTest::newRow("half a date") << "12.03."
                                     << "12.03." << true;
        QTest::newRow("only letters") << "abc"
                                      << "" << false;
    }
    void datesAreReadOrRefused() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, invalid);
        type("dtGivingDate", typed);
        // Read before the clerk leaves the field (saved with a shortcut, say): in the short
        // format already.
        if (!invalid && !shown.isEmpty()) QCOMPARE(m()->fieldText("dtGivingDate"), shown);
        key(Qt::Key_Tab);
        auto* date = m()->fieldAs<DateEdit>("dtGivingDate");
        QVERIFY(!focusIsOn(date));
        QCOMPARE(date->text(), shown);
        QCOMPARE(hasInvalidEntryMark(date), invalid);
        QCOMPARE(date->date() == 0, invalid || shown.isEmpty());
        ScriptedPrompter prompts;
        prompts.fileAnswers << QString();  // the save dialog, if it comes, is cancelled
        m()->btnSave->click();
        if (invalid) {
            QCOMPARE(prompts.messages.size(), 1);
            QCOMPARE(prompts.messages.at(0).caption, QStringLiteral("Ошибка!"));
            QCOMPARE(prompts.messages.at(0).icon, MsgIcon::Error);
            QCOMPARE(prompts.messages.at(0).text,
                     QStringLiteral("Ошибка при вводе данных:\r\n\"Дата выдачи ЛН\" (вкладка "
                                    "\"Пациент\"): \"") +
                         shown +
                         QStringLiteral("\" не является верной датой.\r\n\r\nИсправьте значения и "
                                        "повторите."));
            QVERIFY(prompts.fileDialogs.isEmpty());  // nothing was saved
            QVERIFY(focusIsOn(date));                // the clerk is taken back to it
            QCOMPARE(date->text(), shown);           // and nothing typed is lost
            // Corrected, the mark goes at once.
            key(Qt::Key_A, Qt::ControlModifier);
            typeText(date, QStringLiteral("29.02.2012"));
            QVERIFY(!hasInvalidEntryMark(date));
        } else {
            QVERIFY(prompts.messages.isEmpty());
            QCOMPARE(prompts.fileDialogs.size(), 1);
        }
        // Marks of the logical check come and go without taking the entry's mark along.
        m()->SetWarningOff();
        QCOMPARE(hasInvalidEntryMark(date), false);
    }

    // Number edits refuse letters as typed, read "," and "." as the decimal separator, and never
    // turn a wrong entry into 0.
    void numbersAreReadOrRefused() {
        useFillType(2);
        m()->ActivateTabs();
        type("edMeanEarnings", QStringLiteral("12abc"));
        QCOMPARE(m()->fieldText("edMeanEarnings"), QStringLiteral("12"));
        type("edMeanDailyEarnings", QStringLiteral("1234.56"));
        type("edEmployerPayment", QStringLiteral("1234,5"));
        type("edInsuredPeriodYears", QStringLiteral("7,5"));  // whole years: no separator
        key(Qt::Key_Tab);
        QCOMPARE(m()->fieldNumber("edMeanEarnings"), 12.0);
        QCOMPARE(m()->fieldNumber("edMeanDailyEarnings"), 1234.56);
        QCOMPARE(m()->fieldNumber("edEmployerPayment"), 1234.5);
        QCOMPARE(m()->fieldNumber("edInsuredPeriodYears"), 75.0);

        // Pasted text is not filtered; what is no number stays, marked, and the value stays.
        QApplication::clipboard()->setText(QStringLiteral("12abc"));
        type("edMeanDailyEarnings", QString());
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_V, Qt::ControlModifier);
        type("edUninsuredPeriodMonths", QStringLiteral("15"));  // beyond 11 months
        key(Qt::Key_Tab);
        auto* daily = m()->fieldAs<NumericEdit>("edMeanDailyEarnings");
        QCOMPARE(daily->text(), QStringLiteral("12abc"));
        QVERIFY(hasInvalidEntryMark(daily));
        QCOMPARE(m()->fieldNumber("edMeanDailyEarnings"), 1234.56);
        QVERIFY(hasInvalidEntryMark(m()->fieldWidget("edUninsuredPeriodMonths")));
        ScriptedPrompter prompts;
        m()->btnPrint->click();
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(
            prompts.messages.at(0).text,
            QStringLiteral("Ошибка при вводе данных:\r\n\"Средний дневной заработок\" (вкладка "
                           "\"Работодатель\"): \"12abc\" не является верным числом;\r\n\"в т.ч. "
                           "нестраховые периоды, мес\" (вкладка \"Работодатель\"): \"15\" не "
                           "является верным числом (целое число от 0 до 11).\r\n\r\nИсправьте "
                           "значения и повторите."));
        QCOMPARE(prompts.printerDialogs, 0);
        QVERIFY(focusIsOn(daily));
        QCOMPARE(daily->text(), QStringLiteral("12abc"));
        key(Qt::Key_A, Qt::ControlModifier);
        typeText(daily, QStringLiteral("99.9"));
        key(Qt::Key_Tab);
        QVERIFY(!hasInvalidEntryMark(daily));
        QCOMPARE(m()->fieldNumber("edMeanDailyEarnings"), 99.9);
    }

    void listTypeAndWorkplaceSwitches() {
        auto* listType = m()->fieldAs<CodeListCombo>("cbxListType");
        listType->setCurrentIndex(3);
        emit listType->activated(3);
        QVERIFY(m()->fieldWidget("edIsContinuationOfList")->isEnabled());
        QCOMPARE(m()->ListTypeIndex, 3);
        m()->setFieldText("edIsContinuationOfList", "123456789012");
        listType->setCurrentIndex(1);
        emit listType->activated(1);
        QVERIFY(!m()->fieldWidget("edIsContinuationOfList")->isEnabled());
        QCOMPARE(m()->fieldText("edIsContinuationOfList"), QString());
        QCOMPARE(m()->ListTypeIndex, 1);

        auto* workplace = m()->fieldAs<CodeListCombo>("cbxPatientWorkplace");
        workplace->setCurrentIndex(2);
        emit workplace->activated(2);
        QVERIFY(m()->fieldWidget("edListAdditionalNumber")->isEnabled());
        m()->setFieldText("edListAdditionalNumber", "555");
        workplace->setCurrentIndex(1);
        emit workplace->activated(1);
        QVERIFY(!m()->fieldWidget("edListAdditionalNumber")->isEnabled());
        QCOMPARE(m()->fieldText("edListAdditionalNumber"), QStringLiteral("555"));
    }

    void sanatoriumCauseRelabelsTheDates() {
        auto* cause = m()->fieldAs<CodeListCombo>("cbxDisabilityCode1");
        cause->setCurrentIndex(8);
        emit cause->activated(8);
        QCOMPARE(m()->lbDate1->text(), QStringLiteral("Дата начала\nпутевки"));
        QCOMPARE(m()->lbDate2->text(), QStringLiteral("Дата окончания\nпутевки"));
        QVERIFY(m()->lbDate1->font().bold() && m()->lbDate2->font().bold());
        QVERIFY(m()->fieldWidget("edSanitDirection")->isEnabled());
        QVERIFY(m()->fieldWidget("edSanitOGRN")->isEnabled());
        m()->setFieldText("edSanitOGRN", "1027700132195");
        cause->setCurrentIndex(1);
        emit cause->activated(1);
        QVERIFY(!m()->fieldWidget("edSanitOGRN")->isEnabled());
        QCOMPARE(m()->fieldText("edSanitOGRN"), QStringLiteral("1027700132195"));
        QCOMPARE(m()->lbDate2->text(), QStringLiteral("Дата 2"));
        auto* changed = m()->fieldAs<CodeListCombo>("cbxDisabilityCode3");
        changed->setCurrentIndex(2);
        emit changed->activated(2);
        QCOMPARE(m()->lbDate1->text(), QStringLiteral("Дата изменения\nпричины нетруд-ти"));
        changed->setCurrentIndex(0);
        emit changed->activated(0);
        QCOMPARE(m()->lbDate1->text(), QStringLiteral("Дата 1"));
        QVERIFY(!m()->lbDate1->font().bold());
    }

    void employerNameMirror() {
        type("cbxPatientWorkPlaceName", QStringLiteral("ооо ромашка"));
        QCOMPARE(m()->fieldText("cbxEmployer"), QStringLiteral("ООО РОМАШКА"));
        focusField("cbxEmployer");
        key(Qt::Key_End);
        typeText(m()->fieldWidget("cbxEmployer"), QStringLiteral("+"));
        QCOMPARE(m()->fieldText("cbxPatientWorkPlaceName"), QStringLiteral("ООО РОМАШКА+"));
        // Set by the program, neither copies.
        m()->setFieldText("cbxEmployer", QStringLiteral("ЗАО ВАСИЛЕК"));
        QCOMPARE(m()->fieldText("cbxPatientWorkPlaceName"), QStringLiteral("ООО РОМАШКА+"));
    }

    void endDateFromStartAndDays_data() {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("end");
        QTest::newRow("10") << "10"
                            << "10.03.2012";
        QTest::newRow("10 ДНЕЙ") << "10 ДНЕЙ"
                                 << "10.03.2012";
        QTest::newRow("no digits") << "ДНИ"
                                   << "01.03.2012";
        QTest::newRow("decimal comma") << "7,9"
                                       << "07.03.2012";
        QTest::newRow("one") << "1"
                             << "01.03.2012";
        QTest::newRow("zero") << "0"
                              << "29.02.2012";
        QTest::newRow("too many") << "99999999999"
                                  << "";
    }
    void endDateFromStartAndDays() {
        QFETCH(QString, days);
        QFETCH(QString, end);
        ScriptedPrompter prompts;
        m()->setFieldDate("dtWorkFree_2_StartDate", day(2012, 3, 1));
        type("cbxSickDays_2", days);
        QCOMPARE(m()->fieldText("dtWorkFree_2_EndDate"), end);
        QVERIFY(prompts.messages.isEmpty());
    }

    // What the clerk types into an editable list stays as typed when she leaves it, with
    // longer items that begin with it in the list: only a pick in the open list takes an item.
    void typedTextStaysInEditableLists_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("day count 1 among 10, 14, 5")
            << "cbxSickDays_2"
            << "SickDays" << QStringList{"10", "14", "5"} << "1"
            << "1";
        QTest::newRow("doctor") << "cbxWorkFree_2_Doctor_1"
                                << "Doctors" << QStringList{"ПЕТРОВ П.П.", "СИДОРОВ С.С."}
                                << "петров"
                                << "ПЕТРОВ";
        QTest::newRow("post") << "cbxWorkFree_1_DoctorSpec_1"
                              << "DoctorPositions" << QStringList{"ТЕРАПЕВТ УЧАСТКОВЫЙ"}
                              << "терапевт"
                              << "ТЕРАПЕВТ";
        QTest::newRow("employer") << "cbxPatientWorkPlaceName"
                                  << "Employers" << QStringList{"ООО ВЕКТОР-М"} << "ооо вектор"
                                  << "ООО ВЕКТОР";
    }
    void typedTextStaysInEditableLists() {
        QFETCH(QString, box);
        QFETCH(QString, store);
        QFETCH(QStringList, items);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        ScriptedPrompter prompts;
        storeList(store, items);
        m()->setFieldDate("dtWorkFree_2_StartDate", day(2012, 3, 1));
        type(box, typed);
        key(Qt::Key_Tab);
        auto* list = m()->fieldAs<EditableCombo>(box);
        QVERIFY(!focusIsOn(list));
        QCOMPARE(m()->fieldText(box), shown);
        // One day from 01.03.2012 (a period's day count of 10 would end on the 10th).
        QCOMPARE(m()->fieldText("dtWorkFree_2_EndDate"), QStringLiteral("01.03.2012"));
        // The clerk's own pick in the open list takes the item.
        focusField(box);
        key(Qt::Key_Down, Qt::AltModifier);
        QVERIFY(list->view()->isVisible());
        key(Qt::Key_Home);
        key(Qt::Key_Return);
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(m()->fieldText(box), items.first());
        QCOMPARE(m()->fieldItems(box), items);  // the pick stored nothing new
        QVERIFY(prompts.messages.isEmpty());
        storeList(store, {});
    }

    // A day count that is no number is said once, however often the focus leaves the box
    // afterwards (to the next field, or to the message box itself); the box stays marked until
    // it is corrected.
    void aWrongDayCountIsSaidOnce() {
        ScriptedPrompter prompts;
        m()->setFieldDate("dtWorkFree_1_StartDate", day(2012, 3, 1));
        auto* box = m()->fieldAs<EditableCombo>("cbxSickDays_1");
        type("cbxSickDays_1", "10.");
        QVERIFY(focusIsOn(box));
        key(Qt::Key_Tab);
        QCOMPARE(prompts.messageTexts(),
                 QStringList{QStringLiteral(
                     "Ошибка при вводе данных: \"10.\" не является верным числом!")});
        QCOMPARE(prompts.messages.at(0).caption, QStringLiteral("Ошибка!"));
        QVERIFY(hasInvalidEntryMark(box));
        QCOMPARE(m()->fieldText("dtWorkFree_1_EndDate"), QStringLiteral("01.03.2012"));
        focusField("cbxSickDays_1");
        focusField("edListGiven");
        QCOMPARE(prompts.messages.size(), 1);
        // Corrected, the mark goes and the end date follows.
        focusField("cbxSickDays_1");
        key(Qt::Key_End);
        key(Qt::Key_Backspace);
        QCOMPARE(m()->fieldText("cbxSickDays_1"), QStringLiteral("10"));
        QVERIFY(!hasInvalidEntryMark(box));
        QCOMPARE(m()->fieldText("dtWorkFree_1_EndDate"), QStringLiteral("10.03.2012"));
        // Another wrong text is a change of its own, said once more.
        typeText(box, QStringLiteral(",5,"));
        QCOMPARE(prompts.messages.size(), 2);
        QCOMPARE(prompts.messages.at(1).text,
                 QStringLiteral("Ошибка при вводе данных: \"10,5,\" не является верным числом!"));
        QVERIFY(focusIsOn(box));
        focusField("edListGiven");
        QCOMPARE(prompts.messages.size(), 2);
        // Found wrong as the clerk leaves the box (a count read from a file), it is said and
        // the clerk is taken back to it; leaving again says nothing more.
        m()->setFieldText("cbxSickDays_3", QStringLiteral("1.5"));
        focusField("cbxSickDays_3");
        key(Qt::Key_Tab);
        QCOMPARE(prompts.messages.size(), 3);
        QVERIFY(focusIsOn(m()->fieldWidget("cbxSickDays_3")));
        key(Qt::Key_Tab);
        QCOMPARE(prompts.messages.size(), 3);
        QVERIFY(!focusIsOn(m()->fieldWidget("cbxSickDays_3")));
    }

    void startDateRecomputesTheEnd() {
        m()->setFieldText("cbxSickDays_1", "10");
        type("dtWorkFree_1_StartDate", "01.03.2012");
        QCOMPARE(m()->fieldText("dtWorkFree_1_EndDate"), QStringLiteral("10.03.2012"));
        m()->setFieldText("dtWorkFree_1_StartDate", QString());
        QCOMPARE(m()->fieldText("dtWorkFree_1_EndDate"), QString());
        m()->setFieldText("cbxSickDays_3", "1");
        focusField("cbxSickDays_3");
        m()->setFieldDate("dtWorkFree_3_EndDate", day(2012, 5, 5));
        focusField("edListGiven");  // leaving the day count recomputes: no start, no end
        QCOMPARE(m()->fieldText("dtWorkFree_3_EndDate"), QString());
    }

    void aDayCountThatIsNoNumber() {
        ScriptedPrompter prompts;
        QCOMPARE(m()->ExtractSickDaysFromText(QStringLiteral("1.5")), 1.0);
        QCOMPARE(m()->ExtractSickDaysFromText(QStringLiteral("1,2,3 дня")), 1.0);
        QCOMPARE(prompts.messages.size(), 2);
        QCOMPARE(prompts.messages.at(0).caption, QStringLiteral("Ошибка!"));
        QCOMPARE(prompts.messages.at(0).icon, MsgIcon::Error);
        QCOMPARE(prompts.messages.at(0).buttons, MsgButtons(mbOk));
        QCOMPARE(prompts.messages.at(0).text,
                 QStringLiteral("Ошибка при вводе данных: \"1.5\" не является верным числом!"));
        QCOMPARE(prompts.messages.at(1).text,
                 QStringLiteral("Ошибка при вводе данных: \"1,2,3\" не является верным числом!"));
        QCOMPARE(m()->ExtractSickDaysFromText(QStringLiteral("12,75")), 12.0);
        QCOMPARE(m()->ExtractSickDaysFromText(QString()), 1.0);
    }

    void dayCountListGrowsSortsAndShrinks() {
        clearSettingsStore();
        m()->LoadSickDays();
        auto* box3 = m()->fieldAs<EditableCombo>("cbxSickDays_3");
        for (const QString& v : {QStringLiteral("7"), QStringLiteral("10 дней"),
                                 QStringLiteral("14"), QStringLiteral("10 ДНЕЙ")}) {
            type("cbxSickDays_1", QString());
            key(Qt::Key_A, Qt::ControlModifier);
            key(Qt::Key_Delete);
            typeText(m()->fieldWidget("cbxSickDays_1"), v);
            key(Qt::Key_Return);
        }
        const QStringList expected{"10 дней", "14", "7"};
        for (int p = 1; p <= 3; ++p)
            QCOMPARE(m()->fieldItems(QStringLiteral("cbxSickDays_%1").arg(p)), expected);
        QCOMPARE(RegistryIni().readString("MedOrgSettings", "SickDays", {}),
                 QStringLiteral("10 дней\r\n14\r\n7\r\n"));
        // Enter picked the list's own spelling of the typed value, and the text stays.
        QCOMPARE(m()->fieldText("cbxSickDays_1"), QStringLiteral("10 дней"));

        // Delete with the list closed does nothing; with it open the highlighted item goes.
        focusField("cbxSickDays_3");
        key(Qt::Key_Delete);
        QCOMPARE(m()->fieldItems("cbxSickDays_2").size(), 3);
        key(Qt::Key_Down, Qt::AltModifier);
        QVERIFY(box3->view()->isVisible());
        key(Qt::Key_Home);
        key(Qt::Key_Down);
        QCOMPARE(box3->view()->currentIndex().row(), 1);
        key(Qt::Key_Delete);
        key(Qt::Key_Escape);
        QVERIFY(!QApplication::activePopupWidget());
        for (int p = 1; p <= 3; ++p)
            QCOMPARE(m()->fieldItems(QStringLiteral("cbxSickDays_%1").arg(p)),
                     (QStringList{"10 дней", "7"}));
        QCOMPARE(RegistryIni().readString("MedOrgSettings", "SickDays", {}),
                 QStringLiteral("10 дней\r\n7\r\n"));
    }

    void storedDayCountsLoad() {
        RegistryIni().writeString("MedOrgSettings", "SickDays", QStringLiteral("3\r\n5\n\r\n7"));
        m()->LoadSickDays();
        QCOMPARE(m()->fieldItems("cbxSickDays_2"), (QStringList{"3", "5", "", "7"}));
        RegistryIni().deleteValue("MedOrgSettings", "SickDays");
        m()->LoadSickDays();
        QVERIFY(m()->fieldItems("cbxSickDays_2").isEmpty());
    }

    void fillTypeDecidesTheTabs() {
        QTabWidget* pc = m()->pageControl();
        useFillType(1);
        m()->ActivateTabs();
        for (int t = 0; t < 5; ++t) QVERIFY(!pc->isTabVisible(t));
        QVERIFY(pc->isTabVisible(5));
        QCOMPARE(pc->currentIndex(), 5);
        useFillType(2);
        m()->ActivateTabs();
        for (int t = 0; t < 6; ++t) QVERIFY(pc->isTabVisible(t));
        QCOMPARE(pc->currentIndex(), 0);
        useFillType(0);
        m()->ActivateTabs();
        QVERIFY(!pc->isTabVisible(5));
        QCOMPARE(pc->currentIndex(), 0);
        pc->setCurrentIndex(3);
        useFillType(7);  // out of range: every tab hidden, the page stays
        m()->ActivateTabs();
        for (int t = 0; t < 6; ++t) QVERIFY(!pc->isTabVisible(t));
        QCOMPARE(pc->currentIndex(), 3);
    }

    void ctrlTabCyclesTheVisiblePages() {
        QTabWidget* pc = m()->pageControl();
        focusField("edPatientSurName");
        for (int expected : {1, 2, 3, 4, 0}) {
            key(Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(pc->currentIndex(), expected);
        }
        useFillType(2);
        m()->ActivateTabs();
        pc->setCurrentIndex(4);
        key(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(pc->currentIndex(), 5);
        key(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(pc->currentIndex(), 0);
    }

    // The page keys of tabbed windows: back with Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp; the
    // focus goes to the new page's first field.
    void pageKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("page");
        QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << 3;
        QTest::newRow("Ctrl+Shift+Tab")
            << int(Qt::Key_Tab) << int(Qt::ControlModifier | Qt::ShiftModifier) << 1;
        QTest::newRow("Ctrl+Backtab")
            << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << 1;
        QTest::newRow("Ctrl+PgDn") << int(Qt::Key_PageDown) << int(Qt::ControlModifier) << 3;
        QTest::newRow("Ctrl+PgUp") << int(Qt::Key_PageUp) << int(Qt::ControlModifier) << 1;
    }
    void pageKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, page);
        QTabWidget* pc = m()->pageControl();
        focusField("dtWorkFree_1_StartDate");
        QCOMPARE(pc->currentIndex(), 2);
        pressKey(m(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(pc->currentIndex(), page);
        const char* first = page == 1 ? "cbxDisabilityCode1" : "cbxPregnancyAccount";
        QVERIFY2(focusIsOn(m()->fieldWidget(first)),
                 qPrintable(QApplication::focusWidget()->objectName()));
    }

    // Tab goes on from a page's last field to the next shown page's first, and Shift+Tab from
    // there back; after the last shown page it goes on to the print option under the pages. Tab
    // from the empty start date of a further period, with nothing after it in the table, leaves
    // the table for the date of return to work.
    void tabGoesOnAcrossPages_data() {
        QTest::addColumn<int>("fillType");
        QTest::addColumn<QString>("filled");  // a field holding a text beforehand
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("back");  // where Shift+Tab from "to" goes
        QTest::newRow("patient to disability") << 0 << ""
                                               << "edHistoryNumber"
                                               << "cbxDisabilityCode1"
                                               << "edHistoryNumber";
        QTest::newRow("disability to release") << 0 << ""
                                               << "edCarePatient_2_Name"
                                               << "dtWorkFree_1_StartDate"
                                               << "edCarePatient_2_Name";
        QTest::newRow("release to regimen") << 0 << ""
                                            << "cbxDoctor_Name"
                                            << "cbxPregnancyAccount"
                                            << "cbxDoctor_Name";
        QTest::newRow("regimen to expertise") << 0 << ""
                                              << "dtStationeryEndDate"
                                              << "dtMedExpertDirectionDate"
                                              << "dtStationeryEndDate";
        QTest::newRow("expertise to employer") << 2 << ""
                                               << "cbxIsInvalid"
                                               << "cbxEmployer"
                                               << "cbxIsInvalid";
        QTest::newRow("last medical page, print option") << 0 << ""
                                                         << "cbxIsInvalid"
                                                         << "cbNoRequisites"
                                                         << "cbxIsInvalid";
        QTest::newRow("last page, print option") << 2 << ""
                                                 << "cbxAccountantGeneral"
                                                 << "cbNoRequisites"
                                                 << "cbxAccountantGeneral";
        QTest::newRow("empty period 2") << 0 << ""
                                        << "dtWorkFree_2_StartDate"
                                        << "dtWorkStartDate"
                                        << "cbxWorkFree_3_Doctor_2";
        QTest::newRow("empty period 3") << 0 << ""
                                        << "dtWorkFree_3_StartDate"
                                        << "dtWorkStartDate"
                                        << "cbxWorkFree_3_Doctor_2";
        QTest::newRow("period 2 empty, period 3 not") << 0 << "cbxWorkFree_3_Doctor_1"
                                                      << "dtWorkFree_2_StartDate"
                                                      << "cbxSickDays_2"
                                                      << "dtWorkFree_2_StartDate";
        QTest::newRow("period 1 as the blank has it") << 0 << ""
                                                      << "dtWorkFree_1_StartDate"
                                                      << "cbxSickDays_1"
                                                      << "dtWorkFree_1_StartDate";
    }
    void tabGoesOnAcrossPages() {
        QFETCH(int, fillType);
        QFETCH(QString, filled);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, back);
        useFillType(fillType);
        m()->ActivateTabs();
        if (!filled.isEmpty()) m()->setFieldText(filled, QStringLiteral("ПЕТРОВ"));
        QTabWidget* pc = m()->pageControl();
        auto find = [this](const QString& n) {
            QWidget* w = m()->fieldWidget(n);
            return w ? w : m()->findChild<QWidget*>(n);
        };
        // The page a control is on, or the current one for the controls under the pages.
        auto pageOf = [&](QWidget* w) {
            for (int t = 0; t < pc->count(); ++t)
                if (pc->widget(t)->isAncestorOf(w)) return t;
            return pc->currentIndex();
        };
        focusField(from);
        const int fromPage = pc->currentIndex();
        key(Qt::Key_Tab);
        QVERIFY2(focusIsOn(find(to)), qPrintable(QApplication::focusWidget()->objectName()));
        QCOMPARE(pc->currentIndex(), pageOf(find(to)));
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY2(focusIsOn(find(back)), qPrintable(QApplication::focusWidget()->objectName()));
        QCOMPARE(pc->currentIndex(), back == from ? fromPage : pageOf(find(back)));
    }

    // "Новый ЛН" after a print refused for the check's findings: the empty form shows no
    // mark of the last check, on the first page with the focus in its first field.
    void newCertificateStartsClean() {
        ScriptedPrompter prompts;
        prompts.messageAnswers << mbNo;  // do not print with errors
        type("edPatientSurName", QStringLiteral("иванов"));
        QTest::mouseClick(m()->btnPrint, Qt::LeftButton);
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(prompts.printerDialogs, 0);
        QVERIFY(markedFields().contains("edPatientName"));
        m()->pageControl()->setCurrentIndex(3);
        QTest::mouseClick(m()->btnReset, Qt::LeftButton);
        QCOMPARE(markedFields(), QStringList());
        QCOMPARE(m()->fieldText("edPatientSurName"), QString());
        QCOMPARE(m()->pageControl()->currentIndex(), 0);
        QVERIFY(focusIsOn(m()->fieldWidget("edListNumber")));
        // The employer's fill type starts on the employer's page.
        useFillType(1);
        m()->ActivateTabs();
        QTest::mouseClick(m()->btnReset, Qt::LeftButton);
        QCOMPARE(m()->pageControl()->currentIndex(), 5);
        QVERIFY(focusIsOn(m()->fieldWidget("cbxEmployer")));
    }

    // Ctrl+S saves and Ctrl+P prints, from any field, as the buttons do.
    void saveAndPrintKeys() {
        ScriptedPrompter prompts;
        prompts.messageAnswers << mbNo;
        type("edPatientSurName", QStringLiteral("иванов"));
        key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(prompts.fileDialogs.size(), 1);  // the save dialog, cancelled
        QCOMPARE(prompts.fileDialogs.at(0).fileName, QStringLiteral("ЛН - ИВАНОВ"));
        QVERIFY(prompts.messages.isEmpty());
        key(Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(prompts.messages.size(), 1);  // the check's findings, printing refused
        QCOMPARE(prompts.messages.at(0).buttons, MsgButtons(mbYes | mbNo));
        QCOMPARE(m()->fieldText("edPatientSurName"), QStringLiteral("ИВАНОВ"));
    }

    void enteringAListMakesItTheRegisterTarget() {
        useFillType(2);
        m()->ActivateTabs();
        focusField("cbxWorkFree_2_Doctor_1");
        QCOMPARE(m()->RegisterTarget,
                 static_cast<QObject*>(m()->fieldWidget("cbxWorkFree_2_Doctor_1")));
        focusField("cbxDirector");
        QCOMPARE(m()->RegisterTarget, static_cast<QObject*>(m()->fieldWidget("cbxDirector")));
        focusField("edTotalPayment");  // not a lookup list
        QCOMPARE(m()->RegisterTarget, static_cast<QObject*>(m()->fieldWidget("cbxDirector")));
    }

    void dropDownsAreAsWideAsTheirWidestItem() {
        m()->ArrangeDropDownWidth();
        auto* box = m()->fieldAs<QComboBox>("cbxDisabilityCode2");
        const QFontMetrics fm(box->font());
        int widest = 0;
        for (const QString& item : m()->fieldItems("cbxDisabilityCode2"))
            widest = std::max(widest, fm.horizontalAdvance(item));
        // The width is the list's as it opens.
        box->showPopup();
        QCOMPARE(box->view()->minimumWidth(), widest + 24);
        box->hidePopup();
    }
};

QUENDRAL_TEST_MAIN(TestEntryRules)
#include "tst_entryrules.moc"
