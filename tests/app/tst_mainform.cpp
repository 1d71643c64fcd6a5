/*
 * Qt Test suite that drives the application's main certificate-entry window and the catalogue of
 * its fields. initTestCase clears the settings store and the window-creation log, builds the
 * application's windows and shows the main one. The private slots then run in declaration order
 * against that one shared window, so slots that type into fields, change settings or switch tabs
 * put them back (Reset button, ResetFields, restored prefix, tab 0) for the slots after them. The
 * helpers in the anonymous namespace give the expected file order of the fields, map a field kind
 * to the widget class it must inherit, build a Certificate from "name:value" lines, and list the
 * shared libraries mapped into the process. Slots with a matching _data function run once per data
 * row, reading the row through QFETCH.
 */
#include <link.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include "About.h"
#include "AppInfo.h"
#include "Certificate.h"
#include "CertificateRules.h"
#include "FieldCatalogue.h"
#include "FieldWidgets.h"
#include "MainForm.h"
#include "PrintSettings.h"
#include "ProgramWindows.h"
#include "ScriptedPrompter.h"
#include "StartUp.h"
#include "TestMain.h"
#include "Typing.h"

namespace {

// The order of the certificate text file, field by field.
const QStringList kFileOrder = {"edPatientName",
                                "edPatientSecondName",
                                "edPatientSurName",
                                "dtPatientBirthDay",
                                "cbxSex",
                                "dtGivingDate",
                                "cbxListType",
                                "edIsContinuationOfList",
                                "cbxHistoryYear",
                                "edListNumber",
                                "edHistoryNumber",
                                "cbxDisabilityCode1",
                                "cbxDisabilityCode2",
                                "cbxDisabilityCode3",
                                "cbxPatientWorkplace",
                                "edListAdditionalNumber",
                                "dtDate1",
                                "dtDate2",
                                "edSanitDirection",
                                "edSanitOGRN",
                                "cbxIsRegistered",
                                "cbxCarePatient_1_Years",
                                "cbxCarePatient_1_Months",
                                "cbxCarePatient_1_Code",
                                "edCarePatient_1_Name",
                                "cbxCarePatient_2_Years",
                                "cbxCarePatient_2_Months",
                                "cbxCarePatient_2_Code",
                                "edCarePatient_2_Name",
                                "cbxPatientWorkPlaceName",
                                "dtWorkFree_1_StartDate",
                                "dtWorkFree_1_EndDate",
                                "cbxWorkFree_1_DoctorSpec_1",
                                "cbxWorkFree_1_Doctor_1",
                                "cbxWorkFree_1_DoctorSpec_2",
                                "cbxWorkFree_1_Doctor_2",
                                "dtWorkFree_2_StartDate",
                                "dtWorkFree_2_EndDate",
                                "cbxWorkFree_2_DoctorSpec_1",
                                "cbxWorkFree_2_Doctor_1",
                                "cbxWorkFree_2_DoctorSpec_2",
                                "cbxWorkFree_2_Doctor_2",
                                "dtWorkFree_3_StartDate",
                                "dtWorkFree_3_EndDate",
                                "cbxWorkFree_3_DoctorSpec_1",
                                "cbxWorkFree_3_Doctor_1",
                                "cbxWorkFree_3_DoctorSpec_2",
                                "cbxWorkFree_3_Doctor_2",
                                "dtWorkStartDate",
                                "dtOtherDate",
                                "cbxOtherCode",
                                "edListGiven",
                                "cbxDoctor_Name",
                                "cbxSickDays_1",
                                "cbxSickDays_2",
                                "cbxSickDays_3",
                                "cbxPregnancyAccount",
                                "dtRegimenViolationDate",
                                "cbxRegimenViolationCode",
                                "dtStationeryStartDate",
                                "dtStationeryEndDate",
                                "dtMedExpertDirectionDate",
                                "dtMedExpertRegDate",
                                "dtMedExpertExamDate",
                                "cbxIsInvalid",
                                "cbxEmployer",
                                "cbxEmployerType",
                                "edEmployerRegNum1",
                                "edEmployerRegNum2",
                                "edEmployerSubCode",
                                "edINN",
                                "edSNILS",
                                "dtFormA1ActDate",
                                "cbxCondition1",
                                "cbxCondition2",
                                "cbxCondition3",
                                "dtEmpWorkStartDate",
                                "edInsuredPeriodYears",
                                "dtPaymentStartDate",
                                "dtPaymentEndDate",
                                "edMeanEarnings",
                                "edMeanDailyEarnings",
                                "edEmployerPayment",
                                "edFSSPayment",
                                "edTotalPayment",
                                "cbxDirector",
                                "cbxAccountantGeneral",
                                "edInsuredPeriodMonths",
                                "edUninsuredPeriodYears",
                                "edUninsuredPeriodMonths"};

// Gives the Qt class name that a field of kind k must inherit, for use with QObject::inherits.
// Text and Digits fields share the same edit class, so a Digits field passes when it is a
// FieldEdit. The empty string after the switch is only reached for a value outside the listed
// kinds.
const char* kindClass(FieldKind k) {
    switch (k) {
        case FieldKind::Text:
        case FieldKind::Digits:
            return "FieldEdit";
        case FieldKind::Date:
            return "DateEdit";
        case FieldKind::Number:
            return "NumericEdit";
        case FieldKind::CodeList:
            return "CodeListCombo";
        case FieldKind::EditableList:
            return "EditableCombo";
    }
    return "";
}

// A certificate as a file gives it: "name:value" lines in their order, "#n" the item n of a list.
Certificate certificateOfLines(const QStringList& lines) {
    // Fills the certificate line by line, in the given order, so a later line sees what earlier
    // lines set. The load-rule rows below depend on that order.
    Certificate c;
    for (const QString& line : lines) {
        // Section 0 is the text before the first colon. A line with no colon gives the whole line
        // as the name and an empty value, which is then stored as empty text.
        const QString name = line.section(QLatin1Char(':'), 0, 0);
        // Section 1 onward keeps any later colons inside the value, e.g. "dtX:01:02" gives the
        // value "01:02".
        const QString value = line.section(QLatin1Char(':'), 1);
        // A value such as "#3" selects list item 3 through setItem. Anything else, including
        // mixed-case text like "иванОВНА", is stored as written and left to the load rules.
        if (value.startsWith(QLatin1Char('#')))
            c.setItem(name, value.mid(1).toInt());
        else
            c.setStored(name, value);
    }
    return c;
}

// The shared libraries mapped into this process, by file name.
QStringList loadedLibraries() {
    // Collected through dl_iterate_phdr, which calls the callback once per loaded object and
    // passes the list in through the void* argument.
    QStringList names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            // Returning 0 lets the iteration go on to the next object, so every mapped object is
            // visited.
            static_cast<QStringList*>(out)->append(QString::fromLocal8Bit(info->dlpi_name));
            return 0;
        },
        &names);
    return names;
}

// Takes the list by value, so the caller's list stays as it was. removeFirst needs a non-empty
// list, so the caller must pass at least one item.
QStringList withoutFirst(QStringList l) {
    l.removeFirst();
    return l;
}

}  // namespace

// Test object run by QUENDRAL_TEST_MAIN. Every slot reaches the one main window through main(),
// which reads it from appWindows().
class TestMainForm : public QObject {
    Q_OBJECT

    TfrmMain* main() const { return appWindows().main; }

private slots:
    // Settings and the creation log are cleared before the windows are created, so the
    // window-order check sees only this start and default settings. Showing the window and waiting
    // for exposure makes later geometry and visibility checks act on a laid-out window.
    void initTestCase() {
        clearSettingsStore();
        clearWindowCreationLog();
        createApplicationWindows();
        main()->show();
        QVERIFY(QTest::qWaitForWindowExposed(main()));
    }
    // Tears down the windows built in initTestCase, once after the last slot.
    void cleanupTestCase() { destroyApplicationWindows(); }

    // Creation order is taken from the log that initTestCase cleared, so it lists exactly the
    // windows created at start, main window first.
    void tenWindowsAreCreatedInOrder() {
        QCOMPARE(windowCreationLog(),
                 (QStringList{"TfrmMain", "TfrmConfig", "TfrmData", "TfrmAbout", "TfrmPreview",
                              "TfrmPasswordCheck", "TfrmSupport", "TfrmParamSet", "TfrmDBGrid",
                              "TfrmCheckQuery"}));
        // Every secondary window pointer must be set once creation has finished.
        const AppWindows& w = appWindows();
        QVERIFY(w.config && w.data && w.about && w.preview && w.passwordCheck && w.support &&
                w.paramSet && w.dbGrid && w.checkQuery);
    }

    // With no database configured the start loads no database client: the libraries are
    // loaded when a connection first needs them.
    void startLoadsNoDatabaseClient() {
        // Matched by substring, so a versioned file name such as libodbc.so.2 also fails the
        // check. The failing library's full path is printed as the message.
        for (const char* client : {"libmariadb.so", "libodbc.so", "libsqlite3.so"})
            for (const QString& library : loadedLibraries())
                QVERIFY2(!library.contains(QLatin1String(client)), qPrintable(library));
    }

    // The main window title is the application title plus the order suffix. The other windows are
    // checked through their pointers in appWindows().
    void titleAndCaptions() {
        QCOMPARE(applicationTitle(), QStringLiteral("Quendral 1.2.0.5"));
        QCOMPARE(main()->windowTitle(),
                 QStringLiteral("Quendral 1.2.0.5 (печать ЛН по приказу 347-н)"));
        QCOMPARE(reinterpret_cast<QWidget*>(appWindows().about)->windowTitle(),
                 QStringLiteral("О программе..."));
        QCOMPARE(reinterpret_cast<QWidget*>(appWindows().preview)->windowTitle(),
                 QStringLiteral("Лист нетрудоспособности - предварительный просмотр"));
        QCOMPARE(reinterpret_cast<QWidget*>(appWindows().config)->windowTitle(),
                 QStringLiteral("Настройка параметров..."));
        QCOMPARE(reinterpret_cast<QWidget*>(appWindows().passwordCheck)->windowTitle(),
                 QStringLiteral("Подтверждение пароля..."));
        QCOMPARE(reinterpret_cast<QWidget*>(appWindows().support)->windowTitle(),
                 QStringLiteral("Поддержка"));
        QCOMPARE(reinterpret_cast<QWidget*>(appWindows().paramSet)->windowTitle(),
                 QStringLiteral("Настройка запросов к БД и соответствия данных"));
        QCOMPARE(reinterpret_cast<QWidget*>(appWindows().dbGrid)->windowTitle(),
                 QStringLiteral("База данных"));
        QCOMPARE(reinterpret_cast<QWidget*>(appWindows().checkQuery)->windowTitle(),
                 QStringLiteral("Результат обработки текста запроса"));
    }

    // Fixed start size 733×550 and minimum 673×534. The window keeps its system menu but offers no
    // minimize or maximize buttons.
    void windowFrame() {
        QCOMPARE(main()->size(), QSize(733, 550));
        QCOMPARE(main()->minimumSize(), QSize(673, 534));
        const Qt::WindowFlags flags = main()->windowFlags();
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        // The left picture strip is 45 px wide and scales its pixmap to fill its height.
        auto* strip = main()->findChild<QLabel*>("imgLeftStrip");
        QVERIFY(strip);
        QCOMPARE(strip->width(), 45);
        // The strip ends where the 41-px button bar begins: at the 550-px start height it is 509
        // px tall.
        QCOMPARE(strip->height(), main()->height() - 41);
        QVERIFY(strip->hasScaledContents());
        QVERIFY(!strip->pixmap().isNull());
        auto* bar = main()->findChild<QWidget*>("Panel3");
        QVERIFY(bar);
        QCOMPARE(bar->height(), 41);
        // QRect::bottom is y + height − 1, so a bottom equal to window height − 1 means the bar
        // sits flush against the window's lower edge.
        QCOMPARE(bar->geometry().bottom(), main()->height() - 1);
        // A zero wake-up delay means tooltips show at once. It is a style hint of the whole
        // application, not of this window alone.
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 0);
    }

    // Page object names and captions are checked pairwise by index, so the order of both lists is
    // the expected tab order.
    void sixTabsInPageOrder() {
        QTabWidget* pc = main()->pageControl();
        QCOMPARE(pc->count(), 6);
        const QStringList names{"tabPatient", "tabDisability", "tabWorkFree",
                                "tabRegimen", "tabExpert",     "tabEmployer"};
        const QStringList captions{
            "Пациент", "Нетрудоспособность", "Освобождение от работы", "Режим",
            "МСЭ",     "Работодатель"};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(pc->widget(i)->objectName(), names.at(i));
            QCOMPARE(pc->tabText(i), captions.at(i));
        }
        // The bold selected tab comes from the tab bar's style sheet; only the start of that rule
        // is matched.
        QVERIFY(pc->tabBar()->styleSheet().contains("QTabBar::tab:selected { font-weight: bold;"));
    }

    // The catalogue order must equal kFileOrder exactly, since that is the order of fields in the
    // certificate file.
    void catalogueHoldsNinetyFieldsInFileOrder() {
        QStringList names;
        for (const FieldDef& f : FieldCatalogue::fields()) names << f.name;
        QCOMPARE(names, kFileOrder);
        // The lookup ignores case: the all-capitals name resolves to the field's real spelling. An
        // unknown name gives a null result.
        QCOMPARE(FieldCatalogue::find("EDPATIENTSURNAME")->name,
                 QStringLiteral("edPatientSurName"));
        QVERIFY(!FieldCatalogue::find("edNoSuchField"));
    }

    // For each catalogue field, the widget must exist, carry the field name, be of its kind's
    // class and sit on its tab's page.
    void everyFieldIsAControlOfItsKindOnItsTab() {
        for (const FieldDef& def : FieldCatalogue::fields()) {
            QWidget* w = main()->fieldWidget(def.name);
            QVERIFY2(w, qPrintable(def.name));
            QCOMPARE(w->objectName(), def.name);
            QVERIFY2(w->inherits(kindClass(def.kind)), qPrintable(def.name));
            QVERIFY2(main()->tabPage(def.tab)->isAncestorOf(w), qPrintable(def.name));
            // Only one child may carry the name, so findChild lookups by field name elsewhere
            // cannot pick the wrong widget.
            QCOMPARE(main()->findChildren<QWidget*>(def.name).size(), 1);
        }
    }

    // Each row pairs a field with its exact label text, including embedded line breaks and
    // trailing spaces. Labels such as "Дата:" and "по:" repeat, which is harmless because each
    // label is found by its own lbl_ name.
    void labelsStandBesideTheirFields_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("1") << "edPatientName"
                           << "Имя:";
        QTest::newRow("2") << "edPatientSecondName"
                           << "Отчество:";
        QTest::newRow("3") << "edPatientSurName"
                           << "Фамилия:";
        QTest::newRow("4") << "dtPatientBirthDay"
                           << "Дата рождения:";
        QTest::newRow("5") << "cbxSex"
                           << "Пол:";
        QTest::newRow("6") << "dtGivingDate"
                           << "Дата выдачи ЛН:";
        QTest::newRow("7") << "cbxListType"
                           << "Вид ЛН:";
        QTest::newRow("8") << "edListNumber"
                           << "Лист нетрудоспособности №";
        QTest::newRow("9") << "edHistoryNumber"
                           << "История болезни:";
        QTest::newRow("10") << "cbxDisabilityCode1"
                            << "Причина нетруд.";
        QTest::newRow("11") << "cbxDisabilityCode2"
                            << "Доп. код. нетруд.";
        QTest::newRow("12") << "cbxDisabilityCode3"
                            << "Код изм. нетруд.";
        QTest::newRow("13") << "cbxPatientWorkplace"
                            << "Вид места работы:";
        QTest::newRow("14") << "edListAdditionalNumber"
                            << "№ основного ЛН";
        QTest::newRow("15") << "edSanitDirection"
                            << "№ путевки";
        QTest::newRow("16") << "edSanitOGRN"
                            << "ОГРН санатория:";
        QTest::newRow("17") << "cbxIsRegistered"
                            << "Состоит на учете в государственных учреждениях службы занятости";
        QTest::newRow("18") << "cbxCarePatient_1_Years"
                            << "Возраст, лет:";
        QTest::newRow("19") << "cbxCarePatient_1_Months"
                            << "Возраст, мес.:";
        QTest::newRow("20") << "cbxCarePatient_1_Code"
                            << "Родственная связь";
        QTest::newRow("21") << "edCarePatient_1_Name"
                            << "ФИО члена семьи, за которым осуществляется уход";
        QTest::newRow("22") << "cbxPatientWorkPlaceName"
                            << "Место работы:";
        QTest::newRow("23") << "dtWorkStartDate"
                            << "Приступить к работе:";
        QTest::newRow("24") << "dtOtherDate"
                            << "Дата:";
        QTest::newRow("25") << "cbxOtherCode"
                            << "Иное:";
        QTest::newRow("26") << "edListGiven"
                            << "Выдан листок нетрудоспособности\n(продолжение) №";
        QTest::newRow("27") << "cbxDoctor_Name"
                            << "ФИО врача, выдавшего ЛН";
        QTest::newRow("28") << "cbxPregnancyAccount"
                            << "Поставлена на учет в ранние сроки беременности (до 12 недель)";
        QTest::newRow("29") << "dtRegimenViolationDate"
                            << "Дата:";
        QTest::newRow("30") << "cbxRegimenViolationCode"
                            << "Нарушение режима:";
        QTest::newRow("31") << "dtStationeryStartDate"
                            << "Находился в стационаре с:";
        QTest::newRow("32") << "dtStationeryEndDate"
                            << "по:";
        QTest::newRow("33") << "dtMedExpertDirectionDate"
                            << "Дата направления в бюро МСЭ";
        QTest::newRow("34") << "dtMedExpertRegDate"
                            << "Дата регистрации документов в бюро МСЭ";
        QTest::newRow("35") << "dtMedExpertExamDate"
                            << "Освидетельствован в бюро МСЭ";
        QTest::newRow("36") << "cbxIsInvalid"
                            << "Установлена / изменена \nгруппа инвалидности";
        QTest::newRow("37") << "cbxEmployer"
                            << "Место работы:";
        QTest::newRow("38") << "cbxEmployerType"
                            << "Вид места работы:";
        QTest::newRow("39") << "edEmployerRegNum1"
                            << "Регистрац. номер:";
        QTest::newRow("40") << "edEmployerSubCode"
                            << "Код подчиненности:";
        QTest::newRow("41") << "edINN"
                            << "ИНН нетрудоспособного\n(при наличии):";
        QTest::newRow("42") << "edSNILS"
                            << "СНИЛС:";
        QTest::newRow("43") << "dtFormA1ActDate"
                            << "Акт формы №1 от:";
        QTest::newRow("44") << "cbxCondition2"
                            << "Условия исчисления 2";
        QTest::newRow("45") << "dtEmpWorkStartDate"
                            << "Дата начала работы:";
        QTest::newRow("46") << "edInsuredPeriodYears"
                            << "Страховой\nстаж:";
        QTest::newRow("47") << "dtPaymentStartDate"
                            << "Причитается пособие с:";
        QTest::newRow("48") << "dtPaymentEndDate"
                            << "по:";
        QTest::newRow("49") << "edMeanEarnings"
                            << "Средний заработок для\nисчисления пособия:";
        QTest::newRow("50") << "edMeanDailyEarnings"
                            << "Средний дневной\nзаработок:";
        QTest::newRow("51") << "edEmployerPayment"
                            << "Сумма пособия за счет\nсредств работодателя:";
        QTest::newRow("52") << "edFSSPayment"
                            << "за счет средств Фонда \nсоц. страхования РФ:";
        QTest::newRow("53") << "edTotalPayment"
                            << "ИТОГО\nначислено:";
        QTest::newRow("54") << "cbxDirector"
                            << "Фамилия и инициалы \nруководителя:";
        QTest::newRow("55") << "cbxAccountantGeneral"
                            << "Фамилия и инициалы \nгл. бухгалтера:";
        QTest::newRow("56") << "edUninsuredPeriodYears"
                            << "в т.ч. нестрахо-\nвые периоды:";
    }
    // The label is found as "lbl_" plus the field name. It must show the text, have the field as
    // its buddy so its shortcut moves focus there, and match the catalogue's label, so the window
    // and the catalogue cannot drift apart.
    void labelsStandBesideTheirFields() {
        QFETCH(QString, name);
        QFETCH(QString, label);
        auto* l = main()->findChild<QLabel*>("lbl_" + name);
        QVERIFY(l);
        QCOMPARE(l->text(), label);
        QCOMPARE(l->buddy(), main()->fieldWidget(name));
        QCOMPARE(FieldCatalogue::find(name)->label, label);
    }

    // lbDate1 starts with the neutral caption "Дата 1" in normal weight; cause handlers later
    // relabel it and make it bold. The total-payment label is the one bold field label checked
    // here.
    void dateLabelsAndTheBoldTotal() {
        QCOMPARE(main()->lbDate1->objectName(), QStringLiteral("lbDate1"));
        QCOMPARE(main()->lbDate1->text(), QStringLiteral("Дата 1"));
        QCOMPARE(main()->lbDate2->text(), QStringLiteral("Дата 2"));
        QVERIFY(!main()->lbDate1->font().bold());
        QVERIFY(main()->findChild<QLabel*>("lbl_edTotalPayment")->font().bold());
        QCOMPARE(main()->findChild<QGroupBox*>("grpCare")->title(), QStringLiteral(" Уход "));
    }

    // Typing limits of the plain line edits; SNILS is 11, the digits without separators.
    void limitsOfTheFields_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("maxLength");
        QTest::newRow("continuation") << "edIsContinuationOfList" << 12;
        QTest::newRow("number") << "edListNumber" << 12;
        QTest::newRow("main number") << "edListAdditionalNumber" << 12;
        QTest::newRow("voucher") << "edSanitDirection" << 7;
        QTest::newRow("sanatorium") << "edSanitOGRN" << 15;
        QTest::newRow("care 1") << "edCarePatient_1_Name" << 39;
        QTest::newRow("care 2") << "edCarePatient_2_Name" << 39;
        QTest::newRow("next") << "edListGiven" << 12;
        QTest::newRow("reg 1") << "edEmployerRegNum1" << 10;
        QTest::newRow("reg 2") << "edEmployerRegNum2" << 10;
        QTest::newRow("subcode") << "edEmployerSubCode" << 5;
        QTest::newRow("inn") << "edINN" << 12;
        QTest::newRow("snils") << "edSNILS" << 11;
    }
    // The typing limit is read through typingLimit on the line edit, not from the catalogue.
    void limitsOfTheFields() {
        QFETCH(QString, name);
        QFETCH(int, maxLength);
        QCOMPARE(typingLimit(main()->fieldAs<QLineEdit>(name)), maxLength);
        // A loaded value (a file, a register row) is kept whole, however long.
        const QString loaded = name == "edSNILS" ? QStringLiteral("123-456-789 01")
                                                 : QString(maxLength + 3, QLatin1Char('7'));
        // The value is set directly, not typed, so it bypasses the limit. For a 12-character field
        // the value is fifteen 7s. For SNILS a formatted 14-character value with dashes and a
        // space is used instead.
        main()->setFieldText(name, loaded);
        QCOMPARE(main()->fieldText(name), loaded);
        // Clearing the field afterwards keeps the overlong text out of the slots that follow.
        main()->setFieldText(name, QString());
    }

    // Every FieldEdit field must force capitals. An EditableCombo follows its catalogue flag, and
    // the named combos below must have that flag on.
    void upperCaseAndRanges() {
        for (const FieldDef& def : FieldCatalogue::fields()) {
            if (auto* e = main()->fieldAs<FieldEdit>(def.name)) QCOMPARE(e->upperCase(), true);
            if (auto* c = main()->fieldAs<EditableCombo>(def.name))
                QCOMPARE(c->upperCase(), def.upperCase);
        }
        for (const char* n : {"cbxWorkFree_2_Doctor_1", "cbxDoctor_Name", "cbxEmployer",
                              "cbxDirector", "cbxPatientWorkPlaceName"})
            QVERIFY2(main()->fieldAs<EditableCombo>(n)->upperCase(), n);
        // Reads a numeric field's bounds as a (minimum, maximum) pair for direct comparison.
        auto range = [this](const char* n) {
            auto* e = main()->fieldAs<NumericEdit>(n);
            return qMakePair(e->minimum(), e->maximum());
        };
        // Years range 0–99 and months 0–11, for both insured and uninsured periods.
        QCOMPARE(range("edInsuredPeriodYears"), qMakePair(0.0, 99.0));
        QCOMPARE(range("edUninsuredPeriodYears"), qMakePair(0.0, 99.0));
        QCOMPARE(range("edInsuredPeriodMonths"), qMakePair(0.0, 11.0));
        QCOMPARE(range("edUninsuredPeriodMonths"), qMakePair(0.0, 11.0));
        QCOMPARE(main()->fieldAs<NumericEdit>("edMeanEarnings")->style(),
                 NumericEdit::Style::Money);
        QCOMPARE(main()->fieldAs<NumericEdit>("edInsuredPeriodMonths")->style(),
                 NumericEdit::Style::Months);
        // The certificate number uses a fixed font set in pixels, not points, so its size does not
        // follow screen DPI.
        QFont number = main()->fieldWidget("edListNumber")->font();
        QCOMPARE(number.family(), QStringLiteral("Courier New"));
        QCOMPARE(number.pixelSize(), 16);
    }

    // Lists are compared item by item and exactly, so the leading empty item and whitespace inside
    // items count.
    void codeListsVerbatim() {
        auto items = [this](const char* n) { return main()->fieldItems(QLatin1String(n)); };
        QCOMPARE(items("cbxIsRegistered"), (QStringList{"", "Да", "Нет "}));
        QCOMPARE(items("cbxPregnancyAccount"), (QStringList{"", "Да", "Нет"}));
        QCOMPARE(items("cbxSex"), (QStringList{"", "Мужской", "Женский"}));
        QCOMPARE(items("cbxListType"),
                 (QStringList{"", "Первичный", "Дубликат", "Продолжение листка №"}));
        QCOMPARE(items("cbxIsInvalid"),
                 (QStringList{"", "Да", "Нет", "1-я группа", "2-я группа", "3-я группа"}));
        QCOMPARE(items("cbxPatientWorkplace"),
                 (QStringList{"", "Основное", "По совместительству"}));
        QCOMPARE(items("cbxEmployerType"), items("cbxPatientWorkplace"));

        // The cause list is an empty item followed by codes 01 to 15, sixteen items in all.
        const QStringList causes = items("cbxDisabilityCode1");
        QCOMPARE(causes.size(), 16);
        QCOMPARE(causes.at(0), QString());
        QCOMPARE(causes.at(5), QStringLiteral("05. Отпуск по беременности и родам"));
        QCOMPARE(causes.at(8), QStringLiteral("08. Долечивание в санатории"));
        QCOMPARE(causes.at(10),
                 QStringLiteral("10. Иное состояние (отравление, проведение манипуляций и др.)"));
        QCOMPARE(causes.at(12), QStringLiteral("12. В случае заболевания ребенка, включенного в "
                                               "перечень ст.6 ФЗ от 29.12.2006 №255-ФЗ"));
        QCOMPARE(causes.at(15), QStringLiteral("15. ВИЧ-инфицированный ребенок"));
        // arg(i, 2, 10, '0') pads to two digits, so i = 5 expects the prefix "05. ". Each code
        // sits at the index equal to its number.
        for (int i = 1; i <= 15; ++i)
            QVERIFY(causes.at(i).startsWith(QStringLiteral("%1. ").arg(i, 2, 10, QChar('0'))));
        // The third cause combo offers the same list as the first.
        QCOMPARE(items("cbxDisabilityCode3"), causes);

        QCOMPARE(
            items("cbxDisabilityCode2"),
            (QStringList{"", "017. При лечении в специализированном санатории",
                         "018. При санаторно-курортном лечении в связи с несчастным случаем на "
                         "производстве в период ВН (до направления на МСЭ)",
                         "019. При лечении в клинике НИИ курортологии, физиотерапии и реабилитации",
                         "020. При дополнительном отпуске по беременности и родам",
                         "021. При заболевании и травме вследствие алкогольного и др. опьянения"}));

        // Nine items: the empty one plus eight codes, of which three begin with "23. ". Index 3 is
        // one of those three and index 8 is code 28.
        const QStringList regimen = items("cbxRegimenViolationCode");
        QCOMPARE(regimen.size(), 9);
        QCOMPARE(regimen.filter(QRegularExpression("^23\\. ")).size(), 3);
        QCOMPARE(regimen.at(3), QStringLiteral("23. Выезд на лечение в другой административный "
                                               "район без разрешения лечащего врача"));
        QCOMPARE(regimen.at(8), QStringLiteral("28. Другие нарушения"));

        // Ten items, shared by the first and third condition combos; index 3 is code 45 and index
        // 9 is code 51.
        const QStringList conditions = items("cbxCondition1");
        QCOMPARE(conditions.size(), 10);
        QCOMPARE(conditions.at(3), QStringLiteral("45. Лицо. имеющее инвалидность"));
        QCOMPARE(conditions.at(5), QStringLiteral("47. Заболевание (травма) наступили в течение 30 "
                                                  "календарных дней со дня прекращения работы"));
        QCOMPARE(conditions.at(9), QStringLiteral("51. Неполное рабочее время"));
        QCOMPARE(items("cbxCondition3"), conditions);

        QCOMPARE(items("cbxOtherCode"),
                 (QStringList{"", "31. Продолжает болеть", "32. Установлена инвалидность",
                              "33. Изменена группа инвалидности", "34. Умер",
                              "35. Отказ от проведения медико-социальной экспертизы",
                              "36. Явился трудоспособным", "37. Долечивание"}));
        QCOMPARE(
            items("cbxCarePatient_2_Code"),
            (QStringList{
                "", "38. Мать", "39. Отец", "40. Опекун", "41. Попечитель",
                "42. Иной родственник, фактически осуществляющий уход за больным членом семьи"}));
    }

    // The case-history year list is built at start from today's date: the current year, then the
    // one before. The current year is selected and the combo stays hidden.
    void builtLists() {
        const QString year = QString::number(QDate::currentDate().year());
        const QString before = QString::number(QDate::currentDate().year() - 1);
        QCOMPARE(main()->fieldItems("cbxHistoryYear"), (QStringList{year, before}));
        QCOMPARE(main()->fieldText("cbxHistoryYear"), year);
        QVERIFY(!main()->fieldWidget("cbxHistoryYear")->isVisible());
        // Care ages: an empty item, then 1 to 99, giving 100 items.
        for (const char* n : {"cbxCarePatient_1_Years", "cbxCarePatient_2_Years"}) {
            const QStringList l = main()->fieldItems(QLatin1String(n));
            QCOMPARE(l.size(), 100);
            QCOMPARE(l.first(), QString());
            QCOMPARE(l.at(1), QStringLiteral("1"));
            QCOMPARE(l.last(), QStringLiteral("99"));
        }
        // Months must read 1 to 12 once the first item is dropped; withoutFirst drops it whatever
        // it holds.
        for (const char* n : {"cbxCarePatient_1_Months", "cbxCarePatient_2_Months"})
            QCOMPARE(withoutFirst(main()->fieldItems(QLatin1String(n))),
                     (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
    }

    // A certificate read from a file comes out of the window as the model's load rules make it
    // (so the batch tool prints what the window prints): every field alike, and the rule's own
    // result where it applies.
    void loadRulesOfTheModelAreTheWindows_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");  // its text, or "#n" for the item n
        QTest::newRow("patronymic after the sex")
            << QStringList{"cbxSex:#1", "edPatientSecondName:иванОВНА"} << ""
            << "cbxSex"
            << "#2";
        QTest::newRow("sex after the patronymic")
            << QStringList{"edPatientSecondName:ИВАНОВНА", "cbxSex:#1"} << ""
            << "cbxSex"
            << "#1";
        QTest::newRow("case history prefixed") << QStringList{"edHistoryNumber:4512"} << "А"
                                               << "edHistoryNumber"
                                               << "А4512";
        QTest::newRow("prefix within the number") << QStringList{"edHistoryNumber:12А45"} << "А"
                                                  << "edHistoryNumber"
                                                  << "12А45";
        QTest::newRow("end of release from its start")
            << QStringList{"cbxSickDays_1:10 дней", "dtWorkFree_1_StartDate:01.02.2026"} << ""
            << "dtWorkFree_1_EndDate"
            << "10.02.2026";
        QTest::newRow("stored end after the start")
            << QStringList{"dtWorkFree_1_StartDate:01.02.2026", "dtWorkFree_1_EndDate:05.02.2026",
                           "cbxSickDays_1:3"}
            << ""
            << "dtWorkFree_1_EndDate"
            << "05.02.2026";
        QTest::newRow("continuation of another list type")
            << QStringList{"edIsContinuationOfList:123456789012", "cbxListType:#0"} << ""
            << "edIsContinuationOfList"
            << "";
        QTest::newRow("continuation kept")
            << QStringList{"edIsContinuationOfList:123456789012", "cbxListType:#3"} << ""
            << "edIsContinuationOfList"
            << "123456789012";
        QTest::newRow("whole years") << QStringList{"edInsuredPeriodYears:3,7"} << ""
                                     << "edInsuredPeriodYears"
                                     << "3";
        QTest::newRow("months beyond eleven") << QStringList{"edInsuredPeriodMonths:15"} << ""
                                              << "edInsuredPeriodMonths"
                                              << "11";
        QTest::newRow("editable list in capitals")
            << QStringList{"cbxPatientWorkPlaceName:ооо вектор"} << ""
            << "cbxPatientWorkPlaceName"
            << "ООО ВЕКТОР";
    }
    // The same certificate goes both through the window and through loadedCertificate, so the two
    // can be compared field by field.
    void loadRulesOfTheModelAreTheWindows() {
        QFETCH(QStringList, lines);
        QFETCH(QString, prefix);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        // The card prefix lives in the settings in effect and is used by both the window and the
        // model, so it is set before either loads.
        const QString before = settingsInEffect().PrintSettings.CardPrefix;
        settingsInEffect().PrintSettings.CardPrefix = prefix;
        const Certificate read = certificateOfLines(lines);
        // Fills the window from the read certificate; the window's own certificate() then gives
        // what it made of it.
        main()->show(read);
        const Certificate window = main()->certificate();
        const Certificate model = loadedCertificate(read, prefix);
        // Fields and the prefix are restored before any comparison, because a failed QCOMPARE
        // returns from the slot and would otherwise leave this row's state for the rows and slots
        // after it.
        main()->ResetFields();
        settingsInEffect().PrintSettings.CardPrefix = before;
        // "#n" compares the selected item index; any other value compares the text, e.g. "А4512"
        // for the prefixed case-history row.
        if (expected.startsWith(QLatin1Char('#')))
            QCOMPARE(model.item(field), expected.mid(1).toInt());
        else
            QCOMPARE(model.text(field), expected);
        // Number fields are compared as numbers, not text. Code lists are compared both as text
        // and as item index.
        for (const FieldDef& def : FieldCatalogue::fields()) {
            if (def.kind == FieldKind::Number) {
                QVERIFY2(model.number(def.name) == window.number(def.name), qPrintable(def.name));
                continue;
            }
            QVERIFY2(
                model.text(def.name) == window.text(def.name),
                qPrintable(def.name + ": " + model.text(def.name) + " / " + window.text(def.name)));
            if (def.kind == FieldKind::CodeList)
                QVERIFY2(model.item(def.name) == window.item(def.name), qPrintable(def.name));
        }
        // The list type is compared separately, since it is not one of the catalogue fields.
        QCOMPARE(model.listType(), window.listType());
    }

    // 61 of the 90 catalogue fields carry a print placeholder; the rest, such as the sick-days and
    // employer combos, have an empty one.
    void placeholders() {
        int count = 0;
        for (const FieldDef& def : FieldCatalogue::fields())
            if (!def.placeholder.isEmpty()) ++count;
        QCOMPARE(count, 61);
        QCOMPARE(FieldCatalogue::findByPlaceholder("{Пациент_Фамилия}")->name,
                 QStringLiteral("edPatientSurName"));
        QCOMPARE(FieldCatalogue::findByPlaceholder("{ЛН_НомерПоОсновномуМесту}")->name,
                 QStringLiteral("edListAdditionalNumber"));
        QCOMPARE(FieldCatalogue::findByPlaceholder("{Освобождение2_ФИОВрача1}")->name,
                 QStringLiteral("cbxWorkFree_2_Doctor_1"));
        QCOMPARE(FieldCatalogue::findByPlaceholder("{МСЭ_Инвалидность}")->name,
                 QStringLiteral("cbxIsInvalid"));
        QCOMPARE(FieldCatalogue::findByPlaceholder("{ПоУходу2_РодствСвязь}")->name,
                 QStringLiteral("cbxCarePatient_2_Code"));
        QCOMPARE(FieldCatalogue::find("cbxSickDays_1")->placeholder, QString());
        QCOMPARE(FieldCatalogue::find("cbxEmployer")->placeholder, QString());
        // Three organisation fields come from settings rather than the form. Each has its own
        // placeholder and print width; the name is 38 and the OGRN 15.
        const QList<OrganisationField>& org = FieldCatalogue::organisationFields();
        QCOMPARE(org.size(), 3);
        QCOMPARE(org.at(0).placeholder, QStringLiteral("{ЛПУ_Название}"));
        QCOMPARE(org.at(0).width, 38);
        QCOMPARE(org.at(1).placeholder, QStringLiteral("{ЛПУ_Адрес}"));
        QCOMPARE(org.at(2).placeholder, QStringLiteral("{ЛПУ_ОГРН}"));
        QCOMPARE(org.at(2).width, 15);
    }

    // Runs after the load-rule rows, which ended with ResetFields. Date fields show no text and
    // hold the date value 0.
    void stateAfterStart() {
        for (const FieldDef& def : FieldCatalogue::fields())
            if (def.kind == FieldKind::Date) {
                QCOMPARE(main()->fieldText(def.name), QString());
                QCOMPARE(main()->fieldDate(def.name), 0);
            }
        QCOMPARE(main()->fieldText("dtGivingDate"), QString());
        QCOMPARE(main()->fieldText("edListNumber"), QString());
        // These combos start on their first item, the empty one, or the current year for the
        // history year.
        for (const char* n : {"cbxSex", "cbxListType", "cbxPatientWorkplace", "cbxDisabilityCode1",
                              "cbxIsRegistered", "cbxHistoryYear"})
            QCOMPARE(main()->fieldItemIndex(QLatin1String(n)), 0);
        // The other-code combo starts with no item selected at all (index −1), unlike the combos
        // above.
        QCOMPARE(main()->fieldItemIndex("cbxOtherCode"), -1);
        QCOMPARE(main()->fieldText("cbxOtherCode"), QString());
        QCOMPARE(main()->fieldText("cbxCarePatient_1_Years"), QString());
        QCOMPARE(main()->fieldText("edMeanEarnings"), QString());
        QCOMPARE(main()->fieldNumber("edInsuredPeriodYears"), 0.0);
        // Continuation, main-list number and sanatorium fields start disabled until the list type,
        // workplace or cause enables them.
        QVERIFY(!main()->fieldWidget("edIsContinuationOfList")->isEnabled());
        QVERIFY(!main()->fieldWidget("edListAdditionalNumber")->isEnabled());
        QVERIFY(!main()->fieldWidget("edSanitDirection")->isEnabled());
        QVERIFY(!main()->fieldWidget("edSanitOGRN")->isEnabled());
        QVERIFY(!main()->cbNoRequisites->isChecked());
        QCOMPARE(main()->ListTypeIndex, 0);
        QCOMPARE(main()->NoRequisitesFlag, false);
    }

    // Setting a combo's index does not run its change handler here, so each handler is called by
    // hand after the index is set, as a user's choice would trigger it.
    void resetAfterTyping() {
        main()->setFieldText("edPatientSurName", QStringLiteral("иванов"));
        // Lower-case input is stored in capitals.
        QCOMPARE(main()->fieldText("edPatientSurName"), QStringLiteral("ИВАНОВ"));
        main()->setFieldItemIndex("cbxListType", 3);
        main()->cbxListTypeChange();
        main()->setFieldText("edIsContinuationOfList", "123456789012");
        main()->setFieldItemIndex("cbxDisabilityCode1", 8);
        main()->cbxDisabilityCode1Change();
        main()->setFieldItemIndex("cbxPatientWorkplace", 2);
        main()->cbxPatientWorkplaceChange();
        main()->setFieldDate("dtDate1", 40659);
        main()->setFieldNumber("edMeanEarnings", 1234.56);
        main()->setFieldItemIndex("cbxOtherCode", 3);
        main()->setFieldText("cbxDoctor_Name", QStringLiteral("петров п.п."));
        main()->cbNoRequisites->click();
        // After these steps the continuation and sanatorium fields are enabled, and cause 08 has
        // relabelled date 1 in bold.
        QVERIFY(main()->fieldWidget("edIsContinuationOfList")->isEnabled());
        QVERIFY(main()->fieldWidget("edSanitOGRN")->isEnabled());
        QVERIFY(main()->lbDate1->font().bold());
        QCOMPARE(main()->lbDate1->text(), QStringLiteral("Дата начала\nпутевки"));
        QCOMPARE(main()->ListTypeIndex, 3);
        QVERIFY(main()->NoRequisitesFlag);

        // One Reset click must undo all of it: texts, dates, numbers, items, enablement, date
        // labels, the no-requisites box and the two flags.
        main()->btnReset->click();
        QCOMPARE(main()->fieldText("edPatientSurName"), QString());
        QCOMPARE(main()->fieldText("edIsContinuationOfList"), QString());
        QCOMPARE(main()->fieldItemIndex("cbxListType"), 0);
        QCOMPARE(main()->fieldItemIndex("cbxDisabilityCode1"), 0);
        QCOMPARE(main()->fieldItemIndex("cbxOtherCode"), -1);
        QCOMPARE(main()->fieldDate("dtDate1"), 0);
        QCOMPARE(main()->fieldNumber("edMeanEarnings"), 0.0);
        QCOMPARE(main()->fieldText("cbxDoctor_Name"), QString());
        QVERIFY(!main()->fieldWidget("edIsContinuationOfList")->isEnabled());
        QVERIFY(!main()->fieldWidget("edSanitOGRN")->isEnabled());
        QVERIFY(!main()->fieldWidget("edListAdditionalNumber")->isEnabled());
        QVERIFY(!main()->lbDate1->font().bold());
        QCOMPARE(main()->lbDate1->text(), QStringLiteral("Дата 1"));
        QCOMPARE(main()->lbDate2->text(), QStringLiteral("Дата 2"));
        QVERIFY(!main()->cbNoRequisites->isChecked());
        QCOMPARE(main()->ListTypeIndex, 0);
        QVERIFY(!main()->NoRequisitesFlag);
        // Built lists keep their items.
        QCOMPARE(main()->fieldItems("cbxCarePatient_1_Years").size(), 100);
        QCOMPARE(main()->fieldItems("cbxHistoryYear").size(), 2);
    }

    // Cause 05 relabels date 1 and leaves the sanatorium voucher disabled. A later change of the
    // third cause code relabels date 1 again, so the last handler run decides the caption.
    void changedCauseRelabelsDateOne() {
        main()->setFieldItemIndex("cbxDisabilityCode1", 5);
        main()->cbxDisabilityCode1Change();
        QCOMPARE(main()->lbDate1->text(), QStringLiteral("Предполагаемая\nдата родов"));
        QVERIFY(main()->lbDate1->font().bold());
        QVERIFY(!main()->fieldWidget("edSanitDirection")->isEnabled());
        main()->setFieldItemIndex("cbxDisabilityCode3", 2);
        main()->cbxDisabilityCode3Change();
        QCOMPARE(main()->lbDate1->text(), QStringLiteral("Дата изменения\nпричины нетруд-ти"));
        // Reset restores the neutral captions for the slots that follow.
        main()->btnReset->click();
    }

    // Each entry holds the button, its object name, caption and tooltip. Icon-only buttons have an
    // empty caption and a tooltip instead.
    void buttonBar() {
        struct B {
            QPushButton* b;
            const char* name;
            const char* caption;
            const char* hint;
        };
        TfrmMain* m = main();
        const QList<B> buttons{
            {m->btnSave, "btnSave", "Сохранить", ""},
            {m->btnUpdate, "btnUpdate", "Обновить", ""},
            {m->btnLoad, "btnLoad", "Реестр ЛН", ""},
            {m->btnReset, "btnReset", "Новый ЛН", ""},
            {m->btnConfig, "btnConfig", "", "Настройка программы"},
            {m->btnAbout, "btnAbout", "", "О программе..."},
            {m->btnSupport, "btnSupport", "", "Служба поддержки"},
            {m->btnPreview, "btnPreview", "", "Предварительный просмотр"},
            {m->btnPrint, "btnPrint", "Печать...", ""},
            {m->btnClose, "btnClose", "Выход", ""},
        };
        // x must grow strictly down the list, so the list order is the on-screen order from left
        // to right.
        int previousX = -1;
        for (const B& b : buttons) {
            QCOMPARE(b.b->objectName(), QString::fromLatin1(b.name));
            QCOMPARE(b.b->text(), QString::fromUtf8(b.caption));
            QCOMPARE(b.b->toolTip(), QString::fromUtf8(b.hint));
            // A button with no caption must show an icon, or it would be blank.
            if (!*b.caption) QVERIFY(!b.b->icon().isNull());
            QVERIFY2(b.b->x() > previousX, b.name);  // left to right in this order
            previousX = b.b->x();
        }
        QCOMPARE(m->cbNoRequisites->text(),
                 QStringLiteral("Не печатать реквизиты ЛПУ (для продолжения / закрытия ЛН)"));
        QVERIFY(m->cbNoRequisites->font().bold());
        // The no-requisites box is drawn bold in pure blue.
        QCOMPARE(m->cbNoRequisites->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    }

    // Each row gives a widget and the one Tab should move to from it. The date-2 row skips the
    // disabled voucher field. The bar's focus order differs from its left-to-right order: Update
    // comes after Close.
    void tabOrderFollowsThePaperBlank_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("number") << "edListNumber"
                                << "cbxListType";
        QTest::newRow("issue date") << "dtGivingDate"
                                    << "edPatientSurName";
        QTest::newRow("surname") << "edPatientSurName"
                                 << "edPatientName";
        QTest::newRow("name") << "edPatientName"
                              << "edPatientSecondName";
        QTest::newRow("birth") << "dtPatientBirthDay"
                               << "cbxSex";
        QTest::newRow("cause") << "cbxDisabilityCode3"
                               << "cbxPatientWorkPlaceName";
        QTest::newRow("job centre") << "cbxIsRegistered"
                                    << "dtDate1";
        QTest::newRow("date 2, voucher disabled") << "dtDate2"
                                                  << "cbxCarePatient_1_Years";
        QTest::newRow("start") << "dtWorkFree_1_StartDate"
                               << "cbxSickDays_1";
        QTest::newRow("days") << "cbxSickDays_1"
                              << "dtWorkFree_1_EndDate";
        QTest::newRow("doctor") << "cbxWorkFree_1_Doctor_2"
                                << "dtWorkFree_2_StartDate";
        QTest::newRow("regimen") << "cbxRegimenViolationCode"
                                 << "dtRegimenViolationDate";
        QTest::newRow("subcode") << "edEmployerSubCode"
                                 << "edINN";
        QTest::newRow("insured") << "edInsuredPeriodMonths"
                                 << "edUninsuredPeriodYears";
        QTest::newRow("total") << "edTotalPayment"
                               << "cbxDirector";
        QTest::newRow("strip") << "cbNoRequisites"
                               << "btnSave";
        QTest::newRow("save") << "btnSave"
                              << "btnLoad";
        QTest::newRow("load") << "btnLoad"
                              << "btnReset";
        QTest::newRow("reset") << "btnReset"
                               << "btnConfig";
        QTest::newRow("config") << "btnConfig"
                                << "btnAbout";
        QTest::newRow("preview") << "btnPreview"
                                 << "btnPrint";
        QTest::newRow("print") << "btnPrint"
                               << "btnClose";
        QTest::newRow("close") << "btnClose"
                               << "btnUpdate";
    }
    // Keyboard focus needs the active window, so the window is activated before focus is set.
    void tabOrderFollowsThePaperBlank() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QApplication::setActiveWindow(main());
        QVERIFY(QTest::qWaitForWindowActive(main()));
        // Catalogue fields are looked up through fieldWidget; buttons and the check box, which are
        // not fields, are found by object name.
        auto find = [this](const QString& n) {
            QWidget* w = main()->fieldWidget(n);
            return w ? w : main()->findChild<QWidget*>(n);
        };
        QWidget* a = find(from);
        QWidget* b = find(to);
        QVERIFY(a && b);
        // "Обновить" takes part in the order where it can act: with the register database.
        useSaveType(1);
        main()->ActivateTabs();
        // The page holding the start widget is made current, since a widget on a hidden page
        // cannot take focus.
        for (int t = 0; t < main()->pageControl()->count(); ++t)
            if (main()->pageControl()->widget(t)->isAncestorOf(a))
                main()->pageControl()->setCurrentIndex(t);
        a->setFocus(Qt::TabFocusReason);
        QVERIFY(focusIsOn(a));
        // Tab is sent to whatever widget holds focus, so a focus proxy inside a composite field
        // gets the key.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(focusIsOn(b), qPrintable(QApplication::focusWidget()->objectName()));
        // Save type, tab state and page are put back for the slots that follow.
        useSaveType(0);
        main()->ActivateTabs();
        main()->pageControl()->setCurrentIndex(0);
    }

    // Each page is made current and events are processed so its layout has run before geometry is
    // read.
    void everyPageFitsTheWindow() {
        // At the window's own size, no field or label of any page is cut off or pushed out.
        QTabWidget* pc = main()->pageControl();
        for (int t = 0; t < pc->count(); ++t) {
            pc->setCurrentIndex(t);
            QApplication::processEvents();
            QWidget* page = pc->widget(t);
            for (QWidget* w : page->findChildren<QWidget*>()) {
                // Hidden widgets and the inner parts of combo boxes are skipped; only visible
                // controls of the page are measured.
                if (!w->isVisible() || w->parentWidget()->inherits("QComboBox")) continue;
                // The widget's rectangle in page coordinates, so nested group boxes are measured
                // against the page itself.
                const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
                QVERIFY2(page->rect().contains(r),
                         qPrintable(w->objectName() + " on " + page->objectName()));
                // A label without word wrap must be at least as wide as its size hint, or its text
                // is cut.
                if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap())
                    QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->objectName()));
            }
        }
        pc->setCurrentIndex(0);
    }

    // ScriptedPrompter hands each modal dialog to the next handler and records the dialog's object
    // name. The handler reads both labels and closes with OK so the click returns.
    void aboutWindow() {
        ScriptedPrompter prompts;
        QString version, text;
        prompts.modalHandlers << [&](QDialog* d) {
            version = d->findChild<QLabel*>("lbVersion")->text();
            text = d->findChild<QLabel*>("lbText")->text();
            d->findChild<QPushButton*>("btnOK")->click();
        };
        main()->btnAbout->click();
        QCOMPARE(prompts.modalWindows, QStringList{"frmAbout"});
        QCOMPARE(version, QStringLiteral("Quendral 1.2.0.5"));
        QCOMPARE(text,
                 QStringLiteral(
                     "Программа для заполнения и печати листов\nнетрудоспособности в соответствии\n"
                     "с приказом Минздравсоцразвития РФ\n№ 347-н от 26 апреля 2011 г."));
    }

    // The user guide opens from the main window (its button and F1), with its chapters and
    // the pictures beside it.
    void userGuideOpens() {
        ScriptedPrompter prompts;
        QString text;
        int pictures = 0;
        prompts.modalHandlers << [&](QDialog* d) {
            auto* browser = d->findChild<QTextBrowser*>("txtGuide");
            QVERIFY(browser);
            text = browser->toPlainText();
            for (const char* name : {"screenshots/main-window.png", "screenshots/settings.png"})
                if (!browser->document()
                         ->resource(QTextDocument::ImageResource, QUrl(name))
                         .value<QImage>()
                         .isNull())
                    ++pictures;
            d->reject();
        };
        QCOMPARE(main()->btnHelp->toolTip(), QStringLiteral("Руководство пользователя (F1)"));
        main()->btnHelp->click();
        // F1 only reaches the window's shortcut while it is active and holds focus.
        QApplication::setActiveWindow(main());
        QVERIFY(QTest::qWaitForWindowActive(main()));
        focusAsClicked(main()->btnSave);
        pressKey(main(), Qt::Key_F1);
        QCOMPARE(prompts.modalWindows, (QStringList{"frmGuide", "frmGuide"}));
        // Each chapter title must appear in the guide's plain text.
        for (const char* chapter :
             {"1. Первый запуск", "2. Калибровка принтера", "3. Заполнение и печать",
              "4. Реестр в базе данных за одну минуту", "5. Сохранение и поиск листков"})
            QVERIFY2(text.contains(QString::fromUtf8(chapter)), chapter);
        QCOMPARE(pictures, 2);
    }

    // Once the translation is installed, the standard dialog button texts come out in Russian.
    void standardButtonsReadInRussian() {
        QVERIFY(installRussianTranslation());
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Да"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&No"), QStringLiteral("&Нет"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    }

    // Closing must ask nothing: no message is recorded. The window is shown again afterwards so
    // the shared window is visible again before cleanupTestCase.
    void closingEndsWithoutAQuestion() {
        ScriptedPrompter prompts;
        main()->btnClose->click();
        QVERIFY(!main()->isVisible());
        QVERIFY(prompts.messages.isEmpty());
        main()->show();
    }
};

// Runs this test object; the moc include after it is needed because the Q_OBJECT class is declared
// in this .cpp file.
QUENDRAL_TEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
