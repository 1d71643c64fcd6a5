/*
 * Tests the check that runs before a certificate is printed. Each case fills a blank from a
 * certificate, runs LogicalCheck with the FakeForm's certificate and checkedFillType, and compares
 * the rules that fired, as numbers, with the expected ones. A rule's number is the position of its
 * message in kMessages. kControls holds, at the same position, the control that finding must point
 * at. The ScriptedPrompter answers the "print anyway?" question. The file-level settings,
 * lastCheck and checkedFillType are shared by all cases, and firedRules reads only what the latest
 * runCheck left.
 */
#include <QTest>
#include <functional>

#include "../render/FullCertificate.h"
#include "Certificate.h"
#include "Errors.h"
#include "FieldCatalogue.h"
#include "Functions.h"
#include "Layouts.h"
#include "LogicalCheck.h"
#include "PrintSettings.h"
#include "ScriptedPrompter.h"
#include "TestMain.h"

namespace {

// The settings in memory that the tests load, change and hand to what they test.
ProgramSettings settings;

// The certificate as the check sees it: the list type and the texts of a few fields.
struct FakeForm {
    // With 3, an empty edIsContinuationOfList fires rule 6 (row "6"); with 1 it does not
    // (listTypeComesFromTheWindow). init() puts 3 back before every case.
    int listType = 3;
    // Texts by field name; a field absent here gets an empty text from QMap::value.
    QMap<QString, QString> texts;
    Certificate certificate() const {
        Certificate c;
        // Every catalogue field is set, so the check never meets an unset field. Numbers are set
        // to 0, list fields to item index -1 carrying the text, and all others to plain text.
        for (const FieldDef& def : FieldCatalogue::fields()) {
            if (def.kind == FieldKind::Number)
                c.setNumber(def.name, 0);
            else if (def.kind == FieldKind::CodeList || def.kind == FieldKind::EditableList)
                c.setItem(def.name, -1, texts.value(def.name));
            else
                c.setText(def.name, texts.value(def.name));
        }
        c.setListType(listType);
        return c;
    }
};

// Every rule's message and control, by rule number.
const QStringList kMessages = {
    QString(),
    "- Не введено имя пациента",
    "- Не введена фамилия пациента",
    "- Не введен номер истории болезни",
    "- Не введена дата рождения пациента",
    "- Не введена дата выдачи листа нетрудоспособности",
    "- Не заполнено поле \"Продолжение ЛН №\"",
    "- Не введено место работы пациента",
    "- Не указана дата начала путевки (Дата 1)",
    "- Не указана предполагаемая дата родов (Дата 1)",
    "- Не указана дата изменения причины нетрудоспособности (Дата 1)",
    "- Не указана дата окончания путевки (Дата 2)",
    "- Не указан номер путевки",
    "- Не указан ОГРН санатория",
    "- Не указан код для графы \"ИНОЕ\"",
    "- Не указана дата для графы \"ИНОЕ\"",
    "- Не указаны ФИО врача, выдавшего лист нетрудоспособности",
    "- Не указан вид нарушения режима",
    "- Не указана дата нарушения режима",
    "- Не указана дата начала лечения в стационаре",
    "- Не указана дата окончания лечения в стационаре",
    "- Неправильная дата в графе \"Дата начала лечения в стационаре\"",
    "- Неправильная дата в графе 1 \"Освобождение от работы: По какое число\"",
    "- Неправильная дата в графе 2 \"Освобождение от работы: По какое число\"",
    "- Неправильная дата в графе 3 \"Освобождение от работы: По какое число\"",
    "- Неправильная дата в графе 2 \"Освобождение от работы: С какого числа\"",
    "- Неправильная дата в графе 3 \"Освобождение от работы: С какого числа\"",
    "- Не указана должность врача в графе 1 \"Освобождение от работы\"",
    "- Не указаны ФИО врача в графе 1 \"Освобождение от работы\"",
    "- Не указана должность врача в графе 2 \"Освобождение от работы\"",
    "- Не указаны ФИО врача в графе 2 \"Освобождение от работы\"",
    "- Не указана должность врача в графе 3 \"Освобождение от работы\"",
    "- Не указаны ФИО врача в графе 3 \"Освобождение от работы\"",
    "- Неверная дата регистрации или направления в бюро МСЭ",
    "- Неверная дата направления или освидетельствования в бюро МСЭ",
};
// Parallel to kMessages. The empty entry at 0 makes rule numbers start at 1. Several rules share a
// control: 8, 9 and 10 all point at dtDate1, and 19 and 21 both point at dtStationeryStartDate.
const QStringList kControls = {
    QString(),
    "edPatientName",
    "edPatientSurName",
    "edHistoryNumber",
    "dtPatientBirthDay",
    "dtGivingDate",
    "edIsContinuationOfList",
    "cbxPatientWorkPlaceName",
    "dtDate1",
    "dtDate1",
    "dtDate1",
    "dtDate2",
    "edSanitDirection",
    "edSanitOGRN",
    "cbxOtherCode",
    "dtOtherDate",
    "cbxDoctor_Name",
    "cbxRegimenViolationCode",
    "dtRegimenViolationDate",
    "dtStationeryStartDate",
    "dtStationeryEndDate",
    "dtStationeryStartDate",
    "dtWorkFree_1_EndDate",
    "dtWorkFree_2_EndDate",
    "dtWorkFree_3_EndDate",
    "dtWorkFree_2_StartDate",
    "dtWorkFree_3_StartDate",
    "cbxWorkFree_1_DoctorSpec_1",
    "cbxWorkFree_1_Doctor_1",
    "cbxWorkFree_2_DoctorSpec_1",
    "cbxWorkFree_2_Doctor_1",
    "cbxWorkFree_3_DoctorSpec_1",
    "cbxWorkFree_3_Doctor_1",
    "dtMedExpertRegDate",
    "dtMedExpertExamDate",
};

using Change = std::function<void(Certificate&)>;

// The findings of the latest check run through runCheck, and the fill type it runs with.
LogicalCheckResult lastCheck;
// 0 unless a case changes it; tooLongValuesAreNamed sets 2, then 0 or 1, and restores the value it
// found.
int checkedFillType = 0;

bool runCheck(const TBlankFields& blank, const Certificate& certificate) {
    // Cleared first, so that when LogicalCheck throws, as on an impossible date, lastCheck holds
    // no findings of an earlier run.
    lastCheck = LogicalCheckResult();
    lastCheck = LogicalCheck(blank, certificate, checkedFillType);
    return lastCheck.mayPrint;
}

// Example: a rule 7 finding on cbxPatientWorkPlaceName gives [7], and on any other control gives
// [7, -7]. A message not in kMessages gives -1.
QList<int> firedRules() {
    QList<int> rules;
    const TLogicalErrorList& found = lastCheck.findings;
    for (int i = 0; i < found.count(); ++i) {
        const int rule = kMessages.indexOf(found.message(i));
        rules.append(rule);
        if (rule > 0 && kControls.at(rule) != found.object(i)->ControlName)
            rules.append(-rule);  // a wrong control shows as a negative number
    }
    return rules;
}

}  // namespace

// Lets a std::function be a QTest data column in eachRuleOnItsOwn_data.
Q_DECLARE_METATYPE(Change)

class TestLogicalCheck : public QObject {
    Q_OBJECT

    FakeForm form;
    // Shared by all cases. Each case either sets it whole or refills its medical part before
    // checking.
    TBlankFields blank;  // the blank as the print button fills it

    // Only the blank carries the changed certificate; the form side is FakeForm's. Answering No
    // means any finding makes the check return false; the rules are read from lastCheck either
    // way.
    QList<int> check(const Certificate& filled, ScriptedPrompter& prompter) {
        FillMedicalPart(blank, filled, settings.PrintSettings);
        prompter.messageAnswers = {mbNo};
        runCheck(blank, form.certificate());
        return firedRules();
    }

private slots:
    // Settings load from an emptied store, so every case starts from the same print settings.
    void initTestCase() {
        clearSettingsStore();
        LoadSettings(settings);
    }
    void init() { form.listType = 3; }

    void completeCertificatePassesSilently() {
        ScriptedPrompter prompter;
        blank = full::blank();
        QVERIFY(runCheck(blank, form.certificate()));
        QVERIFY(prompter.messages.isEmpty());
        QCOMPARE(lastCheck.findings.count(), 0);
    }

    // With list type 0 and an empty blank, exactly rules 1 to 5 and 16 fire, in that order. They
    // are all joined in one message: a header, one line per finding ending in CR LF, then a blank
    // gap and the question. The default button is No.
    void emptyCertificateNamesSixFieldsInOrder() {
        ScriptedPrompter prompter;
        form.listType = 0;
        blank = TBlankFields();
        prompter.messageAnswers = {mbNo};
        // Answering No stops the print, so runCheck returns false.
        QVERIFY(!runCheck(blank, form.certificate()));
        QVERIFY(lastCheck.findings.count() > 0);
        QCOMPARE(firedRules(), (QList<int>{1, 2, 3, 4, 5, 16}));
        QCOMPARE(lastCheck.findings.controlNames(),
                 (QStringList{"edPatientName", "edPatientSurName", "edHistoryNumber",
                              "dtPatientBirthDay", "dtGivingDate", "cbxDoctor_Name"}));
        QCOMPARE(prompter.messages.size(), 1);
        const MessageRequest& m = prompter.messages.first();
        QCOMPARE(m.caption, QStringLiteral("Ошибка!"));
        QCOMPARE(m.text,
                 QStringLiteral("ОБНАРУЖЕНЫ ОШИБКИ:\r\n\r\n"
                                "- Не введено имя пациента\r\n"
                                "- Не введена фамилия пациента\r\n"
                                "- Не введен номер истории болезни\r\n"
                                "- Не введена дата рождения пациента\r\n"
                                "- Не введена дата выдачи листа нетрудоспособности\r\n"
                                "- Не указаны ФИО врача, выдавшего лист нетрудоспособности\r\n"
                                "\r\n\r\nВсе равно печатать?"));
        QCOMPARE(m.icon, MsgIcon::Error);
        QCOMPARE(m.buttons, mbYes | mbNo);
        QCOMPARE(m.defaultButton, mbNo);

        // "Yes" lets the print go on; the findings stay.
        prompter.messageAnswers = {mbYes};
        // The same blank with Yes returns true, yet all six findings are still reported.
        QVERIFY(runCheck(blank, form.certificate()));
        QVERIFY(lastCheck.findings.count() > 0);
        QCOMPARE(lastCheck.findings.count(), 6);

        // The findings alone: the same, in the same order, and nothing is asked.
        const TLogicalErrorList findings = LogicalFindings(blank, form.certificate(), checkedFillType);
        QCOMPARE(findings.messages(), lastCheck.findings.messages());
        QCOMPARE(findings.controlNames(), lastCheck.findings.controlNames());
        QCOMPARE(prompter.messages.size(), 2);
    }

    void eachRuleOnItsOwn_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QList<int>>("rules");
        auto row = [](const char* name, Change c, QList<int> r) { QTest::newRow(name) << c << r; };
        // Each row starts from the complete certificate, changes only what its lambda sets, and
        // lists the rules expected in order; an empty list means the check passes silently.
        row("1", [](Certificate& c) { full::set(c, "edPatientName", ""); }, {1});
        // A name of punctuation only counts as no name.
        row("1 forbidden only", [](Certificate& c) { full::set(c, "edPatientName", "-.,"); }, {1});
        // Spaces only count as empty too.
        row("2", [](Certificate& c) { full::set(c, "edPatientSurName", "  "); }, {2});
        row("3", [](Certificate& c) { full::set(c, "edHistoryNumber", ""); }, {3});
        row("4", [](Certificate& c) { full::set(c, "dtPatientBirthDay", ""); }, {4});
        row("5", [](Certificate& c) { full::set(c, "dtGivingDate", ""); }, {5});
        row("6", [](Certificate& c) { full::set(c, "edIsContinuationOfList", ""); }, {6});
        row("7", [](Certificate& c) { full::set(c, "cbxPatientWorkPlaceName", ""); }, {7});
        // With the workplace kind emptied as well, an empty workplace name fires nothing.
        row("7 no kind",
            [](Certificate& c) {
                full::set(c, "cbxPatientWorkPlaceName", "");
                full::set(c, "cbxPatientWorkplace", "");
            },
            {});
        row("8", [](Certificate& c) { full::set(c, "dtDate1", ""); }, {8});
        row("9",
            [](Certificate& c) {
                full::set(c, "cbxDisabilityCode1", "05. Отпуск по беременности и родам");
                full::set(c, "dtDate1", "");
            },
            {9});
        row("10",
            [](Certificate& c) {
                full::set(c, "cbxDisabilityCode1", "01. Заболевание");
                full::set(c, "cbxDisabilityCode3", "08. Долечивание в санатории");
                full::set(c, "dtDate1", "");
            },
            {10});
        row("11", [](Certificate& c) { full::set(c, "dtDate2", ""); }, {11});
        row("12", [](Certificate& c) { full::set(c, "edSanitDirection", ""); }, {12});
        row("13", [](Certificate& c) { full::set(c, "edSanitOGRN", ""); }, {13});
        // Four emptied fields fire their four rules, in rule-number order.
        row("8 11 12 13",
            [](Certificate& c) {
                full::set(c, "dtDate1", "");
                full::set(c, "dtDate2", "");
                full::set(c, "edSanitDirection", "");
                full::set(c, "edSanitOGRN", "");
            },
            {8, 11, 12, 13});
        row("14", [](Certificate& c) { full::set(c, "cbxOtherCode", ""); }, {14});
        row("15", [](Certificate& c) { full::set(c, "dtOtherDate", ""); }, {15});
        row("16", [](Certificate& c) { full::set(c, "cbxDoctor_Name", ""); }, {16});
        row("17", [](Certificate& c) { full::set(c, "cbxRegimenViolationCode", ""); }, {17});
        row("18", [](Certificate& c) { full::set(c, "dtRegimenViolationDate", ""); }, {18});
        row("19", [](Certificate& c) { full::set(c, "dtStationeryStartDate", ""); }, {19});
        // An empty end date fires both 20 and 21.
        row("20 and 21", [](Certificate& c) { full::set(c, "dtStationeryEndDate", ""); }, {20, 21});
        row("21", [](Certificate& c) { full::set(c, "dtStationeryEndDate", "31.10.2026"); }, {21});
        // Rule 25 wants row 2 to start the day after row 1 ends; moving row 1's end breaks that,
        // so 25 fires with 22. Likewise 26 fires with 23.
        row("22", [](Certificate& c) { full::set(c, "dtWorkFree_1_EndDate", "15.11.2026"); },
            {22, 25});
        row("23", [](Certificate& c) { full::set(c, "dtWorkFree_2_EndDate", "30.11.2026"); },
            {23, 26});
        row("24", [](Certificate& c) { full::set(c, "dtWorkFree_3_EndDate", "10.12.2026"); }, {24});
        // Row 1 ends 10.03, so row 2 starting 12.03 leaves a day out and fires 25, while 11.03
        // passes.
        row("25 gap",
            [](Certificate& c) {
                full::set(c, "dtWorkFree_1_StartDate", "01.03.2026");
                full::set(c, "dtWorkFree_1_EndDate", "10.03.2026");
                full::set(c, "dtWorkFree_2_StartDate", "12.03.2026");
                full::set(c, "dtWorkFree_2_EndDate", "10.12.2026");
            },
            {25});
        row("25 next day passes",
            [](Certificate& c) {
                full::set(c, "dtWorkFree_1_StartDate", "01.03.2026");
                full::set(c, "dtWorkFree_1_EndDate", "10.03.2026");
                full::set(c, "dtWorkFree_2_StartDate", "11.03.2026");
                full::set(c, "dtWorkFree_2_EndDate", "10.12.2026");
            },
            {});
        row("26", [](Certificate& c) { full::set(c, "dtWorkFree_3_StartDate", "12.12.2026"); },
            {26});
        // An emptied row 2 fires only 26, not 29 or 30.
        row("26 row 2 empty",
            [](Certificate& c) {
                full::set(c, "dtWorkFree_2_StartDate", "");
                full::set(c, "dtWorkFree_2_EndDate", "");
                full::set(c, "cbxWorkFree_2_DoctorSpec_1", "");
                full::set(c, "cbxWorkFree_2_Doctor_1", "");
            },
            {26});
        row("27", [](Certificate& c) { full::set(c, "cbxWorkFree_1_DoctorSpec_1", ""); }, {27});
        row("28", [](Certificate& c) { full::set(c, "cbxWorkFree_1_Doctor_1", ""); }, {28});
        row("29", [](Certificate& c) { full::set(c, "cbxWorkFree_2_DoctorSpec_1", ""); }, {29});
        row("30", [](Certificate& c) { full::set(c, "cbxWorkFree_2_Doctor_1", ""); }, {30});
        row("31", [](Certificate& c) { full::set(c, "cbxWorkFree_3_DoctorSpec_1", ""); }, {31});
        row("32", [](Certificate& c) { full::set(c, "cbxWorkFree_3_Doctor_1", ""); }, {32});
        row("33", [](Certificate& c) { full::set(c, "dtMedExpertRegDate", "15.11.2026"); }, {33});
        // An empty registration date fires 33 just as a wrong one does.
        row("33 registration empty", [](Certificate& c) { full::set(c, "dtMedExpertRegDate", ""); },
            {33});
        row("34", [](Certificate& c) { full::set(c, "dtMedExpertExamDate", ""); }, {34});
    }
    void eachRuleOnItsOwn() {
        QFETCH(Change, change);
        QFETCH(QList<int>, rules);
        ScriptedPrompter prompter;
        Certificate c = full::certificate();
        change(c);
        QCOMPARE(check(c, prompter), rules);
        // There are findings exactly when rules are expected, and then exactly one message is
        // shown.
        QCOMPARE(lastCheck.findings.count() > 0, !rules.isEmpty());
        QCOMPARE(prompter.messages.size(), rules.isEmpty() ? 0 : 1);
    }

    // List type 1 comes only from the form certificate, yet it lets the empty continuation number
    // pass.
    void listTypeComesFromTheWindow() {
        ScriptedPrompter prompter;
        Certificate c = full::certificate();
        full::set(c, "edIsContinuationOfList", "");
        form.listType = 1;
        QCOMPARE(check(c, prompter), QList<int>{});
    }

    void workplaceKindSurvivesNoMarksPrint() {
        ScriptedPrompter prompter;
        // With NoMarksPrint on, the empty workplace name is still found as rule 7.
        settings.PrintSettings.NoMarksPrint = true;
        Certificate c = full::certificate();
        full::set(c, "cbxPatientWorkPlaceName", "");
        QCOMPARE(check(c, prompter), QList<int>{7});
        settings.PrintSettings.NoMarksPrint = false;
    }

    // The blank's "dd@mm@yyyy" texts are read day first whatever the system's date format is:
    // filled under Russian formats, checked under each locale.
    void blankDatesReadDayFirstInEveryLocale_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("row2From");
        QTest::addColumn<QList<int>>("rules");
        const QList<QPair<const char*, QLocale>> locales = {
            {"en_US", QLocale(QLocale::English, QLocale::UnitedStates)},
            {"de_DE", QLocale(QLocale::German, QLocale::Germany)},
            {"ru_RU", QLocale(QLocale::Russian, QLocale::Russia)},
        };
        for (const auto& l : locales) {
            QTest::addRow("%s next day", l.first) << l.second << "11.03.2026" << QList<int>{};
            QTest::addRow("%s gap", l.first) << l.second << "13.03.2026" << QList<int>{25};
            QTest::addRow("%s before", l.first) << l.second << "03.02.2026" << QList<int>{25};
        }
    }
    void blankDatesReadDayFirstInEveryLocale() {
        QFETCH(QLocale, locale);
        QFETCH(QString, row2From);
        QFETCH(QList<int>, rules);
        ScriptedPrompter prompter;
        Certificate c = full::certificate();
        full::set(c, "dtWorkFree_1_StartDate", "01.03.2026");
        full::set(c, "dtWorkFree_1_EndDate", "10.03.2026");
        full::set(c, "dtWorkFree_2_StartDate", row2From);
        full::set(c, "dtWorkFree_2_EndDate", "10.12.2026");
        blank = full::blank(c);
        // Confirms the blank's date form before the locale changes.
        QCOMPARE(blank[BF::Release1To], QStringLiteral("10@03@2026"));
        QLocale::setDefault(locale);
        prompter.messageAnswers = {mbNo};
        bool passed = false;
        try {
            passed = runCheck(blank, form.certificate());
        } catch (const UserError& e) {
            // Restored before QFAIL, because QFAIL returns from the case and the locale default
            // would otherwise leak into later cases.
            QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
            QFAIL(qPrintable(e.message()));
        }
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QCOMPARE(firedRules(), rules);
        QCOMPARE(passed, rules.isEmpty());
    }

    // A loaded value longer than its field's typing limit is named, for every limited field,
    // on the part of the blank that is printed.
    void tooLongValuesAreNamed_data() {
        // One row per catalogue field that has a typing limit.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("caption");
        const QMap<QString, QString> captions = {
            {"edIsContinuationOfList", "Продолжение ЛН №"},
            {"edListNumber", "Лист нетрудоспособности №"},
            {"edListAdditionalNumber", "№ основного ЛН"},
            {"edSanitDirection", "№ путевки"},
            {"edSanitOGRN", "ОГРН санатория"},
            {"edCarePatient_1_Name", "ФИО члена семьи, за которым осуществляется уход"},
            {"edCarePatient_2_Name", "ФИО члена семьи, за которым осуществляется уход"},
            {"edListGiven", "Выдан листок нетрудоспособности (продолжение) №"},
            {"edEmployerRegNum1", "Регистрац. номер"},
            {"edEmployerRegNum2", "Регистрац. номер (после \"/\")"},
            {"edEmployerSubCode", "Код подчиненности"},
            {"edINN", "ИНН нетрудоспособного (при наличии)"},
            {"edSNILS", "СНИЛС"},
        };
        int limited = 0;
        for (const FieldDef& def : FieldCatalogue::fields()) {
            if (def.maxLength <= 0) continue;
            ++limited;
            QTest::newRow(qPrintable(def.name))
                << def.name << def.maxLength << captions.value(def.name);
        }
        // Every limited field must have a caption here, so a new limited field fails this data
        // function until it gets one.
        QCOMPARE(limited, captions.size());
    }
    void tooLongValuesAreNamed() {
        QFETCH(QString, name);
        QFETCH(int, limit);
        QFETCH(QString, caption);
        // An empty caption means the field was missing from the captions map.
        QVERIFY(!caption.isEmpty());
        ScriptedPrompter prompter;
        blank = full::blank();
        // checkedFillType is saved here and restored below. Fill type 2 checks both parts of the
        // blank, so every limited field counts.
        const int fillType = checkedFillType;
        checkedFillType = 2;
        // Exactly the limit passes; one character more fails with a message naming the caption,
        // the length and the limit. For limit 10: "11 знаков, допустимо не более 10".
        form.texts[name] = QString(limit, QLatin1Char('1'));
        QVERIFY(runCheck(blank, form.certificate()));
        form.texts[name] = name == "edSNILS" ? QStringLiteral("123-456-789 01")
                                             : QString(limit + 1, QLatin1Char('1'));
        // The length reported is that of the text itself, so the SNILS row is measured from its
        // own string.
        const int length = int(form.texts[name].size());
        prompter.messageAnswers = {mbNo};
        QVERIFY(!runCheck(blank, form.certificate()));
        QCOMPARE(lastCheck.findings.messages(),
                 QStringList{QStringLiteral("- Слишком длинное значение в поле \"%1\": %2 знаков, "
                                            "допустимо не более %3")
                                 .arg(caption)
                                 .arg(length)
                                 .arg(limit)});
        QCOMPARE(lastCheck.findings.controlNames(), QStringList{name});
        // Only the printed part of the blank counts.
        const bool employer = FieldCatalogue::find(name)->tab == FieldTab::Employer;
        // From the expectations: fill type 0 leaves the employer part out, and 1 prints only it.
        // Either way, the field under test lies outside what is printed, and no too-long finding
        // may remain.
        checkedFillType = employer ? 0 : 1;
        if (!employer) ClearMedicalPart(blank);  // the employer-only print leaves it blank
        prompter.messageAnswers = {mbNo};
        runCheck(blank, form.certificate());
        checkedFillType = fillType;
        // Cleared so that the long text does not reach later cases through the shared form.
        form.texts.clear();
        for (const QString& m : lastCheck.findings.messages())
            QVERIFY2(!m.startsWith(QStringLiteral("- Слишком длинное")), qPrintable(m));
    }

    void aDateThatIsNoDateStopsTheCheck() {
        ScriptedPrompter prompter;
        Certificate c = full::certificate();
        // 31 February passes through FillMedicalPart unchanged into the blank, as "31 02 2026".
        full::set(c, "dtStationeryStartDate", "31.02.2026");
        FillMedicalPart(blank, c, settings.PrintSettings);
        QCOMPARE(blank[BF::HospitalFrom], QStringLiteral("31 02 2026"));
        // The check stops with a UserError naming the text, before any findings are gathered or
        // any question is shown.
        try {
            runCheck(blank, form.certificate());
            QFAIL("the check went on over a date that is none");
        } catch (const UserError& e) {
            QCOMPARE(e.message(), QStringLiteral("\"31 02 2026\" не является правильной датой"));
        }
        QVERIFY(prompter.messages.isEmpty());
    }
};

QUENDRAL_TEST_MAIN(TestLogicalCheck)
#include "tst_logicalcheck.moc"
