/*
 * Tests the database-link model with QtTest. The areas covered are placeholder expansion in SQL
 * templates, the matching table and its storage in the settings store, stored query templates,
 * connection settings, parsing, building and masking of connection strings, and opening the local
 * database session. Around every test, init empties the settings store and the global matching
 * list and creates a fresh FakeForm; cleanup deletes the form and resets the global SQL quoting.
 * Most tests follow the same order: set form fields with form->set, take the certificate through
 * shown(), and compare what ReformQuery makes of a template. The entry() helper appends matching
 * rows to the shared global list, and the order of those appends matters to the results.
 */
#include <QDate>
#include <QDir>
#include <QSet>
#include <QTest>

#include "AppInfo.h"
#include "Connection.h"
#include "DbConfig.h"
#include "Errors.h"
#include "FakeForm.h"
#include "LocalSession.h"
#include "MatchingList.h"
#include "Placeholders.h"
#include "QueryTemplates.h"
#include "Raised.h"
#include "Registry.h"
#include "TestMain.h"

namespace {

// Builds one TParamObject and appends it to the global matchingList() with no duplicate check. Two
// calls with the same placeholder give two rows, and that is how a value table such as male/female
// is built. Value1 is the shown value to match, Value2 its replacement, and quote the text put
// around the result.
void entry(const QString& param, const QString& value1, const QString& value2, const QString& quote,
           const QString& field = QString(), const QString& title = QString()) {
    TParamObject e;
    e.ParamName = param;
    e.FieldName = field;
    e.FieldTitle = title;
    e.Value1 = value1;
    e.Value2 = value2;
    e.PrefixSuffix = quote;
    // The order of appends is the order ReformQuery meets the rows;
    // quoteOfTheLastEntryWhenNoValueMatches relies on it.
    matchingList().append(e);
}

}  // namespace

// QtTest runs each private slot as a test, calling init before it and cleanup after it, so form
// exists only while a test runs.
class TestDbLinkModel : public QObject {
    Q_OBJECT

    FakeForm* form = nullptr;

    // Reads the certificate as the form holds it now, so call it after each form->set; form must
    // be non-null, which is true only between init and cleanup.
    Certificate shown() const { return form->certificate(); }

private slots:
    // The matching list and settings store are global, so without clearing them here rows and keys
    // from the previous test would change this test's results.
    void init() {
        clearSettingsStore();
        clearMatchingList();
        form = new FakeForm;
    }
    void cleanup() {
        delete form;
        form = nullptr;
        // Some data rows set the global SQL quoting; resetting it to a default-constructed
        // SqlQuoting keeps later tests from inheriting it.
        setCurrentSqlQuoting(SqlQuoting());
    }

    // --- Placeholders

    void placeholderTableCoversTheRecord() {
        // The table must hold 64 definitions with 64 distinct placeholder texts, since the set
        // size equals the list size.
        const QList<PlaceholderDef>& all = placeholders();
        QCOMPARE(all.size(), 64);
        QSet<QString> names;
        for (const PlaceholderDef& d : all) {
            names.insert(d.placeholder);
            // Organisation requisites have no form field; their values come from
            // form->organisation. Every other definition must name a FieldCatalogue field that
            // carries the same placeholder text.
            if (d.organisation) continue;
            const FieldDef* f = FieldCatalogue::find(d.fieldName);
            QVERIFY2(f, qPrintable(d.placeholder));
            QCOMPARE(f->placeholder, d.placeholder);
        }
        QCOMPARE(names.size(), 64);
        // The first three entries are the organisation ones, and fixed indices pin the table order
        // that the menu and storage depend on.
        QCOMPARE(all.at(0).placeholder, QStringLiteral("{ЛПУ_Название}"));
        QVERIFY(all.at(0).organisation && all.at(1).organisation && all.at(2).organisation);
        QCOMPARE(all.at(3).fieldName, QStringLiteral("edHistoryNumber"));
        QCOMPARE(all.at(20).fieldName, QStringLiteral("edListAdditionalNumber"));
        QCOMPARE(all.at(53).fieldName, QStringLiteral("cbxOtherCode"));
        QCOMPARE(all.at(63).fieldName, QStringLiteral("cbxIsInvalid"));
    }

    void menuOrderMovesTheMainListNumber() {
        // The menu holds the same 64 placeholders in its own order. These indices pin where the
        // list-number group and the employer entries land, which differs from the table order
        // checked above.
        const QStringList& menu = placeholderMenuOrder();
        QCOMPARE(menu.size(), 64);
        QCOMPARE(menu.at(12), QStringLiteral("{ЛН_НомерПредыдущего}"));
        QCOMPARE(menu.at(13), QStringLiteral("{ЛН_НомерПоОсновномуМесту}"));
        QCOMPARE(menu.at(14), QStringLiteral("{ЛН_ВыданоПродолжениеНомер}"));
        QCOMPARE(menu.at(20), QStringLiteral("{МестоРаботы_Название}"));
        QCOMPARE(menu.at(21), QStringLiteral("{СлужбаЗанятости_Учет}"));
        QCOMPARE(menu.last(), QStringLiteral("{МСЭ_Инвалидность}"));
    }

    void choicePlaceholdersAreLists() {
        // Each of the 26 choice placeholders must resolve through findPlaceholder to a field of
        // list kind, either a code list or an editable list. Free-text and number fields such as
        // the two checked below are excluded.
        const QStringList& choices = choicePlaceholders();
        QCOMPARE(choices.size(), 26);
        for (const QString& p : choices) {
            const PlaceholderDef* d = findPlaceholder(p);
            QVERIFY2(d, qPrintable(p));
            const FieldDef* f = FieldCatalogue::find(d->fieldName);
            QVERIFY(f->kind == FieldKind::CodeList || f->kind == FieldKind::EditableList);
        }
        QVERIFY(!choices.contains(QStringLiteral("{ПоУходу1_Лет}")));
        QVERIFY(!choices.contains(QStringLiteral("{МестоРаботы_Название}")));
    }

    // --- ReformQuery: the matching rule

    void rawValueWithoutEntry() {
        // With no matching row, the field value goes into the template as typed: no quotes and no
        // change.
        form->set("edHistoryNumber", "123");
        QCOMPARE(ReformQuery("SELECT * FROM T WHERE A={История_Номер}", shown()),
                 QStringLiteral("SELECT * FROM T WHERE A=123"));
    }

    // A row with an empty Value1 stands for "the field is empty". A non-empty surname is only
    // wrapped in the quote, while an empty one is replaced by Value2 inside the same quote.
    void surnameBetweenApostrophesAndEmptyReplacement() {
        entry("{Пациент_Фамилия}", "", "НЕИЗВЕСТНО", "'");
        form->set("edPatientSurName", "Иванов");
        QCOMPARE(ReformQuery("x={Пациент_Фамилия}", shown()), QStringLiteral("x='Иванов'"));
        form->set("edPatientSurName", "");
        QCOMPARE(ReformQuery("x={Пациент_Фамилия}", shown()), QStringLiteral("x='НЕИЗВЕСТНО'"));
    }

    void emptyValueBecomesBareNull() {
        // With an empty quote text, the replacement "NULL" goes in bare, so the template receives
        // an SQL NULL rather than a string.
        entry("{Пациент_Отчество}", "", "NULL", "");
        form->set("edPatientSecondName", "");
        QCOMPARE(ReformQuery("({Пациент_Отчество})", shown()), QStringLiteral("(NULL)"));
        form->set("edPatientSecondName", "ИВАНОВИЧ");
        QCOMPARE(ReformQuery("({Пациент_Отчество})", shown()), QStringLiteral("(ИВАНОВИЧ)"));
    }

    void sexTableOfTwoEntries() {
        // Two rows for one placeholder form a value table: the shown value picks the row whose
        // Value1 equals it, and that row's Value2 is inserted.
        entry("{Пациент_Пол}", "Мужской", "1", "");
        entry("{Пациент_Пол}", "Женский", "2", "");
        form->set("cbxSex", "Женский");
        QCOMPARE(ReformQuery("{Пациент_Пол}", shown()), QStringLiteral("2"));
        form->set("cbxSex", "Мужской");
        QCOMPARE(ReformQuery("{Пациент_Пол}", shown()), QStringLiteral("1"));
        // An empty combo box matches neither row, and no row has an empty Value1, so nothing is
        // inserted and the brackets close on nothing.
        form->set("cbxSex", "");
        QCOMPARE(ReformQuery("[{Пациент_Пол}]", shown()), QStringLiteral("[]"));
    }

    void quoteOfTheLastEntryWhenNoValueMatches() {
        // The shown value matches no Value1, so the raw value is inserted, wrapped in the quote of
        // the last row for this placeholder (the double quote) rather than the first row's empty
        // quote.
        entry("{ЛН_Вид}", "Первичный", "1", "");
        entry("{ЛН_Вид}", "Дубликат", "2", "\"");
        form->set("cbxListType", "Продолжение листка №");
        QCOMPARE(ReformQuery("{ЛН_Вид}", shown()), QStringLiteral("\"Продолжение листка №\""));
    }

    void datesInIsoForm() {
        // The date edit shows "05.03.1980", which is day 5, month 3, year 1980, and it comes out
        // as 1980-03-05 in quotes. Value1 equals the shown date, yet Value2 "never" is not used
        // here.
        entry("{Пациент_ДатаРождения}", "05.03.1980", "never", "'");
        form->set("dtPatientBirthDay", "05.03.1980");
        QCOMPARE(ReformQuery("{Пациент_ДатаРождения}", shown()), QStringLiteral("'1980-03-05'"));
        // No entry: the date stays as shown.
        form->set("dtGivingDate", "01.05.2011");
        QCOMPARE(ReformQuery("{ЛН_ДатаВыдачи}", shown()), QStringLiteral("01.05.2011"));
        // Day and month alone: a date of this year when an entry exists.
        entry("{Дата1}", "", "", "");
        // "7.11" has no year, so it reads as day 7 of month 11 in the current year and is written
        // as yyyy-MM-dd. This happens only because a row for {Дата1} exists.
        form->set("dtDate1", "7.11");
        QCOMPARE(ReformQuery("{Дата1}", shown()),
                 QDate(QDate::currentDate().year(), 11, 7).toString("yyyy-MM-dd"));
        // Only a date edit's value: a text field's value that looks like a date stays as typed.
        entry("{История_Номер}", "", "", "'");
        form->set("edHistoryNumber", "15.03");
        QCOMPARE(ReformQuery("{История_Номер}", shown()), QStringLiteral("'15.03'"));
        // isDateText trims blanks, accepts day.month without a year, refuses a day the month lacks
        // (31 February) and refuses empty text.
        QVERIFY(isDateText(" 7.11 "));
        QVERIFY(!isDateText("31.02.2011"));
        QVERIFY(!isDateText(""));
    }

    void everyOccurrenceAndOnlyExactNames() {
        // Every occurrence is replaced, but names match only with exact case: the lower-case
        // spelling stays as written.
        form->set("edListNumber", "123456789012");
        QCOMPARE(ReformQuery("{ЛН_ЭтотНомер},{ЛН_ЭтотНомер} {ЛН_ЭтотНомер}; {лн_этотномер}", shown()),
                 QStringLiteral("123456789012,123456789012 123456789012; {лн_этотномер}"));
        // Unknown names, an unclosed brace and stray braces pass through unchanged rather than
        // causing an error.
        QCOMPARE(ReformQuery("{Неизвестный} {ЛН_ЭтотНомер {} }{", shown()),
                 QStringLiteral("{Неизвестный} {ЛН_ЭтотНомер {} }{"));
        // An empty template gives empty text, and CRLF line ends survive expansion.
        QCOMPARE(ReformQuery("", shown()), QString());
        QCOMPARE(ReformQuery("SELECT 1\r\nFROM T\r\n", shown()), QStringLiteral("SELECT 1\r\nFROM T\r\n"));
    }

    void organisationRequisitesFromSettings() {
        // Organisation values come from form->organisation keyed by placeholder. The name's row
        // adds apostrophes and leaves its inner double quotes alone; the OGRN has no row and goes
        // in raw; the address is not set at all and gives nothing.
        form->organisation.insert("{ЛПУ_Название}", "ГБУЗ \"БОЛЬНИЦА\"");
        form->organisation.insert("{ЛПУ_ОГРН}", "1027700000001");
        entry("{ЛПУ_Название}", "", "", "'");
        QCOMPARE(ReformQuery("{ЛПУ_Название} {ЛПУ_ОГРН} [{ЛПУ_Адрес}]", shown()),
                 QStringLiteral("'ГБУЗ \"БОЛЬНИЦА\"' 1027700000001 []"));
    }

    void quoteInsideAValueIsDoubled() {
        // A value character equal to the quote text is doubled: Д'АРТАНЬЯН becomes 'Д''АРТАНЬЯН'.
        // A value in double quotes keeps its apostrophes, since only the row's own quote is
        // doubled, so the SQL-looking name stays one string literal.
        entry("{Пациент_Фамилия}", "", "", "'");
        entry("{Пациент_Имя}", "", "", "\"");
        form->set("edPatientSurName", "Д'АРТАНЬЯН");
        form->set("edPatientName", "'); DROP TABLE x; --");
        QCOMPARE(ReformQuery("{Пациент_Фамилия} {Пациент_Имя}", shown()),
                 QStringLiteral("'Д''АРТАНЬЯН' \"'); DROP TABLE x; --\""));
        // Without a quote text the value goes in as it stands: the template decides.
        form->set("edHistoryNumber", "1'2");
        QCOMPARE(ReformQuery("{История_Номер}", shown()), QStringLiteral("1'2"));
        // The quote text may be longer than one character. With quote '' the value a''b becomes
        // a''''b and is then wrapped, giving ''a''''b''.
        QCOMPARE(quoteValue("''", "a''b"), QStringLiteral("''a''''b''"));
    }

    // Where the engine reads a backslash inside quotes as an escape (MariaDB/MySQL unless
    // NO_BACKSLASH_ESCAPES), a value's backslashes are doubled too; elsewhere they stand.
    void backslashesWhereTheEngineEscapes_data() {
        // inSingle and inDouble are the SqlQuoting flags saying whether the engine treats a
        // backslash as an escape inside single or double quotes. single and doubled are the
        // expected results for rows quoted with ' and ".
        QTest::addColumn<bool>("inSingle");
        QTest::addColumn<bool>("inDouble");
        QTest::addColumn<QString>("single");
        QTest::addColumn<QString>("doubled");
        const QString value = QStringLiteral("a\\'b\"c\\");
        QTest::newRow("standard") << false << false << "'a\\''b\"c\\'"
                                  << "\"a\\'b\"\"c\\\"";
        // With both flags set, each backslash is doubled before quoting in either quote style, so
        // a trailing backslash cannot swallow the closing quote.
        QTest::newRow("mysql") << true << true << "'a\\\\''b\"c\\\\'"
                               << "\"a\\\\'b\"\"c\\\\\"";
        // Only inside apostrophes are backslashes escaped here, so the double-quoted result
        // matches the standard row.
        QTest::newRow("mysql ANSI_QUOTES") << true << false << "'a\\\\''b\"c\\\\'"
                                           << "\"a\\'b\"\"c\\\"";
    }
    void backslashesWhereTheEngineEscapes() {
        QFETCH(bool, inSingle);
        QFETCH(bool, inDouble);
        QFETCH(QString, single);
        QFETCH(QString, doubled);
        // The quoting is global state read by ReformQuery; cleanup restores it after each data
        // row.
        setCurrentSqlQuoting(SqlQuoting{inSingle, inDouble});
        entry("{Пациент_Фамилия}", "", "", "'");
        entry("{Пациент_Имя}", "", "", "\"");
        form->set("edPatientSurName", "a\\'b\"c\\");
        form->set("edPatientName", "a\\'b\"c\\");
        QCOMPARE(ReformQuery("{Пациент_Фамилия}", shown()), single);
        QCOMPARE(ReformQuery("{Пациент_Имя}", shown()), doubled);
        // Without a quote text the template decides, as always.
        QCOMPARE(ReformQuery("{История_Номер}", shown()), QString());
        // Defaults come from the Qt driver name: QMYSQL escapes backslashes inside apostrophes,
        // QPSQL does not.
        QCOMPARE(defaultSqlQuoting("QMYSQL").backslashInSingle, true);
        QCOMPARE(defaultSqlQuoting("QPSQL").backslashInSingle, false);
    }

    // A value that holds placeholder text keeps it: the template alone is searched, so a typed
    // "{Пациент_Имя}" can neither pull another value in nor break the quotes around it.
    void valuesAreNeverSearchedForPlaceholders() {
        entry("{Пациент_Фамилия}", "", "", "'");
        entry("{Пациент_Имя}", "", "", "'");
        // The surname field holds placeholder text, and the name field holds text that would close
        // a literal if it were not quoted.
        form->set("edPatientSurName", "{Пациент_Имя}");
        form->set("edPatientName", "x'); DROP TABLE t; --");
        // Only the template is scanned. The inserted '{Пациент_Имя}' is not expanded again, and in
        // {{Пациент_Имя}} only the inner name is replaced while the outer braces stay as text.
        QCOMPARE(ReformQuery("({Пациент_Фамилия}, {Пациент_Имя}, {{Пациент_Имя}})", shown()),
                 QStringLiteral("('{Пациент_Имя}', 'x''); DROP TABLE t; --', {'x''); DROP "
                                "TABLE t; --'})"));
    }

    void resolveCopiesFieldAndTitle() {
        // The second row's placeholder has blanks around it, yet below it still matches the
        // unpadded name.
        entry("{Пациент_Пол}", "Мужской", "1", "", "SEX", "Пол");
        entry(" {Пациент_Пол} ", "Женский", "2", "", "SEX2", "");
        // resolveParameter returns the matched row's FieldName, FieldTitle and Value2 as Value.
        // Value1 " Женский " and the padded placeholder still match, so both sides are compared
        // after trimming.
        TParamRecord r = resolveParameter("{Пациент_Пол}", "Мужской");
        QCOMPARE(r.FieldName, QStringLiteral("SEX"));
        QCOMPARE(r.FieldTitle, QStringLiteral("Пол"));
        QCOMPARE(r.Value, QStringLiteral("1"));
        r = resolveParameter("{Пациент_Пол}", " Женский ");
        QCOMPARE(r.FieldName, QStringLiteral("SEX2"));
        QCOMPARE(r.Value, QStringLiteral("2"));
        // Placeholder case still counts: with no match, the field name is empty and the value is
        // passed back unchanged.
        r = resolveParameter("{пациент_пол}", "Мужской");
        QCOMPARE(r.FieldName, QString());
        QCOMPARE(r.Value, QStringLiteral("Мужской"));
    }

    // --- The matching table and its storage

    void duplicateRowsIgnoreCaseAndBlanks() {
        // hasMatchRow compares placeholder and Value1 after trimming and without regard to case,
        // so the padded lower-case pair below counts as the same row. A different Value1 does not.
        QList<MatchRow> rows{makeMatchRow("{ЛН_Вид}", "", "", "Первичный", "1", "")};
        QVERIFY(hasMatchRow(rows, "{ЛН_Вид}", "Первичный"));
        QVERIFY(hasMatchRow(rows, " {лн_вид} ", "  ПЕРВИЧНЫЙ "));
        QVERIFY(!hasMatchRow(rows, "{ЛН_Вид}", "Дубликат"));
    }

    void rowsShowReplacementBetweenQuotes() {
        // makeMatchRow keeps the caption as given but trims every other field. value2Shown
        // displays the replacement between the quote text, and rowReplacement strips it back to b.
        const MatchRow r =
            makeMatchRow(" {Пациент_Фамилия}", " FAM ", " Фамилия ", " a ", " b ", " ' ");
        QCOMPARE(r.caption, QStringLiteral(" {Пациент_Фамилия}"));
        QCOMPARE(r.fieldName, QStringLiteral("FAM"));
        QCOMPARE(r.fieldTitle, QStringLiteral("Фамилия"));
        QCOMPARE(r.value1, QStringLiteral("a"));
        QCOMPARE(r.value2Shown, QStringLiteral("'b'"));
        QCOMPARE(r.quote, QStringLiteral("'"));
        QCOMPARE(rowReplacement(r), QStringLiteral("b"));
        // The kind shown depends on the row: with quote text it is a string, a replacement of null
        // is NULL, and a bare 12 is a number.
        QCOMPARE(replacementKind(r), QStringLiteral("(Строка)"));
        QCOMPARE(replacementKind(makeMatchRow("{X}", "", "", "", "null", "")),
                 QStringLiteral("(NULL)"));
        QCOMPARE(replacementKind(makeMatchRow("{X}", "", "", "", "12", "")),
                 QStringLiteral("(Число)"));
    }

    void sharedPlaceholdersSurviveSaveAndLoad() {
        const QList<MatchRow> rows{
            makeMatchRow("{Пациент_Пол}", "SEX", "Пол", "Мужской", "1", ""),
            makeMatchRow("{Пациент_Пол}", "SEX", "Пол", "Женский", "2", ""),
            makeMatchRow("{Пациент_Фамилия}", "FAM", "", "", "", "'"),
        };
        // Saving replaces the global matching list and writes each row as subkey "<index>.
        // <placeholder>" under QueryMatch. The index keeps two rows with the same placeholder
        // apart as separate keys.
        saveMatchingList(rows);
        QCOMPARE(matchingList().size(), 3);
        RegistryIni reg;
        QCOMPARE(reg.readSubKeys("QueryMatch"),
                 (QStringList{"0. {Пациент_Пол}", "1. {Пациент_Пол}", "2. {Пациент_Фамилия}"}));
        QCOMPARE(reg.readString("QueryMatch\\2. {Пациент_Фамилия}", "PrefixSuffix", "x"),
                 QStringLiteral("'"));
        // An empty replacement is stored as an empty Value2, with the quote kept separately in
        // PrefixSuffix.
        QCOMPARE(reg.readString("QueryMatch\\2. {Пациент_Фамилия}", "Value2", "x"), QString());

        // Loading rebuilds both the returned rows and the global list. A quoted empty replacement
        // shows as '' and an unquoted 2 shows bare.
        const QList<MatchRow> loaded = loadMatchingList();
        QCOMPARE(loaded.size(), 3);
        QCOMPARE(matchingList().size(), 3);
        QCOMPARE(loaded.at(1).caption, QStringLiteral("{Пациент_Пол}"));
        QCOMPARE(loaded.at(1).value1, QStringLiteral("Женский"));
        QCOMPARE(loaded.at(1).value2Shown, QStringLiteral("2"));
        QCOMPARE(loaded.at(2).value2Shown, QStringLiteral("''"));
        QCOMPARE(matchingList().at(0).FieldTitle, QStringLiteral("Пол"));
        // After the reload, the sex table works in ReformQuery just as rows added through entry()
        // do.
        form->set("cbxSex", "Женский");
        QCOMPARE(ReformQuery("{Пациент_Пол}", shown()), QStringLiteral("2"));

        // Saving again replaces the whole list.
        saveMatchingList({rows.at(2)});
        // The earlier three subkeys are gone and the kept row is renumbered from 0.
        QCOMPARE(reg.readSubKeys("QueryMatch"), (QStringList{"0. {Пациент_Фамилия}"}));
    }

    void quoteCharactersLeaveValue2() {
        // Positional init order: caption, fieldName, fieldTitle, value1, value2Shown, quote.
        MatchRow r{"{Пациент_Имя}", " NAME ", "", "", " 'О'Нил' ", " ' "};
        saveMatchingList({r});
        RegistryIni reg;
        // In storage, Value2 loses every character of the trimmed quote text, the inner one as
        // well, and is trimmed: " 'О'Нил' " with quote ' is stored as ОНил. FieldName and
        // PrefixSuffix are trimmed.
        QCOMPARE(reg.readString("QueryMatch\\0. {Пациент_Имя}", "Value2", "x"),
                 QStringLiteral("ОНил"));
        QCOMPARE(reg.readString("QueryMatch\\0. {Пациент_Имя}", "FieldName", "x"),
                 QStringLiteral("NAME"));
        QCOMPARE(reg.readString("QueryMatch\\0. {Пациент_Имя}", "PrefixSuffix", "x"),
                 QStringLiteral("'"));
        // In memory, the row's own quote text (untrimmed) is what is removed.
        QCOMPARE(matchingList().at(0).Value2, QStringLiteral(" 'О'Нил' "));
        QCOMPARE(matchingList().at(0).PrefixSuffix, QStringLiteral(" ' "));
    }

    void loadingTakesTheNameAfterTheFirstSeparator() {
        RegistryIni reg;
        // Subkeys are written by hand here, each with only one value, so the other fields load
        // empty.
        reg.writeString("QueryMatch\\7. {Иное_Код}", "Value1", "31. Продолжает болеть");
        reg.writeString("QueryMatch\\8. 9. {Дата1}", "Value2", "1");
        const QList<MatchRow> rows = loadMatchingList();
        QCOMPARE(rows.size(), 2);
        // The caption is what follows the first ". " of the subkey: "7. {Иное_Код}" gives
        // {Иное_Код}, and "8. 9. {Дата1}" keeps "9. {Дата1}".
        QCOMPARE(rows.at(0).caption, QStringLiteral("{Иное_Код}"));
        QCOMPARE(rows.at(0).fieldName, QString());
        QCOMPARE(rows.at(1).caption, QStringLiteral("9. {Дата1}"));
        // Erasing the section makes loading return nothing and also empties the global list.
        reg.eraseSection("QueryMatch");
        QVERIFY(loadMatchingList().isEmpty());
        QVERIFY(matchingList().isEmpty());
    }

    // --- Templates

    void templatesKeepTheirLines() {
        // Definitions are indexed by the tpl... constants; each has an editor name and a caption
        // shown to the user.
        QCOMPARE(templateDefs().size(), kTemplateCount);
        QCOMPARE(templateDefs().at(tplInsertQuendral).editorName,
                 QStringLiteral("memSQLInsertQuendral"));
        QCOMPARE(templateDefs().at(tplSelectEmployers).caption,
                 QStringLiteral("Чтение списка предприятий"));

        QStringList lines{"INSERT INTO T", "", "VALUES ({История_Номер})"};
        // saveTemplate writes the lines under DB\Queries with the index as key, ending every line,
        // the empty one included, with CRLF.
        saveTemplate(2, lines);
        RegistryIni reg;
        QCOMPARE(reg.readString("DB\\Queries", "2", "x"),
                 QStringLiteral("INSERT INTO T\r\n\r\nVALUES ({История_Номер})\r\n"));
        QStringList back{"old"};
        // Loading splits the text back into the same three lines, replacing what the list held.
        // Index 5 was never saved, yet the call still returns true with an empty list.
        QVERIFY(loadTemplate(2, &back));
        QCOMPARE(back, lines);
        QVERIFY(loadTemplate(5, &back));
        QCOMPARE(back, QStringList());

        // setTemplateLines and templateText work on the in-memory copy, joining lines with CRLF
        // the same way saving does. An empty list and the indices 14 and -1 give empty text.
        setTemplateLines(2, lines);
        QCOMPARE(templateText(2),
                 QStringLiteral("INSERT INTO T\r\n\r\nVALUES ({История_Номер})\r\n"));
        setTemplateLines(2, {});
        QCOMPARE(templateText(2), QString());
        QCOMPARE(templateText(14), QString());
        QCOMPARE(templateText(-1), QString());

        // Once the store is empty, loadTemplate returns false and leaves the caller's list as it
        // was.
        clearSettingsStore();
        back = QStringList{"kept"};
        QVERIFY(!loadTemplate(2, &back));
        QCOMPARE(back, QStringList{"kept"});
        // linesOfText accepts LF, CRLF or lone CR and drops only the final terminator: "a\r\n\r\n"
        // yields "a" and one empty line.
        QCOMPARE(linesOfText("a\nb\r\nc\r"), (QStringList{"a", "b", "c"}));
        QCOMPARE(linesOfText("a\r\n\r\n"), (QStringList{"a", ""}));
    }

    // --- Connection settings

    void configDefaultsAndTrimmedSaving() {
        // With an empty store, every flag reads false, the save type is 0 and the connection
        // string is empty.
        DbConfig c = readDbConfig();
        QVERIFY(!c.tryToConnectADO && !c.tryToConnectBDE && !c.doNotConnect && !c.netFileDir);
        QCOMPARE(c.saveConfigType, 0);
        QCOMPARE(c.connectionString, QString());

        RegistryIni reg;
        reg.writeInteger("DB\\Config", "SaveType", 1);
        c.localSqlPath = "  /data/lpu  ";
        c.localDriver = " DBASE ";
        c.connectionString = "  Driver=QSQLITE;Database=/tmp/x.sqlite \t";
        c.defaultDatabase = " reg ";
        c.configFileLocation = " /etc/q.cfg ";
        c.tryToConnectADO = true;
        c.netFileDir = true;
        c.specDateTimeFormat = true;
        c.saveConfigType = 1;
        // String settings are trimmed when written, blanks and the tab alike, and flags are stored
        // as integers 1 and 0.
        writeDbConfig(c);
        QCOMPARE(reg.readString("DB\\Config", "LocalSQLPath", "x"), QStringLiteral("/data/lpu"));
        QCOMPARE(reg.readString("DB\\Config", "ConnectionString", "x"),
                 QStringLiteral("Driver=QSQLITE;Database=/tmp/x.sqlite"));
        QCOMPARE(reg.readInteger("DB\\Config", "TryToConnectADO", 7), 1);
        QCOMPARE(reg.readInteger("DB\\Config", "TryToConnectBDE", 7), 0);
        QCOMPARE(reg.readInteger("DB\\Config", "SaveType", 7), 1);  // not ours: untouched
        // Reading back gives the trimmed strings and the flags as written.
        const DbConfig back = readDbConfig();
        QCOMPARE(back.localDriver, QStringLiteral("DBASE"));
        QCOMPARE(back.defaultDatabase, QStringLiteral("reg"));
        QCOMPARE(back.configFileLocation, QStringLiteral("/etc/q.cfg"));
        QVERIFY(back.tryToConnectADO && back.netFileDir && back.specDateTimeFormat);
        QVERIFY(!back.tryToConnectBDE && !back.doNotConnect);
        QCOMPARE(back.saveConfigType, 1);
        // Any non-zero integer reads as true, not just 1.
        reg.writeInteger("DB\\Config", "DoNotConnect", 5);
        QVERIFY(readDbConfig().doNotConnect);
    }

    // --- Connection strings

    void connectionStringsParse() {
        // Keys are matched without regard to case and parts are trimmed. The driver name is
        // upper-cased and the port becomes an integer. A quoted value may hold ";", and a doubled
        // quote inside it stands for one quote character.
        ConnectionParams p = parseConnectionString(
            " driver=qpsql ; Host=db.local;PORT=5433;Database=reg;User=u;Password=\"p;a\"\"ss\" ");
        QCOMPARE(p.driver, QStringLiteral("QPSQL"));
        QCOMPARE(p.host, QStringLiteral("db.local"));
        QCOMPARE(p.port, 5433);
        QCOMPARE(p.database, QStringLiteral("reg"));
        QCOMPARE(p.user, QStringLiteral("u"));
        QCOMPARE(p.password, QStringLiteral("p;a\"ss"));
        // Building and parsing again must give back the same password and port, so build re-quotes
        // what needs it.
        const ConnectionParams again = parseConnectionString(buildConnectionString(p));
        QCOMPARE(again.password, p.password);
        QCOMPARE(again.port, 5433);
        // A DSN-only ODBC string rebuilds to the same text.
        QCOMPARE(buildConnectionString(parseConnectionString("Driver=QODBC;DSN=reg")),
                 QStringLiteral("Driver=QODBC;DSN=reg"));

        // raised runs the lambda and returns the message of what it threw; each case below names
        // the key or value at fault.
        QCOMPARE(raised([] { parseConnectionString("Database=x"); }),
                 QStringLiteral("В строке соединения не указан драйвер (Driver=QSQLITE, QPSQL, "
                                "QMYSQL, QIBASE или QODBC)"));
        QCOMPARE(raised([] { parseConnectionString("Driver=QOCI"); }),
                 QStringLiteral("Неизвестный драйвер базы данных: \"QOCI\""));
        QCOMPARE(raised([] { parseConnectionString("Driver=QPSQL;Port=abc"); }),
                 QStringLiteral("Неверный номер порта в строке соединения: \"abc\""));
        QCOMPARE(raised([] { parseConnectionString("Driver=QPSQL;Colour=red"); }),
                 QStringLiteral("Неизвестный параметр строки соединения: \"Colour\""));
        // A part without "=" may be a piece of a password: it is named by its number only.
        QCOMPARE(raised([] { parseConnectionString("Driver=QPSQL;garbage"); }),
                 QStringLiteral("Неверная часть №2 строки соединения: нет имени параметра и знака "
                                "\"=\" (значение, в котором есть \";\", пишется в двойных "
                                "кавычках)"));
        QCOMPARE(raised([] { parseConnectionString("Driver=QPSQL;Password=\"open"); }),
                 QStringLiteral("Незакрытая кавычка в строке соединения"));
    }

    // Every engine's keys, read case-blind, and back.
    void connectionStringsOfEveryEngine_data() {
        // text is the input string and built its canonical form. Parsing built must give
        // parameters equal to parsing text.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("built");
        // Names become canonical case; utf8mb4 is written as UTF8 and the TLS mode in lower case.
        QTest::newRow("mariadb") << "driver=qmysql;host=db.lpu;port=3307;database=reg;user=u;"
                                    "password=p;charset=utf8mb4;sslmode=VERIFY-FULL;"
                                    "sslrootcert=/etc/ca.crt;sslcert=/c.crt;sslkey=/c.key"
                                 << "Driver=QMYSQL;Host=db.lpu;Port=3307;Database=reg;User=u;"
                                    "Password=p;Charset=UTF8;SslMode=verify-full;"
                                    "SslRootCert=/etc/ca.crt;SslCert=/c.crt;SslKey=/c.key";
        // Quotes are dropped on output when the value holds no ";". The Firebird path keeps its
        // backslashes, and a path with a space is left unquoted.
        QTest::newRow("firebird") << "Driver=QIBASE;Host=db.lpu;Port=3050;"
                                     "Database=\"C:\\Data\\REG.FDB\";User=SYSDBA;Password=k"
                                  << "Driver=QIBASE;Host=db.lpu;Port=3050;"
                                     "Database=C:\\Data\\REG.FDB;User=SYSDBA;Password=k";
        QTest::newRow("postgres tls")
            << "Driver=QPSQL;Host=h;SslMode=require;SslRootCert=\"/a b/ca\""
            << "Driver=QPSQL;Host=h;SslMode=require;SslRootCert=/a b/ca";
        // A password holding ";" stays quoted in the built string.
        QTest::newRow("odbc") << "Driver=QODBC;DSN=Регистр ЛН;User=u;Password=\"a;b\""
                              << "Driver=QODBC;DSN=Регистр ЛН;User=u;Password=\"a;b\"";
        // The Windows-era ADO strings, for the providers of the engines above.
        QTest::newRow("ado odbc")
            << "Provider=MSDASQL.1;Persist Security Info=False;User ID=reg;Password=x;"
               "Data Source=Регистр"
            << "Driver=QODBC;DSN=Регистр;User=reg;Password=x";
        // Extended Properties is parsed as a nested ODBC string: UID, PWD and DATABASE become
        // User, Password and Database.
        QTest::newRow("ado odbc extended")
            << "Provider=MSDASQL.1;Extended Properties=\"DSN=reg;UID=u;PWD=p;DATABASE=lpu\""
            << "Driver=QODBC;DSN=reg;Database=lpu;User=u;Password=p";
        // A "host:port" Data Source is split into Host and Port, and Location becomes Database.
        QTest::newRow("ado postgres")
            << "Provider=PostgreSQL OLE DB Provider;Data Source=db.lpu:5433;"
               "Location=reg;User ID=u;Password=p"
            << "Driver=QPSQL;Host=db.lpu;Port=5433;Database=reg;User=u;Password=p";
        // Initial Catalog becomes Database; Port is read as a separate key.
        QTest::newRow("ado mysql")
            << "Provider=MySQLProv;Data Source=db.lpu;Initial Catalog=reg;User Id=u;Password=p;"
               "Port=3307"
            << "Driver=QMYSQL;Host=db.lpu;Port=3307;Database=reg;User=u;Password=p";
        // For Firebird, Data Source "host/port:path" gives Host, Port and Database, and ctype
        // becomes Charset.
        QTest::newRow("ado firebird")
            << "Provider=LCPI.IBProvider.5;Data Source=db.lpu/3051:C:\\Base\\REG.FDB;"
               "User ID=SYSDBA;Password=k;ctype=UTF8"
            << "Driver=QIBASE;Host=db.lpu;Port=3051;Database=C:\\Base\\REG.FDB;User=SYSDBA;"
               "Password=k;Charset=UTF8";
        // A Data Source with no host part is just the database path.
        QTest::newRow("ado firebird local")
            << "Provider=LCPI.IBProvider;Data Source=C:\\Base\\REG.FDB"
            << "Driver=QIBASE;Database=C:\\Base\\REG.FDB";
    }
    void connectionStringsOfEveryEngine() {
        QFETCH(QString, text);
        QFETCH(QString, built);
        const ConnectionParams p = parseConnectionString(text);
        QCOMPARE(buildConnectionString(p), built);
        QVERIFY(parseConnectionString(built) == p);
    }

    // What the windows show of a connection string: every password hidden, and nothing else. A
    // password that holds an unquoted ";" (and "=" in its pieces) is hidden up to the next key
    // the program knows.
    void passwordsMaskedForShowing_data() {
        // text is the input, shown the expected masked form, and secrets the fragments that must
        // not appear anywhere in the result.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("secrets");  // none of them may be shown
        // A ";" inside a non-password value is left as it is: only password text is touched.
        QTest::newRow("none") << "Driver=QSQLITE;Database=/r;x.sqlite"
                              << "Driver=QSQLITE;Database=/r;x.sqlite" << QStringList();
        QTest::newRow("server") << "Driver=QPSQL;Host=h;User=u;Password=secret;SslMode=require"
                                << "Driver=QPSQL;Host=h;User=u;Password=********;SslMode=require"
                                << QStringList{"secret"};
        // The quoted password is masked whole, quotes included, by eight asterisks.
        QTest::newRow("quoted") << "Driver=QPSQL;Password=\"se;cr\"\"et\";User=u"
                                << "Driver=QPSQL;Password=********;User=u"
                                << QStringList{"se;", "cr", "et"};
        // The key pwd is recognised in lower case and with blanks; the mask replaces everything
        // after "=", including the blank before the value.
        QTest::newRow("ado") << "Provider=MSDASQL;Data Source=reg; pwd = s1;User ID=u"
                             << "Provider=MSDASQL;Data Source=reg; pwd =********;User ID=u"
                             << QStringList{"s1"};
        // After an unquoted ";" each following piece is masked separately until a known key
        // appears again.
        QTest::newRow("piece") << "Driver=QPSQL;Password=sec;ret;User=u"
                               << "Driver=QPSQL;Password=********;********;User=u"
                               << QStringList{"sec", "ret"};
        // A piece that looks like key=value but has an unknown key still counts as password text.
        QTest::newRow("piece with =") << "Driver=QPSQL;Host=h;Password=Zx9;SECRETq7=q"
                                      << "Driver=QPSQL;Host=h;Password=********;********"
                                      << QStringList{"Zx9", "SECRET", "q7"};
        QTest::newRow("pieces up to a key")
            << "Driver=QMYSQL;Password=a1=b2;SECRETq7=q;c3;Port=3306;User=u"
            << "Driver=QMYSQL;Password=********;********;********;Port=3306;User=u"
            << QStringList{"a1", "b2", "SECRET", "q7", "c3"};
        QTest::newRow("ado piece") << "Provider=MSDASQL;Password=Zx9;SECRETq7=q;User ID=u"
                                   << "Provider=MSDASQL;Password=********;********;User ID=u"
                                   << QStringList{"Zx9", "SECRET"};
        // Passwords inside Extended Properties are masked in the same way, and the outer quotes
        // stay.
        QTest::newRow("odbc properties")
            << "Provider=MSDASQL;Extended Properties=\"DSN=reg;PWD=Zx9;SECRETq7=q;UID=u\""
            << "Provider=MSDASQL;Extended Properties=\"DSN=reg;PWD=********;********;UID=u\""
            << QStringList{"Zx9", "SECRET"};
        // With an unclosed quote, the rest of the string is treated as password and masked as one.
        QTest::newRow("unclosed") << "Driver=QPSQL;Password=\"sec;User=u"
                                  << "Driver=QPSQL;Password=********" << QStringList{"sec"};
        // An empty password stays empty, so the mask does not suggest a value that isn't there.
        QTest::newRow("empty") << "Driver=QPSQL;Password=;User=u"
                               << "Driver=QPSQL;Password=;User=u" << QStringList();
    }
    void passwordsMaskedForShowing() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QStringList, secrets);
        const QString masked = maskConnectionPassword(text);
        QCOMPARE(masked, shown);
        // Checking each fragment, and not just comparing the whole string, proves no piece of a
        // password leaks through.
        for (const QString& secret : secrets)
            QVERIFY2(!masked.contains(secret), qPrintable(secret));
    }

    // What cannot be used is refused, with the key or value named, and never the password.
    void connectionStringsRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // An unsupported provider is refused with its name and the list of supported engines; the
        // password never appears in the message.
        QTest::newRow("sql server") << "Provider=SQLOLEDB.1;Data Source=srv;Password=secret1"
                                    << "Поставщик данных \"SQLOLEDB.1\" строки соединения Windows "
                                       "не поддерживается: программа соединяется с PostgreSQL, "
                                       "MySQL/MariaDB, Firebird, SQLite и с источниками данных "
                                       "ODBC (Driver=QODBC;DSN=...)";
        QTest::newRow("access") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=c:\\r.mdb"
                                << "Поставщик данных \"Microsoft.Jet.OLEDB.4.0\" строки соединения "
                                   "Windows не поддерживается: программа соединяется с "
                                   "PostgreSQL, MySQL/MariaDB, Firebird, SQLite и с источниками "
                                   "данных ODBC (Driver=QODBC;DSN=...)";
        // An ADO key with no counterpart is refused by name.
        QTest::newRow("ado key")
            << "Provider=MSDASQL;Data Source=reg;Integrated Security=SSPI"
            << "Неизвестный параметр строки соединения: \"Integrated Security\"";
        // A password piece after an unquoted ";" in an ADO string gets its own message, without
        // the part number used for native strings.
        QTest::newRow("ado password piece")
            << "Provider=MySQLProv;Data Source=h;Password=sec;ret=1"
            << "Непонятная часть строки соединения после пароля: пароль, в котором есть \";\", "
               "пишется в двойных кавычках";
        // Parts here are numbered Driver 1, Password 2 and the stray piece 3.
        QTest::newRow("password piece") << "Driver=QPSQL;Password=sec;ret"
                                        << "Неверная часть №3 строки соединения: нет имени "
                                           "параметра и знака \"=\" (значение, в котором есть "
                                           "\";\", пишется в двойных кавычках)";
        // Keys are checked against the driver: TLS mode for Firebird, Host for SQLite and DSN for
        // MariaDB are each refused.
        QTest::newRow("tls on firebird") << "Driver=QIBASE;Database=r.fdb;SslMode=require"
                                         << "Параметр SslMode не применяется к драйверу QIBASE "
                                            "(Firebird)";
        QTest::newRow("host on sqlite") << "Driver=QSQLITE;Database=r.sqlite;Host=h"
                                        << "Параметр Host не применяется к драйверу QSQLITE "
                                           "(SQLite)";
        QTest::newRow("dsn on mariadb") << "Driver=QMYSQL;DSN=x"
                                        << "Параметр DSN не применяется к драйверу QMYSQL "
                                           "(MySQL/MariaDB)";
        // Only the six listed TLS modes are accepted.
        QTest::newRow("ssl mode") << "Driver=QPSQL;SslMode=strict"
                                  << "Неизвестный режим TLS: SslMode=strict (возможны disable, "
                                     "allow, prefer, require, verify-ca, verify-full)";
        // A verify mode needs SslRootCert in the same string.
        QTest::newRow("verify without ca") << "Driver=QMYSQL;SslMode=verify-full"
                                           << "Для проверки сертификата сервера "
                                              "(SslMode=verify-full) нужен файл центра "
                                              "сертификации: SslRootCert=...";
        // Only UTF8 is accepted as the connection charset.
        QTest::newRow("charset") << "Driver=QIBASE;Database=r.fdb;Charset=WIN1251"
                                 << "Кодировка соединения WIN1251 не поддерживается: программа "
                                    "обменивается с сервером текстом в UTF8, а сервер сам "
                                    "перекодирует данные базы (например, WIN1251). Укажите "
                                    "Charset=UTF8 или уберите этот параметр";
    }
    void connectionStringsRefused() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        const QString said = raised([&] { parseConnectionString(text); });
        QCOMPARE(said, message);
        // Whatever the failure, the message must not hold the password or any piece of it.
        QVERIFY(!said.contains("secret") && !said.contains("ret=1") && !said.contains("sec"));
    }

    // --- The local database session

    void localDatabaseChecksFolderAndDriver() {
        // The session and database are plain values filled in by openLocalDatabase; nothing here
        // opens real files.
        LocalSession session;
        LocalDatabase database;
        const QString folder = testTempDir() + "/tables";
        // The folder must exist, because a missing folder is one of the refusals checked below.
        QDir().mkpath(folder);
        // A successful open connects the database and activates the session with session-only
        // aliases. The alias, database name and session name are fixed, and the alias points at
        // the folder.
        openLocalDatabase(session, database, folder, "Paradox", false);
        QVERIFY(database.connected);
        QVERIFY(session.active && session.sessionOnlyAliases);
        QCOMPARE(database.aliasName, QStringLiteral("Quendral_Files"));
        QCOMPARE(database.databaseName, QStringLiteral("Quendral_Files"));
        QCOMPARE(database.sessionName, QStringLiteral("Session1"));
        QCOMPARE(session.alias("Quendral_Files").path, folder);
        // The private directory is the system temp folder; the net file directory is the program
        // folder when the last argument is false.
        QCOMPARE(session.privateDir, QDir::tempPath());
        QCOMPARE(session.netFileDir, programFolder());

        // Opening again replaces the alias; the net file goes into the folder when asked.
        openLocalDatabase(session, database, folder, "dbase", true);
        QCOMPARE(session.alias("QUENDRAL_FILES").driver, QStringLiteral("dbase"));
        QCOMPARE(session.netFileDir, folder);

        // An unknown driver is refused, and the database is left not connected.
        QCOMPARE(raised([&] { openLocalDatabase(session, database, folder, "Access", false); }),
                 QStringLiteral("Неизвестный драйвер локальных баз данных: \"Access\" (допустимы "
                                "Paradox и DBASE)"));
        QVERIFY(!database.connected);
        // A blank driver counts as none.
        QCOMPARE(raised([&] { openLocalDatabase(session, database, folder, " ", false); }),
                 QStringLiteral("Не задан драйвер для локальных баз данных!"));
        const QString missing = folder + "/none";
        // When the folder is missing, the message depends on the net-file flag: with it set, the
        // NetFileDir folder is named instead.
        QCOMPARE(raised([&] { openLocalDatabase(session, database, missing, "Paradox", false); }),
                 QStringLiteral("Каталог локальных баз данных не найден: %1").arg(missing));
        QCOMPARE(raised([&] { openLocalDatabase(session, database, missing, "Paradox", true); }),
                 QStringLiteral("Каталог NetFileDir не найден: %1").arg(missing));
    }
};

// The .moc include that follows is needed because this Q_OBJECT class is declared in a .cpp file;
// without it the test slots would have no meta-object code and linking would fail.
QUENDRAL_TEST_MAIN(TestDbLinkModel)
#include "tst_dblinkmodel.moc"
