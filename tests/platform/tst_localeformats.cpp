/*
 * Qt Test cases for the locale helpers: the short date format and separators taken from the
 * default QLocale, day numbers counted from 30 December 1899, dates parsed as a user types them,
 * and general number formatting and parsing. init sets a Russian default locale before every case,
 * so cases that switch to another locale do not affect the ones after them. Data-driven cases list
 * their inputs in a _data function and check each row in the matching function.
 */
#include <QTest>

#include "LocaleFormats.h"
#include "TestMain.h"

class TestLocaleFormats : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, undoing any locale a previous case set.
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void russianFormats() {
        QCOMPARE(LocaleFormats::shortDateFormat(), QStringLiteral("dd.MM.yyyy"));
        QCOMPARE(LocaleFormats::dateSeparator(), QChar('.'));
        QCOMPARE(LocaleFormats::decimalSeparator(), QChar(','));
    }

    void theCLocaleFallsBackToRussian() {
        // The C locale gives no usable formats, so Russian ones are returned instead.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(LocaleFormats::shortDateFormat(), QStringLiteral("dd.MM.yyyy"));
        QCOMPARE(LocaleFormats::decimalSeparator(), QChar(','));
    }

    void aTwoDigitYearIsWidened() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The short format comes back with a four-digit year, and parsing and formatting both
        // follow it, month first.
        QCOMPARE(LocaleFormats::shortDateFormat(), QStringLiteral("M/d/yyyy"));
        QCOMPARE(LocaleFormats::dateSeparator(), QChar('/'));
        QCOMPARE(LocaleFormats::decimalSeparator(), QChar('.'));
        int day = 0;
        QVERIFY(parseShortDate("3/1/2012", &day));
        QCOMPARE(dateFromDayNumber(day), QDate(2012, 3, 1));
        QCOMPARE(formatShortDate(day), QStringLiteral("3/1/2012"));
    }

    void dayNumbersCountFrom1899() {
        // Day 0 is 30 December 1899, so 1 January 1900 is day 2; an invalid QDate also maps to 0,
        // and formatShortDate(0) is empty text, so 0 means no date.
        QCOMPARE(dayNumberFromDate(QDate(1899, 12, 30)), 0);
        QCOMPARE(dayNumberFromDate(QDate(1900, 1, 1)), 2);
        QCOMPARE(dayNumberFromDate(QDate(2011, 4, 26)), 40659);
        QCOMPARE(dateFromDayNumber(40659), QDate(2011, 4, 26));
        QCOMPARE(dayNumberFromDate(QDate()), 0);
        QCOMPARE(formatShortDate(0), QString());
        QCOMPARE(formatShortDate(40659), QStringLiteral("26.04.2011"));
    }

    void datesAsTheUserTypesThem_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");
        // Text without a year takes the current year.
        const int year = QDate::currentDate().year();
        QTest::newRow("full") << "26.04.2011" << QDate(2011, 4, 26);
        QTest::newRow("blanks around") << "  07.12.2026 " << QDate(2026, 12, 7);
        QTest::newRow("one-digit parts") << "1.3.2012" << QDate(2012, 3, 1);
        QTest::newRow("two-digit year") << "01.03.12" << QDate(2012, 3, 1);
        QTest::newRow("day and month only") << "05.03" << QDate(year, 3, 5);
        QTest::newRow("leap day") << "29.02.2012" << QDate(2012, 2, 29);
        // 2011 is not a leap year, so 29 February fails to parse.
        QTest::newRow("no leap day") << "29.02.2011" << QDate();
        QTest::newRow("month 13") << "01.13.2012" << QDate();
        // Only the locale separator, here '.', is accepted; slashes and hyphens are refused.
        QTest::newRow("slashes") << "07/12/2026" << QDate();
        QTest::newRow("hyphens") << "07-12-2026" << QDate();
        QTest::newRow("letters") << "ДНИ" << QDate();
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("four parts") << "1.2.3.4" << QDate();
        QTest::newRow("partial") << "01.0" << QDate();
    }
    void datesAsTheUserTypesThem() {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        // -1 marks the output as unset; it is read only when parsing succeeds.
        int day = -1;
        const bool ok = parseShortDate(text, &day);
        QCOMPARE(ok, expected.isValid());
        if (ok) QCOMPARE(dateFromDayNumber(day), expected);
    }

    void twoDigitYearsStayWithinFiftyYears() {
        const int year = QDate::currentDate().year();
        int day = 0;
        // Two-digit years fall in a window from 50 years back to 49 ahead. With 2030 as the
        // current year, "79" gives 2079 and "80" gives 1980.
        const int future = (year + 49) % 100;
        QVERIFY(parseShortDate(QStringLiteral("01.01.%1").arg(future, 2, 10, QChar('0')), &day));
        QCOMPARE(dateFromDayNumber(day).year(), year + 49);
        const int past = (year - 50) % 100;
        QVERIFY(parseShortDate(QStringLiteral("01.01.%1").arg(past, 2, 10, QChar('0')), &day));
        QCOMPARE(dateFromDayNumber(day).year(), year - 50);
    }

    void generalNumbers() {
        // Comma decimal and no grouping; very large and very small values use an E exponent, while
        // a 15-digit integer is written out in full.
        QCOMPARE(formatGeneral(1234.56), QStringLiteral("1234,56"));
        QCOMPARE(formatGeneral(0), QStringLiteral("0"));
        QCOMPARE(formatGeneral(0.1), QStringLiteral("0,1"));
        QCOMPARE(formatGeneral(-5), QStringLiteral("-5"));
        QCOMPARE(formatGeneral(1e20), QStringLiteral("1E20"));
        QCOMPARE(formatGeneral(1.5e-7), QStringLiteral("1,5E-7"));
        QCOMPARE(formatGeneral(123456789012345.0), QStringLiteral("123456789012345"));
    }

    void numbersInTheSystemFormat_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("comma") << "7,9" << true << 7.9;
        QTest::newRow("integer") << "10" << true << 10.0;
        QTest::newRow("blanks") << " 12 " << true << 12.0;
        QTest::newRow("negative") << "-1234,5" << true << -1234.5;
        QTest::newRow("trailing separator") << "7," << true << 7.0;
        QTest::newRow("leading separator") << ",5" << true << 0.5;
        QTest::newRow("exponent") << "1,5E3" << true << 1500.0;
        // Under the Russian default a point is not a decimal separator, a second comma fails, and
        // group-spaced text is refused.
        QTest::newRow("point") << "1.5" << false << 0.0;
        QTest::newRow("two separators") << "1,2,3" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("text") << "10 ДНЕЙ" << false << 0.0;
        QTest::newRow("thousands") << "1 234" << false << 0.0;
    }
    void numbersInTheSystemFormat() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        // -1 marks the output as unset; it is read only when parsing succeeds.
        double v = -1;
        QCOMPARE(parseNumber(text, &v), ok);
        if (ok) QCOMPARE(v, value);
    }
};

QUENDRAL_TEST_MAIN(TestLocaleFormats)
#include "tst_localeformats.moc"
