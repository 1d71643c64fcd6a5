/*
 * Tests reading and writing certificate files through the program's main window. Every test works
 * on the one main window shown at the start, and init resets that window, the locale and the save
 * type before each test. Files are built in the test temp directory, read with certificateFromFile
 * or LoadQuendral and shown with showFields, and are written with SaveQuendral or
 * certificateFileContents. Button clicks drive the save and open dialogs, whose answers and
 * messages a ScriptedPrompter supplies and records. The checks cover the file's format, exact
 * round trips, tolerant parsing, encodings, refusal of files with no field, and large inputs.
 */
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStringDecoder>
#include <QTest>

#include "Certificate.h"
#include "CertificateFile.h"
#include "FieldCatalogue.h"
#include "FieldWidgets.h"
#include "LocaleFormats.h"
#include "MainForm.h"
#include "MatchingList.h"
#include "PrintSettings.h"
#include "ProgramWindows.h"
#include "Registry.h"
#include "ScriptedPrompter.h"
#include "StartUp.h"
#include "TestMain.h"

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares as empty
// content.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Encodes in Windows-1251, the encoding the program writes its certificate files in.
QByteArray cp1251(const QString& s) {
    QStringEncoder e("windows-1251");
    return e.encode(s);
}

// Every field's value as the form shows it, plus item indexes and numbers.
QStringList snapshot(const TfrmMain* m) {
    QStringList s;
    for (const FieldDef& def : FieldCatalogue::fields())
        s << def.name + "=" + m->fieldText(def.name) + "|" +
                 QString::number(m->fieldItemIndex(def.name)) + "|" +
                 QString::number(m->fieldNumber(def.name), 'g', 17);
    return s;
}

}  // namespace

class TestCertificateFile : public QObject {
    Q_OBJECT

    TfrmMain* m() const { return appWindows().main; }
    // Full path of a file name inside the test temp directory.
    QString path(const QString& name) const { return QDir(testTempDir()).filePath(name); }

    // A certificate with every field filled, each with a value of its own.
    void fillEverything() {
        // n counts the fields so each gets a value of its own. Texts carry n, digits are 1000 + n
        // cut to the field's maxLength, and dates fall n days after a fixed base day.
        int n = 0;
        for (const FieldDef& def : FieldCatalogue::fields()) {
            ++n;
            switch (def.kind) {
                case FieldKind::Text:
                    m()->setFieldText(def.name, QStringLiteral("ТЕКСТ %1: ИВАНОВ").arg(n));
                    break;
                case FieldKind::Digits:
                    m()->setFieldText(def.name, QString::number(1000 + n).left(def.maxLength));
                    break;
                case FieldKind::Date:
                    m()->setFieldDate(def.name, dayNumberFromDate(QDate(2012, 1, 1).addDays(n)));
                    break;
                case FieldKind::Number:
                    // Money fields get 1234.56 + n; other numbers get n % 11, between 0 and 10.
                    m()->setFieldNumber(
                        def.name, def.numberStyle == NumberStyle::Money ? 1234.56 + n : n % 11);
                    break;
                case FieldKind::CodeList: {
                    const int count = m()->fieldItems(def.name).size();
                    // For n = 5 and 4 items this picks 1 + 5 % 3 = 3. Index 0 is chosen only when
                    // the list has at most one item.
                    m()->setFieldItemIndex(def.name, count > 1 ? 1 + n % (count - 1) : 0);
                    break;
                }
                case FieldKind::EditableList:
                    // The care-patient lists get items 2 to 10, by n % 9; other editable lists get
                    // typed text.
                    if (def.name.startsWith("cbxCarePatient"))
                        m()->setFieldItemIndex(def.name, 2 + n % 9);
                    else
                        m()->setFieldText(def.name, QStringLiteral("СПИСОК %1").arg(n));
                    break;
            }
        }
        // Applies the window's rules for a loaded certificate once all fields are set, before any
        // snapshot is taken.
        m()->applyLoadedCertificateRules();
    }

private slots:
    void initTestCase() {
        // The suite fails at once if the program's windows cannot be shown at first start.
        QVERIFY(showProgramAtFirstStart());
    }
    void cleanupTestCase() { destroyApplicationWindows(); }
    void init() {
        // Each test starts in the Russian locale, so money is written with a decimal comma. The
        // money test switches to English for its own second part.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        useSaveType(0);
        // Reset clears whatever the previous test left on the window.
        m()->btnReset->click();
    }

    void aSaveWritesNinetyLinesInOrder() {
        fillEverything();
        // Item 2 of cbxIsRegistered is written as "Нет " with its trailing space, which a line
        // check below expects.
        m()->setFieldItemIndex("cbxIsRegistered", 2);
        m()->setFieldNumber("edMeanEarnings", 1234.56);
        m()->setFieldNumber("edInsuredPeriodYears", 0);
        SaveQuendral(path("order.txt"), m()->certificate());
        const QByteArray data = readFile(path("order.txt"));
        QVERIFY(data.endsWith("\r\n"));
        // 90 CRLF pairs and 90 line feeds mean no bare LF line ends and one line per catalogue
        // field.
        QCOMPARE(data.count("\r\n"), 90);
        QCOMPARE(data.count('\n'), 90);
        QStringDecoder decode("windows-1251");
        const QStringList lines = QString(decode(data)).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 90);
        // Line i starts with the name of catalogue field i and a colon, so the file follows the
        // catalogue order.
        for (int i = 0; i < 90; ++i)
            QVERIFY(lines.at(i).startsWith(FieldCatalogue::fields().at(i).name + ":"));
        QVERIFY(lines.contains(QStringLiteral("cbxIsRegistered:Нет ")));
        // Under the Russian locale money is written with a decimal comma, and a zero number as
        // "0".
        QVERIFY(lines.contains(QStringLiteral("edMeanEarnings:1234,56")));
        QVERIFY(lines.contains(QStringLiteral("edInsuredPeriodYears:0")));
        QVERIFY(data.contains(cp1251(QStringLiteral("edPatientName:ТЕКСТ 1: ИВАНОВ\r\n"))));
        QVERIFY(!data.contains(QStringLiteral("ТЕКСТ").toUtf8()));  // Windows-1251, not UTF-8
    }

    void anEmptyCertificateWritesEmptyValuesAndZeros() {
        // Read from the freshly reset window. Text, list and date fields write the bare name and
        // colon, money writes 0, and the history year defaults to the current year.
        const QByteArray data = certificateFileContents(m()->certificate());
        QVERIFY(data.startsWith("edPatientName:\r\nedPatientSecondName:\r\n"));
        QVERIFY(data.contains("\r\ncbxSex:\r\n"));
        QVERIFY(data.contains("\r\ndtGivingDate:\r\n"));
        QVERIFY(data.contains("\r\nedTotalPayment:0\r\n"));
        QVERIFY(data.contains(
            "\r\ncbxHistoryYear:" + QByteArray::number(QDate::currentDate().year()) + "\r\n"));
    }

    void aRoundTripRestoresEveryField() {
        fillEverything();
        // Snapshot of the filled window. It must differ after the reset, or the comparison after
        // loading would prove nothing.
        const QStringList before = snapshot(m());
        SaveQuendral(path("round.txt"), m()->certificate());
        m()->btnReset->click();
        QVERIFY(snapshot(m()) != before);
        m()->showFields(LoadQuendral(path("round.txt")));
        const QStringList after = snapshot(m());
        // Compared line by line so that a failure names the field that differs.
        for (int i = 0; i < before.size(); ++i) QCOMPARE(after.at(i), before.at(i));
    }

    void fileEdgeCases() {
        // An empty sex writes the bare name and reads back as no item.
        m()->setFieldItemIndex("cbxSex", 0);
        QVERIFY(certificateFileContents(m()->certificate()).contains("\r\ncbxSex:\r\n"));
        // Item 2 is chosen before reading, so that -1 afterwards shows the read cleared the field.
        m()->setFieldItemIndex("cbxSex", 2);
        m()->showFields(certificateFromFile("cbxSex:\r\n"));
        QCOMPARE(m()->fieldItemIndex("cbxSex"), -1);
        QCOMPARE(m()->fieldText("cbxSex"), QString());

        // Only the first colon separates; "2" is the item "2", not "12"; a colon in a list value.
        m()->showFields(
            certificateFromFile(cp1251(QStringLiteral("cbxEmployer:ООО \"ВЕКТОР\": ФИЛИАЛ 2\r\n"
                                                      "cbxCarePatient_1_Years:2\r\n"
                                                      "CBXCAREPATIENT_2_MONTHS:12\r\n"))));
        QCOMPARE(m()->fieldText("cbxEmployer"), QStringLiteral("ООО \"ВЕКТОР\": ФИЛИАЛ 2"));
        QCOMPARE(m()->fieldText("cbxCarePatient_1_Years"), QStringLiteral("2"));
        QCOMPARE(m()->fieldItemIndex("cbxCarePatient_1_Years"), 2);
        // Field names match without regard to case: the upper-case name in the file still reaches
        // cbxCarePatient_2_Months.
        QCOMPARE(m()->fieldItemIndex("cbxCarePatient_2_Months"), 12);

        // Substring look-up in item order, the trailing space kept.
        m()->showFields(certificateFromFile(
            cp1251(QStringLiteral("cbxIsRegistered:Нет \r\ncbxDisabilityCode1:08\r\n"
                                  "cbxRegimenViolationCode:Самовольный\r\n"))));
        // "Нет " finds item 2 and "08" finds item 8. "Самовольный", only part of an item's text,
        // finds item 2 of its list.
        QCOMPARE(m()->fieldItemIndex("cbxIsRegistered"), 2);
        QCOMPARE(m()->fieldItemIndex("cbxDisabilityCode1"), 8);
        QVERIFY(m()->fieldWidget("edSanitOGRN")->isEnabled());  // the closing rules ran
        QCOMPARE(m()->fieldItemIndex("cbxRegimenViolationCode"), 2);
        m()->showFields(
            certificateFromFile(cp1251(QStringLiteral("cbxOtherCode:99. Нет такого\r\n"))));
        // A value found in no item leaves the list with no selection.
        QCOMPARE(m()->fieldItemIndex("cbxOtherCode"), -1);
        // A code list's item written in other letters (a hand-made file) is that item.
        m()->showFields(certificateFromFile(cp1251(QStringLiteral("cbxSex:женский\r\n"))));
        QCOMPARE(m()->fieldItemIndex("cbxSex"), 2);
    }

    // List values that begin or are contained in other items of their list come back from the
    // file as they were typed, and the file saved again is the same byte for byte.
    void listValuesComeBackExactly_data() {
        // Each row gives the list box, the store value its items are read from (empty for lists
        // not filled from the store), those items, and a value that begins one of them or lies
        // inside it. For example, "4" lies inside "14".
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("value");
        QTest::newRow("day count 4 among 10, 14, 5")
            << "cbxSickDays_1"
            << "SickDays" << QStringList{"10", "14", "5"} << "4";
        QTest::newRow("day count in other letters")
            << "cbxSickDays_3"
            << "SickDays" << QStringList{"10 дней"} << "10 ДНЕЙ";
        QTest::newRow("doctor") << "cbxDoctor_Name"
                                << "Doctors" << QStringList{"ПЕТРОВ П.П."} << "ПЕТРОВ";
        QTest::newRow("employer") << "cbxEmployer"
                                  << "Employers" << QStringList{"ООО ВЕКТОР-М"} << "ООО ВЕКТОР";
        QTest::newRow("care years 0 with 10")
            << "cbxCarePatient_1_Years" << QString() << QStringList() << "0";
        QTest::newRow("care months 2 with 12")
            << "cbxCarePatient_2_Months" << QString() << QStringList() << "2";
    }
    void listValuesComeBackExactly() {
        QFETCH(QString, box);
        QFETCH(QString, store);
        QFETCH(QStringList, items);
        QFETCH(QString, value);
        // The items are written to the store as CRLF-ended lines, and the three Load calls below
        // refill the window's lists from it.
        if (!store.isEmpty())
            RegistryIni().writeString("MedOrgSettings", store, items.join("\r\n") + "\r\n");
        m()->LoadSickDays();
        m()->LoadNamesFromRegistry();
        m()->LoadEmployersFromRegistry();
        m()->setFieldText(box, value);
        ScriptedPrompter prompts;
        // Two answers, one for the save dialog and then one for the open dialog; both name the
        // same file.
        prompts.fileAnswers << path("lists.txt") << path("lists.txt");
        m()->btnSave->click();
        // The status text names the saved file with native separators.
        QCOMPARE(m()->statusText(), QStringLiteral("ЛН сохранен в файл \"%1\"")
                                        .arg(QDir::toNativeSeparators(path("lists.txt"))));
        const QByteArray saved = readFile(path("lists.txt"));
        QVERIFY(saved.contains(cp1251("\r\n" + box + ":" + value + "\r\n")));
        m()->btnLoad->click();
        QCOMPARE(m()->statusText(), QString());  // the next action replaces it
        QCOMPARE(m()->fieldText(box), value);
        // Saving the loaded window again gives the same bytes as the first save.
        QCOMPARE(certificateFileContents(m()->certificate()), saved);
        QVERIFY(prompts.messages.isEmpty());
        // Removes the items from the store so later tests see the lists without them.
        if (!store.isEmpty()) RegistryIni().deleteValue("MedOrgSettings", store);
    }

    void aSingleLineFileFillsOneField() {
        writeFile(path("one.txt"), cp1251(QStringLiteral("edPatientSurName:ПЕТРОВ\r\n")));
        ScriptedPrompter prompts;
        prompts.fileAnswers << path("one.txt");
        // A value in a field the file does not mention, to show the load resets the window first.
        m()->setFieldText("edPatientName", QStringLiteral("ИВАН"));
        m()->btnLoad->click();
        QCOMPARE(m()->fieldText("edPatientSurName"), QStringLiteral("ПЕТРОВ"));
        QCOMPARE(m()->fieldText("edPatientName"), QString());  // reset before reading
        // Fields the file leaves out get their reset values: list type item 0 and the current
        // year.
        QCOMPARE(m()->fieldItemIndex("cbxListType"), 0);
        QCOMPARE(m()->fieldText("cbxHistoryYear"), QString::number(QDate::currentDate().year()));
        QVERIFY(prompts.messages.isEmpty());
    }

    void aMissingPrefixIsAddedAndTheFileOrderDoesNotMatter() {
        // This file gives the history number without its prefix, the sex before the patronymic,
        // and the end date before the start date.
        m()->showFields(
            certificateFromFile(cp1251(QStringLiteral("edHistoryNumber:555\r\n"
                                                      "cbxSex:Женский\r\n"
                                                      "edPatientSecondName:ИВАНОВИЧ\r\n"
                                                      "dtWorkFree_1_EndDate:20.03.2012\r\n"
                                                      "dtWorkFree_1_StartDate:01.03.2012\r\n"))));
        // The card prefix is put in front of the bare number.
        QCOMPARE(m()->fieldText("edHistoryNumber"), QStringLiteral("А555"));
        QCOMPARE(m()->fieldText("cbxSex"), QStringLiteral("Мужской"));  // the later patronymic rule
        // Read before the start date, the end date ends up equal to the start date, 01.03.2012.
        // The second file, in the other order, keeps the stored end date and sex.
        QCOMPARE(m()->fieldText("dtWorkFree_1_EndDate"), QStringLiteral("01.03.2012"));
        m()->btnReset->click();
        m()->showFields(certificateFromFile(
            cp1251(QStringLiteral("edPatientSecondName:ИВАНОВИЧ\r\ncbxSex:Женский\r\n"
                                  "dtWorkFree_1_StartDate:01.03.2012\r\n"
                                  "dtWorkFree_1_EndDate:20.03.2012\r\n"))));
        QCOMPARE(m()->fieldText("cbxSex"), QStringLiteral("Женский"));
        QCOMPARE(m()->fieldText("dtWorkFree_1_EndDate"), QStringLiteral("20.03.2012"));
    }

    // A value read from a file is the same value in the window, in a file written again and in
    // the SQL of a template.
    void certificateValueRoundTrip_data() {
        // Each row gives a field name, its stored text in the file and the text the window then
        // shows. An empty shown text means the stored value was not accepted, as with an
        // impossible date or an unknown code.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("text") << "edPatientSurName"
                              << "Д'АРТАНЬЯН"
                              << "Д'АРТАНЬЯН";
        QTest::newRow("date") << "dtGivingDate"
                              << "01.05.2011"
                              << "01.05.2011";
        QTest::newRow("no date") << "dtGivingDate"
                                 << "32.13.2011"
                                 << "";
        QTest::newRow("code by case") << "cbxSex"
                                      << "женский"
                                      << "Женский";
        QTest::newRow("code by number") << "cbxDisabilityCode1"
                                        << "01"
                                        << "01. Заболевание";
        QTest::newRow("no such code") << "cbxOtherCode"
                                      << "99. Нет такого"
                                      << "";
        QTest::newRow("editable list") << "cbxDoctor_Name"
                                       << "ПЕТРОВ П.П."
                                       << "ПЕТРОВ П.П.";
        QTest::newRow("money with a point") << "edMeanEarnings"
                                            << "1234.56"
                                            << "1234,56";
    }
    void certificateValueRoundTrip() {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        // Reads a one-line file in Windows-1251 holding only this field.
        const Certificate read =
            certificateFromFile(cp1251(name + QLatin1Char(':') + stored + QStringLiteral("\r\n")));
        QCOMPARE(read.text(name), shown);
        const QByteArray file = certificateFileContents(read);
        // A file written from what was read reads back the same, and writing it again gives the
        // same bytes.
        QCOMPARE(certificateFromFile(file).text(name), shown);
        QCOMPARE(certificateFileContents(certificateFromFile(file)), file);

        // Showing the certificate and taking it back from the window must match what was read,
        // both in text and in file bytes.
        m()->show(read);
        const Certificate onWindow = m()->certificate();
        QCOMPARE(onWindow.text(name), shown);
        QCOMPARE(certificateFileContents(onWindow), certificateFileContents(read));

        const QString placeholder = FieldCatalogue::find(name)->placeholder;
        // A field with no placeholder has no SQL form to check.
        if (placeholder.isEmpty()) return;
        // The SQL built from the read certificate and from the window must agree. For every kind
        // but dates it is "v=" followed by the shown text, for example "v=1234,56" for money.
        const QString sql = ReformQuery(QStringLiteral("v=") + placeholder, read);
        QCOMPARE(sql, ReformQuery(QStringLiteral("v=") + placeholder, onWindow));
        if (FieldCatalogue::find(name)->kind != FieldKind::Date) QCOMPARE(sql, "v=" + shown);
    }

    void moneyMovesBetweenDecimalCommaAndPoint() {
        // Point and comma both read as the decimal mark. "1,2.3", holding both, and "abc" read as
        // 0.
        m()->showFields(certificateFromFile(
            "edMeanEarnings:1234.56\r\nedFSSPayment:99,5\r\nedTotalPayment:1,2.3\r\n"
            "edEmployerPayment:abc\r\n"));
        QCOMPARE(m()->fieldNumber("edMeanEarnings"), 1234.56);
        QCOMPARE(m()->fieldNumber("edFSSPayment"), 99.5);
        QCOMPARE(m()->fieldNumber("edTotalPayment"), 0.0);
        QCOMPARE(m()->fieldNumber("edEmployerPayment"), 0.0);
        // Under the English locale the comma form still reads, and the file is written with a
        // point.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m()->btnReset->click();
        m()->showFields(certificateFromFile("edMeanEarnings:1234,56\r\nedFSSPayment:99.5\r\n"));
        QCOMPARE(m()->fieldNumber("edMeanEarnings"), 1234.56);
        QCOMPARE(m()->fieldNumber("edFSSPayment"), 99.5);
        QVERIFY(
            certificateFileContents(m()->certificate()).contains("\r\nedMeanEarnings:1234.56\r\n"));
    }

    void proposedNamesAndDialogs() {
        ScriptedPrompter prompts;
        // The outer spaces of the surname are trimmed in the proposed name.
        m()->setFieldText("edPatientSurName", QStringLiteral("  ИВАНОВ "));
        m()->setFieldText("edPatientName", QStringLiteral("ИВАН"));
        // No file answer is queued, so the save dialog is cancelled and only its request is
        // recorded.
        m()->btnSave->click();  // cancelled
        QCOMPARE(prompts.fileDialogs.size(), 1);
        const FileDialogRequest& r = prompts.fileDialogs.at(0);
        QCOMPARE(r.mode, FileDialogRequest::Save);
        // The proposed name is "ЛН - " followed by the trimmed surname and the name, separated by
        // a space.
        QCOMPARE(r.fileName, QStringLiteral("ЛН - ИВАНОВ ИВАН"));
        QCOMPARE(r.defaultSuffix, QStringLiteral("txt"));
        QCOMPARE(r.filter, QStringLiteral("Текстовые файлы (*.txt);;Все файлы (*.*)"));
        QCOMPARE(r.directory, QCoreApplication::applicationDirPath());
        QVERIFY(r.confirmOverwrite);
        m()->btnReset->click();
        // An empty window proposes just the prefix, and a patronymic alone is appended after it.
        QCOMPARE(m()->proposedFileName(), QStringLiteral("ЛН - "));
        m()->setFieldText("edPatientSecondName", QStringLiteral("ПЕТРОВИЧ"));
        QCOMPARE(m()->proposedFileName(), QStringLiteral("ЛН - ПЕТРОВИЧ"));
    }

    void saveReplacesTheFileWhole() {
        ScriptedPrompter prompts;
        // A 100000-byte file comes first. After the save its contents equal the certificate's
        // exactly, so no tail of the old file remains.
        writeFile(path("twice.txt"), QByteArray(100000, 'x'));
        m()->setFieldText("edPatientSurName", QStringLiteral("СИДОРОВ"));
        prompts.fileAnswers << path("twice.txt");
        m()->btnSave->click();
        const QByteArray data = readFile(path("twice.txt"));
        QCOMPARE(data, certificateFileContents(m()->certificate()));
        QVERIFY(prompts.messages.isEmpty());
    }

    void aFailedSaveKeepsThePreviousFile() {
        ScriptedPrompter prompts;
        const QString dir = path("readonly-dir");
        QDir().mkpath(dir);
        // A file beside the target, which the failed save must leave as it was.
        writeFile(dir + "/kept.txt", "edPatientSurName:OLD\r\n");
        // A file name that cannot be created: a folder of that name stands in the way.
        QDir().mkpath(dir + "/blocked.txt");
        prompts.fileAnswers << dir + "/blocked.txt";
        m()->btnSave->click();
        // One error message, starting with the could-not-save text, and the blocking folder stays
        // a folder.
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(prompts.messages.at(0).icon, MsgIcon::Error);
        QVERIFY(
            prompts.messages.at(0).text.startsWith(QStringLiteral("Не удалось сохранить файл")));
        QCOMPARE(readFile(dir + "/kept.txt"), QByteArray("edPatientSurName:OLD\r\n"));
        QVERIFY(QFileInfo(dir + "/blocked.txt").isDir());
    }

    void aCancelledOpenChangesNothing() {
        ScriptedPrompter prompts;
        m()->setFieldText("edPatientSurName", QStringLiteral("ОСТАЕТСЯ"));
        // No file answer is queued, so the open dialog is cancelled and the field keeps its value.
        m()->btnLoad->click();
        QCOMPARE(prompts.fileDialogs.size(), 1);
        QCOMPARE(prompts.fileDialogs.at(0).mode, FileDialogRequest::Open);
        QCOMPARE(m()->fieldText("edPatientSurName"), QStringLiteral("ОСТАЕТСЯ"));
        prompts.fileAnswers << path("no-such-file.txt");
        // A name that does not exist gives one open-failure message.
        m()->btnLoad->click();
        QCOMPARE(prompts.messages.size(), 1);
        QVERIFY(prompts.messages.at(0).text.startsWith(QStringLiteral("Не удалось открыть файл")));
    }

    void badFilesApplyWhatTheyCan() {
        QByteArray junk;
        // 300000 bytes. Since 131 is odd, i * 131 + 7 runs through all 256 byte values every 256
        // steps.
        for (int i = 0; i < 300000; ++i) junk.append(char((i * 131 + 7) % 256));
        junk += "\nedPatientSurName:ИЗ МУСОРА\n";  // invalid UTF-8 and stray bytes around it
        // The literal's bytes are swapped for their Windows-1251 form, so the surname line is
        // readable as Windows-1251 amid the garbage.
        junk = junk.replace("ИЗ МУСОРА", cp1251(QStringLiteral("ИЗ МУСОРА")));
        // The line after a lone CR, lines with no colon, unknown names, a button name and an empty
        // name are passed over. The 1 MiB value and the final line, ending in a lone CR, are still
        // read.
        junk += "\rnoColonLine\r\nunknownField:1\r\nbtnSave:x\r\n:empty name\r\n";
        junk += "edPatientName:" + QByteArray(1 << 20, 'A') + "\r\n";
        junk += "dtGivingDate:31.02.2012\r\ndtPatientBirthDay:05.05.1980\r";
        m()->showFields(certificateFromFile(junk));
        QCOMPARE(m()->fieldText("edPatientSurName"), QStringLiteral("ИЗ МУСОРА"));
        QVERIFY(m()->fieldText("edPatientName").startsWith("AAAA"));
        // 31.02 is no date, so the field's day number is 0.
        QCOMPARE(m()->fieldDate("dtGivingDate"), 0);
        QCOMPARE(m()->fieldText("dtPatientBirthDay"), QStringLiteral("05.05.1980"));
    }

    // A file that is no certificate (no line of a field) is refused, naming the file, and the
    // certificate on the window stays as it was.
    void aFileOfNoFieldIsRefused_data() {
        QTest::addColumn<QByteArray>("contents");
        QByteArray junk;
        // 1 MiB whose bytes are the top byte of a wrapping 32-bit product, varying from byte to
        // byte.
        for (int i = 0; i < (1 << 20); ++i) junk.append(char((i * 2654435761u) >> 24));
        QTest::newRow("1 MiB of binary garbage") << junk;
        QTest::newRow("a letter") << cp1251(QStringLiteral("Уважаемый коллега:\r\nпривет\r\n"));
        QTest::newRow("an empty file") << QByteArray();
        QTest::newRow("names of no field") << QByteArray("edNoSuchField:1\r\n:2\r\nbtnSave:3\r\n");
    }
    void aFileOfNoFieldIsRefused() {
        QFETCH(QByteArray, contents);
        ScriptedPrompter prompts;
        writeFile(path("wrong.bin"), contents);
        // A value on the window that must survive the refused load.
        m()->setFieldText("edPatientSurName", QStringLiteral("ОСТАЕТСЯ"));
        prompts.fileAnswers << path("wrong.bin");
        m()->btnLoad->click();
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(prompts.messages.at(0).icon, MsgIcon::Error);
        // The message names the path as given, followed by the refusal text.
        QCOMPARE(prompts.messages.at(0).text,
                 QStringLiteral("Файл \"%1\" не является файлом листка нетрудоспособности: в нем "
                                "нет ни одной строки с полем ЛН. Файл не прочитан.")
                     .arg(path("wrong.bin")));
        QCOMPARE(m()->fieldText("edPatientSurName"), QStringLiteral("ОСТАЕТСЯ"));
    }

    // A certificate saved as UTF-8 by a modern editor (with a byte order mark or without) is
    // read as UTF-8; any other file as Windows-1251, which the program itself writes.
    void encodingsOfTheFile_data() {
        QTest::addColumn<QByteArray>("contents");
        // The same two lines in four forms. Ё and № differ in bytes between the encodings.
        const QString text =
            QStringLiteral("edPatientSurName:ПЕТРОВ-ЁЖИКОВ №2\r\ncbxSex:Женский\r\n");
        QTest::newRow("windows-1251") << cp1251(text);
        QTest::newRow("utf-8") << text.toUtf8();
        QTest::newRow("utf-8 with bom") << "\xEF\xBB\xBF" + text.toUtf8();
        QTest::newRow("lf only, utf-8") << QString(text).remove(QLatin1Char('\r')).toUtf8();
    }
    void encodingsOfTheFile() {
        QFETCH(QByteArray, contents);
        writeFile(path("encoded.txt"), contents);
        m()->showFields(LoadQuendral(path("encoded.txt")));
        // Every form reads back the same. The check after these two shows that saving again writes
        // Windows-1251.
        QCOMPARE(m()->fieldText("edPatientSurName"), QStringLiteral("ПЕТРОВ-ЁЖИКОВ №2"));
        QCOMPARE(m()->fieldText("cbxSex"), QStringLiteral("Женский"));
        // Saved again in Windows-1251.
        QVERIFY(certificateFileContents(m()->certificate())
                    .contains(cp1251(QStringLiteral("ПЕТРОВ-ЁЖИКОВ"))));
    }

    // Inputs the fuzzer kept: each is read, and what is then saved reads back the same.
    void fuzzFindings() {
        // Folder named by the QUENDRAL_FUZZ_FINDINGS macro. The test fails if it holds no
        // certificatefile- file.
        const QDir dir(QStringLiteral(QUENDRAL_FUZZ_FINDINGS));
        const QStringList files = dir.entryList({QStringLiteral("certificatefile-*")}, QDir::Files);
        QVERIFY(!files.isEmpty());
        for (const QString& name : files) {
            m()->btnReset->click();
            // Each finding is read and saved, then the saved bytes are read and saved again. The
            // second save must equal the first, so one save already reaches a stable form.
            m()->showFields(certificateFromFile(readFile(dir.filePath(name))));
            const QByteArray saved = certificateFileContents(m()->certificate());
            m()->btnReset->click();
            m()->showFields(certificateFromFile(saved));
            QVERIFY2(certificateFileContents(m()->certificate()) == saved, qPrintable(name));
        }
    }

    void aFiftyMegabyteFileIsRead() {
        QByteArray big;
        // Reserved once. The repeated line is appended until the size reaches 50 MiB, then one
        // more field goes at the end.
        big.reserve(50 << 20);
        const QByteArray line =
            cp1251(QStringLiteral("edCarePatient_1_Name:ПОВТОР ЗНАЧЕНИЯ ДЛЯ ПРОВЕРКИ\r\n"));
        while (big.size() < (50 << 20)) big += line;
        big += "edListNumber:123456789012\r\n";
        writeFile(path("big.txt"), big);
        m()->showFields(LoadQuendral(path("big.txt")));
        // The last line, after 50 MiB, is still reached, and the repeated field holds its value.
        QCOMPARE(m()->fieldText("edListNumber"), QStringLiteral("123456789012"));
        QCOMPARE(m()->fieldText("edCarePatient_1_Name"),
                 QStringLiteral("ПОВТОР ЗНАЧЕНИЯ ДЛЯ ПРОВЕРКИ"));
    }
};

QUENDRAL_TEST_MAIN(TestCertificateFile)
#include "tst_certificatefile.moc"
